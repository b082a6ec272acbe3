// tavrecover when the index database cannot be written in full: files may
// grow only to a limit (RLIMIT_FSIZE, which needs no privilege), or the
// save folder lies on a small disk that is nearly full. At every level the
// day keeps its old database and fails, or gets the whole rebuilt one, and
// a run with room again gives the uninterrupted run's tables, the
// recorder's keywords and reserve01 values included: nothing is lost for
// good.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <vector>

#include "recovery/indexdb/testing/DayDatabaseFixture.h"
#include "tests/recovery/store/ToolFolderFixture.h"
#include "tests/reliability/ReliabilityFixture.h"
#include "tools/tavgen/TavGen.h"

namespace fs = std::filesystem;

namespace {

using namespace testsupport;

// What the probes counted, for the reliability report.
struct ProbeCounts {
  int runs = 0, failedRuns = 0, equal = 0, lost = 0;
  // Runs that ended with success although the day kept its old database
  // (the swap of the rebuilt one failed): nothing lost, but misreported.
  int oldKeptAtSuccess = 0;
  void Print(const std::string& name) const {
    std::cout << "[db probe] " << name << ": runs=" << runs << " exit1=" << failedRuns << " equal=" << equal
              << " lost=" << lost << " old database kept at exit 0=" << oldKeptAtSuccess << '\n';
  }
};

constexpr int kDay = 20240108;

// One day of three cameras with 60 short recordings each, whose every
// recording and minute the recorder's old database knows with keywords and
// reserve01: the rebuilt database grows by several pages after its tables
// are created, so a limit can stop it part-way.
bool WriteKeywordStore(const std::string& save) {
  std::vector<tavgen::StoreRecording> recordings;
  std::vector<_struct_idx_info> idx;
  std::vector<idxdb::testing::OldCntRow> cnt;
  for (int camera = 0; camera < 3; ++camera) {
    for (int i = 0; i < 60; ++i) {
      tavgen::StoreRecording r;
      r.day = kDay;
      r.camera = camera;
      r.hour = 8 + i / 30;
      r.minute = i % 30 * 2;
      r.duration_s = 2;
      r.width = 16;
      r.height = 16;
      recordings.push_back(r);
      const std::string id = tavgen::DefaultRecordingId(r);
      _struct_idx_info row = idxdb::testing::MakeIdxRow(id, camera);
      row.keyword1 = "AB" + std::to_string(camera * 100 + i);
      row.keyword2 = "CD";
      row.rec_trigger = 8;
      idx.push_back(row);
      cnt.emplace_back(idxdb::testing::MakeCntRow(id, camera, r.hour, r.minute), "note" + std::to_string(i));
    }
  }
  int result = 0;
  tavgen::WriteStore(save, recordings, 11, &result);
  return result == 0 && idxdb::testing::WriteDayDatabase(DayDatabasePath(save, kDay), idx, cnt) == 0;
}

class DatabaseWriteLimitTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_folder = new testsupport::ToolFolder();
    s_store = s_folder->Path() + "/store";
    ASSERT_TRUE(WriteKeywordStore(s_store));
    s_pristine = ReadDayTables(DayDatabasePath(s_store, kDay));
    const std::string save = s_folder->Path() + "/reference";
    ASSERT_TRUE(CopyTree(s_store, save));
    testsupport::ToolFolder tool;
    ASSERT_EQ(RunTool(tool.Path(), {save}, tool.Path() + "/out.txt"), 0);
    s_reference = ReadDayTables(DayDatabasePath(save, kDay));
    ASSERT_TRUE(s_reference.readable);
    ASSERT_NE(s_reference, s_pristine);
    s_referenceDbSize = static_cast<int64_t>(fs::file_size(DayDatabasePath(save, kDay)));
  }
  static void TearDownTestSuite() { delete s_folder; }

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
    // The day failed and kept its old database, or completed with the
    // whole rebuilt one.
    const DayTables tables = ReadDayTables(DayDatabasePath(save, kDay));
    const bool kept = tables == s_reference || tables == s_pristine;
    EXPECT_TRUE(kept) << "exit " << exitCode;
    if (exitCode == 0 && tables == s_pristine) ++counts.oldKeptAtSuccess;
    if (exitCode == 1) {
      EXPECT_EQ(tables, s_pristine);
    }
    if (logged && exitCode == 1) {
      // Initialisation, a camera's rows, the merge, the old values or the swap.
      bool said = false;
      for (const char* code : {"{3000}", "{3004}", "{3005}", "{3009}", "{3014}"})
        said = said || !m_tool.LogLinesWith(code).empty();
      EXPECT_TRUE(said);
    }
    makeRoom();
    EXPECT_EQ(Run(save), 0);
    const bool equal = ReadDayTables(DayDatabasePath(save, kDay)) == s_reference;
    EXPECT_TRUE(equal) << "the run with room differs from the uninterrupted run";
    if (equal) ++counts.equal;
    if (!kept || !equal) ++counts.lost;
  }

  static testsupport::ToolFolder* s_folder;
  static std::string s_store;
  static DayTables s_pristine, s_reference;
  static int64_t s_referenceDbSize;
  testsupport::ToolFolder m_tool;
};

testsupport::ToolFolder* DatabaseWriteLimitTest::s_folder = nullptr;
std::string DatabaseWriteLimitTest::s_store;
DayTables DatabaseWriteLimitTest::s_pristine;
DayTables DatabaseWriteLimitTest::s_reference;
int64_t DatabaseWriteLimitTest::s_referenceDbSize = 0;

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
  // Page by page through the sizes of the old and the rebuilt database.
  ProbeCounts counts;
  for (rlim_t limit = 0; limit <= static_cast<rlim_t>(s_referenceDbSize) + 4096; limit += 2048) {
    SCOPED_TRACE("file size limit " + std::to_string(limit));
    const std::string save = m_tool.Path() + "/save" + std::to_string(limit);
    ASSERT_TRUE(CopyTree(s_store, save));
    RunLimitedThenFree(
        save, FileSizeLimit(limit), false, [] {}, counts);
    fs::remove_all(save);
  }
  counts.Print("tavrecover under a file size limit");
  EXPECT_GT(counts.failedRuns, 0);
  EXPECT_EQ(counts.lost, 0);
}

TEST_F(DatabaseWriteLimitTest, NearlyFullDiskAtManyLevelsLosesNothing) {
  if (!EnterPrivateMounts()) GTEST_SKIP() << "no private mount namespace (needs CAP_SYS_ADMIN for a tmpfs)";
  ProbeCounts counts;
  for (long long leave = 0; leave <= 3 * s_referenceDbSize + 8192; leave += 4096) {
    SCOPED_TRACE("bytes left free: " + std::to_string(leave));
    const std::string disk = m_tool.Path() + "/disk" + std::to_string(leave);
    fs::create_directories(disk);
    ASSERT_EQ(::mount("none", disk.c_str(), "tmpfs", 0, "size=16m"), 0);
    const std::string save = disk + "/save";
    ASSERT_TRUE(CopyTree(s_store, save));
    ASSERT_TRUE(FillDisk(disk, leave));
    RunLimitedThenFree(
        save, {}, true, [&] { fs::remove(disk + "/filler"); }, counts);
    EXPECT_EQ(::umount(disk.c_str()), 0);
  }
  counts.Print("tavrecover on a nearly full disk");
  EXPECT_GT(counts.failedRuns, 0);
  EXPECT_EQ(counts.lost, 0);
}

}  // namespace
