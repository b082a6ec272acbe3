// Uniting when the united file cannot be written (no space left): both
// recordings must stay as they are, since a later run with space can still
// unite them; deleting the smaller one would lose it for good.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "recovery/recfile/TavUnite.h"
#include "tests/support/TempFolder.h"
#include "tools/tavgen/TavGen.h"

namespace {

namespace fs = std::filesystem;

struct Folder {
  Folder() {
    path = testsupport::MakeTempFolder("rbunite.").string();
    if (path.empty()) ADD_FAILURE() << "no temporary folder";
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  ~Folder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  std::string path;
};

// UniteTavData in a child process whose files may grow to `limit` bytes at
// most, as on a full disk. Its result, or -100 when the child died.
int UniteWithFileSizeLimit(const std::string& main, const std::string& extended, rlim_t limit) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);  // a write beyond the limit then fails with EFBIG
    const rlimit size{limit, limit};
    ::setrlimit(RLIMIT_FSIZE, &size);
    ::_exit(UniteTavData(main, extended) == 0 ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status)) return -100;
  return WEXITSTATUS(status) == 0 ? 0 : -1;
}

TEST(UniteNoSpaceTest, KeepsBothFilesWhenOnlyTheUnitedFileCannotBeWritten) {
  Folder folder;
  const std::string main = folder.path + "/16_20240105101500.tav";
  const std::string extended = folder.path + "/16_20240105101500_01.tav";
  for (const auto& [codec, extendedEntries] :
       {std::pair{tavgen::Codec::Jpeg, 5}, std::pair{tavgen::Codec::Mpeg4, 30}}) {
    SCOPED_TRACE(static_cast<int>(codec));
    tavgen::RecordingSpec spec;
    spec.codec = codec;
    spec.video_count = 12;
    spec.audio_count = 4;
    spec.width = 64;
    spec.height = 48;
    spec.start = MakeFileTime(2024, 1, 5, 10, 16, 0, 0);
    ASSERT_EQ(tavgen::WriteRecording(main, tavgen::MakeRecording(spec)), 0);
    spec.video_count = extendedEntries;
    spec.seed = 9;
    spec.start += TavFileTime{500} * 10000;  // half a second later, in FILETIME units
    ASSERT_EQ(tavgen::WriteRecording(extended, tavgen::MakeRecording(spec)), 0);
    const auto mainBytes = tavgen::ReadBytes(main);
    const auto extendedBytes = tavgen::ReadBytes(extended);

    // Room for part of the header region only: the united file fails early.
    EXPECT_EQ(UniteWithFileSizeLimit(main, extended, 2048), -1);
    EXPECT_EQ(tavgen::ReadBytes(main), mainBytes);
    EXPECT_EQ(tavgen::ReadBytes(extended), extendedBytes);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path), {}), 2) << "no temporary left";

    // With room again the two are united.
    EXPECT_EQ(UniteTavData(main, extended), 0);
    EXPECT_FALSE(fs::exists(extended));
  }
}

}  // namespace
