// Copying an extended file to its main name while file operations fail: the
// target is absent or whole, the source untouched, no temporary file left.
#include <gtest/gtest.h>

#include <filesystem>

#include "recovery/store/StoreFiles.h"
#include "tests/support/FaultLoop.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::FailEachOperation;
using testsupport::FaultShot;

TEST(StoreCopyFaultTest, TargetIsAbsentOrWhole) {
  testsupport::TempFolder folder;
  const std::string source = folder / "15_1234_01.tav";
  const std::string target = folder / "15_1234.tav";
  const std::string content(200000, 'x');  // more than one copy buffer
  testsupport::WriteFile(source, content);
  bool copied = false;
  const auto summary = FailEachOperation(
      [&] { std::filesystem::remove(target); }, [&] { copied = CopyStoreFile(source, target); },
      [&](const FaultShot& shot) {
        EXPECT_EQ(testsupport::ReadFile(source), content);
        EXPECT_EQ(std::filesystem::exists(target), copied);
        if (copied) {
          EXPECT_EQ(testsupport::ReadFile(target), content);
        }
        if (!shot.injected()) {
          EXPECT_TRUE(copied);
        }
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), copied ? 2 : 1);
      });
  testsupport::PrintSummary("CopyStoreFile", summary);
}

}  // namespace
