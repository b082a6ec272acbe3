// tavrecover when the index database cannot be written in full: files may
// grow only to a limit (RLIMIT_FSIZE, which needs no privilege), or the
// save folder lies on a small disk that is nearly full. At every level each
// day keeps its old database or gets a whole rebuilt one, and a run with
// room again gives the uninterrupted run's tables, the recorder's keywords
// and reserve01 values included: nothing is lost for good.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <vector>

#include "tests/recovery/store/ToolFolderFixture.h"
#include "tests/reliability/ReliabilityFixture.h"

namespace fs = std::filesystem;

namespace {

using namespace reliability;

// What the probes counted, for the reliability report.
struct ProbeCounts {
  int runs = 0, failedRuns = 0, equal = 0, lost = 0;
  void Print(const std::string& name) const {
    std::cout << "[db probe] " << name << ": runs=" << runs << " exit1=" << failedRuns << " equal=" << equal
              << " lost=" << lost << '\n';
  }
};

class DatabaseWriteLimitTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_folder = new storetest::ToolFolder();
    s_reference = new StoreReference();
    ASSERT_EQ(BuildReference(s_folder->Path(), *s_reference), "");
  }
  static void TearDownTestSuite() {
    delete s_reference;
    delete s_folder;
  }

  int Run(const std::string& save, const ToolProcess::Setup& setup = {}) {
    return RunTool(m_tool.Path(), {save}, m_tool.Path() + "/out.txt", setup);
  }

  // One run under the limit, its check, and the run with room again.
  // `logged`: the log lies where the limit does not reach, so a failed run
  // must say why there.
  void RunLimitedThenFree(const std::string& save, const ToolProcess::Setup& limited, bool logged,
                          const std::function<void()>& makeRoom, ProbeCounts& counts) {
    fs::remove_all(m_tool.Path() + "/logs");
    const int exitCode = Run(save, limited);
    ++counts.runs;
    if (exitCode == 1) ++counts.failedRuns;
    EXPECT_TRUE(exitCode == 0 || exitCode == 1) << exitCode;
    // A day that failed keeps its old database; one that completed has a
    // whole rebuilt one (a recording whose repair found no room may still
    // miss from it, and is indexed by the next run).
    bool kept = true;
    for (int day : kDays) {
      const DayTables tables = ReadDayTables(DayDatabasePath(save, day));
      if (tables == s_reference->pristineDays[day] || tables == s_reference->referenceDays[day]) continue;
      EXPECT_TRUE(tables.readable) << day;
      EXPECT_FALSE(tables.idx.empty()) << day;
      kept = kept && tables.readable && !tables.idx.empty();
    }
    if (logged && exitCode == 1) {
      EXPECT_FALSE(m_tool.LogLinesWith("{3000}").empty() && m_tool.LogLinesWith("{3004}").empty() &&
                   m_tool.LogLinesWith("{3005}").empty());
    }
    makeRoom();
    EXPECT_EQ(Run(save), 0);
    const bool equal = AllDays(save) == s_reference->referenceDays;
    EXPECT_TRUE(equal);
    const std::string lostFiles =
        LostRecordings(s_reference->pristineFiles, s_reference->referenceFiles, RecordingFiles(save));
    EXPECT_EQ(lostFiles, "");
    if (equal) ++counts.equal;
    if (!kept || !equal || !lostFiles.empty()) ++counts.lost;
  }

  static storetest::ToolFolder* s_folder;
  static StoreReference* s_reference;
  storetest::ToolFolder m_tool;
};

storetest::ToolFolder* DatabaseWriteLimitTest::s_folder = nullptr;
StoreReference* DatabaseWriteLimitTest::s_reference = nullptr;

// Every file the tool writes may grow to `limit` bytes at most; a write
// past it fails (EFBIG, SIGXFSZ ignored) as on a full disk.
ToolProcess::Setup FileSizeLimit(rlim_t limit) {
  ToolProcess::Setup setup;
  setup.inChild = [limit] {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit size{limit, limit};
    ::setrlimit(RLIMIT_FSIZE, &size);
  };
  return setup;
}

TEST_F(DatabaseWriteLimitTest, FileSizeLimitAtEveryLevelLosesNothing) {
  // The rebuilt databases and the old one are a few pages; the limits walk
  // through them page by page, then through the sizes of the recordings.
  int64_t largestDb = 0;
  for (int day : kDays)
    largestDb = std::max<int64_t>(
        largestDb, static_cast<int64_t>(fs::file_size(DayDatabasePath(s_folder->Path() + "/reference", day))));
  std::vector<rlim_t> limits;
  for (rlim_t limit = 0; limit <= static_cast<rlim_t>(largestDb) + 4096; limit += 1024) limits.push_back(limit);
  for (rlim_t limit : {64u << 10, 256u << 10, 1024u << 10}) limits.push_back(limit);
  ProbeCounts counts;
  for (rlim_t limit : limits) {
    SCOPED_TRACE("file size limit " + std::to_string(limit));
    const std::string save = m_tool.Path() + "/save" + std::to_string(limit);
    ASSERT_TRUE(CopyTree(s_reference->store, save));
    RunLimitedThenFree(save, FileSizeLimit(limit), false, [] {}, counts);
    fs::remove_all(save);
  }
  counts.Print("tavrecover under a file size limit");
  EXPECT_GT(counts.failedRuns, 0);
  EXPECT_EQ(counts.lost, 0);
}

// A private mount namespace for this test program, so that a small disk is
// seen by it and its children only. False without the privilege.
bool EnterPrivateMounts() {
  static const bool entered = ::unshare(CLONE_NEWNS) == 0 &&
                              ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  return entered;
}

// Takes all free space of the file system at `folder` except `leave` bytes.
bool FillDisk(const std::string& folder, long long leave) {
  struct statvfs info {};
  if (::statvfs(folder.c_str(), &info) != 0) return false;
  const long long free = static_cast<long long>(info.f_bavail) * static_cast<long long>(info.f_frsize);
  if (free <= leave) return true;
  const int fd = ::open((folder + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return false;
  const bool filled = ::posix_fallocate(fd, 0, free - leave) == 0;
  ::close(fd);
  return filled;
}

TEST_F(DatabaseWriteLimitTest, NearlyFullDiskAtManyLevelsLosesNothing) {
  if (!EnterPrivateMounts()) GTEST_SKIP() << "no private mount namespace (needs CAP_SYS_ADMIN for a tmpfs)";
  ProbeCounts counts;
  for (long long leave = 0; leave <= (160LL << 10); leave += 4096) {
    SCOPED_TRACE("bytes left free: " + std::to_string(leave));
    const std::string disk = m_tool.Path() + "/disk" + std::to_string(leave);
    fs::create_directories(disk);
    ASSERT_EQ(::mount("none", disk.c_str(), "tmpfs", 0, "size=16m"), 0);
    const std::string save = disk + "/save";
    ASSERT_TRUE(CopyTree(s_reference->store, save));
    ASSERT_TRUE(FillDisk(disk, leave));
    RunLimitedThenFree(save, {}, true, [&] { fs::remove(disk + "/filler"); }, counts);
    EXPECT_EQ(::umount(disk.c_str()), 0);
  }
  counts.Print("tavrecover on a nearly full disk");
  EXPECT_GT(counts.failedRuns, 0);
  EXPECT_EQ(counts.lost, 0);
}

}  // namespace
