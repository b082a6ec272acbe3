// Writing one key of config4.ini while file operations fail: the file is
// always the old or the new one, byte for byte, and the result says which.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/AtomicFile.h"
#include "platform/Profile.h"
#include "tests/support/FaultLoop.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::FailEachOperation;
using testsupport::FaultLoopOptions;
using testsupport::FaultShot;

std::optional<std::string> ReadIfPresent(const std::string& path) {
  std::string text;
  if (!platform::ReadWholeFile(path, text)) return std::nullopt;
  return text;
}

struct ProfileCase {
  const char* name;
  std::optional<std::string> before;  // no file at all when empty
};

class ProfileFaultTest : public ::testing::TestWithParam<std::tuple<ProfileCase, bool>> {};

TEST_P(ProfileFaultTest, ConfigIsTheOldOrTheNewFile) {
  // Not a structured binding: a lambda below uses the case, and clang
  // before 16 (clang-tidy 14 included) cannot capture one.
  const ProfileCase& profileCase = std::get<0>(GetParam());
  const bool sticky = std::get<1>(GetParam());
  testsupport::TempFolder folder;
  const std::string path = folder / "config4.ini";
  auto prepare = [&] {
    std::filesystem::remove(path);
    if (profileCase.before) testsupport::WriteFile(path, *profileCase.before);
  };
  prepare();
  ASSERT_TRUE(platform::WritePrivateProfileStringA("MAIN", "RepairDate", "20261216", path));
  const std::string after = *ReadIfPresent(path);

  bool written = false;
  const auto summary = FailEachOperation(
      prepare,
      [&] { written = platform::WritePrivateProfileStringA("MAIN", "RepairDate", "20261216", path); },
      [&](const FaultShot& shot) {
        const std::optional<std::string> now = ReadIfPresent(path);
        if (written) {
          EXPECT_EQ(now, after);
        } else {
          EXPECT_EQ(now, profileCase.before);
        }
        if (!shot.injected()) {
          EXPECT_TRUE(written);
        }
        // A failed write cleans its temporary file up unless deleting fails too.
        if (!shot.sticky) {
          EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}),
                    profileCase.before || written ? 1 : 0);
        }
      },
      FaultLoopOptions{sticky});
  testsupport::PrintSummary(std::string("profile write, ") + profileCase.name + (sticky ? ", sticky" : ""),
                            summary);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ProfileFaultTest,
    ::testing::Combine(
        ::testing::Values(ProfileCase{"existing",
                                      std::string("[MAIN]\r\nSaveFolder=D:\\rec\r\nRepairDate=0\r\n")},
                          ProfileCase{"missing", std::nullopt}),
        ::testing::Bool()),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "Sticky" : "Once");
    });

}  // namespace
