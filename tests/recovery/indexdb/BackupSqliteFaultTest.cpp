// Faults inside SQLite while the day's backup is taken: reading the current
// database, rolling back its hot journal, writing and syncing the backup.
// Each I/O call of SQLite on those files fails in turn; the day is then
// backed up whole or left with its committed content and reported failed,
// and a run without the fault rebuilds it as an uninterrupted run does.
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "DayContentSupport.h"
#include "IndexDbTestSupport.h"
#include "recovery/indexdb/testing/DayDatabaseFixture.h"

namespace testsupport {
namespace {

namespace fs = std::filesystem;

// A VFS over the default one that fails the N-th read, write, sync or
// truncation of the files whose path holds one of the watched names.
class FaultyVfs {
 public:
  explicit FaultyVfs(std::vector<std::string> watched) {
    s_watched = std::move(watched);
    s_real = sqlite3_vfs_find(nullptr);
    m_vfs = *s_real;  // NOLINT(cppcoreguidelines-prefer-member-initializer): a copy of the one found above
    m_vfs.zName = "faulty";
    m_vfs.szOsFile = static_cast<int>(sizeof(File)) + s_real->szOsFile;
    m_vfs.xOpen = Open;
    sqlite3_vfs_register(&m_vfs, 1);
  }
  ~FaultyVfs() {
    sqlite3_vfs_unregister(&m_vfs);
    sqlite3_vfs_register(s_real, 1);
  }
  FaultyVfs(const FaultyVfs&) = delete;
  FaultyVfs& operator=(const FaultyVfs&) = delete;

  // Fails call number `failAt` (from 1; 0 only counts) from now on.
  void Arm(uint64_t failAt) {
    s_failAt = failAt;
    s_calls = 0;
    s_fired = false;
  }
  bool Fired() const { return s_fired; }

 private:
  struct File {
    sqlite3_file base;
    bool watched;
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
  };
  static File* Of(sqlite3_file* file) { return reinterpret_cast<File*>(file); }
  static bool Fail(sqlite3_file* file) {
    if (!Of(file)->watched || s_failAt == 0) return false;
    if (++s_calls != s_failAt) return false;
    s_fired = true;
    return true;
  }

  static int Open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    File* shim = Of(file);
    shim->watched = false;
    for (const std::string& w : s_watched)
      if (name != nullptr && std::string(name).find(w) != std::string::npos) shim->watched = true;
    int rc = s_real->xOpen(s_real, name, shim->real(), flags, outFlags);
    shim->base.pMethods = rc == SQLITE_OK && shim->real()->pMethods != nullptr ? &kMethods : nullptr;
    return rc;
  }
  static int Close(sqlite3_file* f) { return Of(f)->real()->pMethods->xClose(Of(f)->real()); }
  static int Read(sqlite3_file* f, void* data, int amount, sqlite3_int64 offset) {
    if (Fail(f)) return SQLITE_IOERR_READ;
    return Of(f)->real()->pMethods->xRead(Of(f)->real(), data, amount, offset);
  }
  static int Write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
    if (Fail(f)) return SQLITE_FULL;
    return Of(f)->real()->pMethods->xWrite(Of(f)->real(), data, amount, offset);
  }
  static int Truncate(sqlite3_file* f, sqlite3_int64 size) {
    if (Fail(f)) return SQLITE_IOERR_TRUNCATE;
    return Of(f)->real()->pMethods->xTruncate(Of(f)->real(), size);
  }
  static int Sync(sqlite3_file* f, int flags) {
    if (Fail(f)) return SQLITE_IOERR_FSYNC;
    return Of(f)->real()->pMethods->xSync(Of(f)->real(), flags);
  }
  static int FileSize(sqlite3_file* f, sqlite3_int64* size) {
    return Of(f)->real()->pMethods->xFileSize(Of(f)->real(), size);
  }
  static int Lock(sqlite3_file* f, int level) { return Of(f)->real()->pMethods->xLock(Of(f)->real(), level); }
  static int Unlock(sqlite3_file* f, int level) {
    return Of(f)->real()->pMethods->xUnlock(Of(f)->real(), level);
  }
  static int CheckReservedLock(sqlite3_file* f, int* out) {
    return Of(f)->real()->pMethods->xCheckReservedLock(Of(f)->real(), out);
  }
  static int FileControl(sqlite3_file* f, int op, void* arg) {
    return Of(f)->real()->pMethods->xFileControl(Of(f)->real(), op, arg);
  }
  static int SectorSize(sqlite3_file* f) { return Of(f)->real()->pMethods->xSectorSize(Of(f)->real()); }
  static int DeviceCharacteristics(sqlite3_file* f) {
    return Of(f)->real()->pMethods->xDeviceCharacteristics(Of(f)->real());
  }
  // Version 1 methods: SQLite then keeps these databases out of WAL mode
  // and memory mapping, which the days here do not use.
  static constexpr sqlite3_io_methods kMethods = {1,
                                                  Close,
                                                  Read,
                                                  Write,
                                                  Truncate,
                                                  Sync,
                                                  FileSize,
                                                  Lock,
                                                  Unlock,
                                                  CheckReservedLock,
                                                  FileControl,
                                                  SectorSize,
                                                  DeviceCharacteristics,
                                                  nullptr,
                                                  nullptr,
                                                  nullptr,
                                                  nullptr,
                                                  nullptr,
                                                  nullptr};

  static inline std::vector<std::string> s_watched;
  static inline sqlite3_vfs* s_real = nullptr;
  static inline uint64_t s_failAt = 0;
  static inline uint64_t s_calls = 0;
  static inline bool s_fired = false;
  sqlite3_vfs m_vfs{};
};

// A day of 60 recordings.
class BackupSqliteFaultTest : public OldDayTest {
 protected:
  void SetUp() override {
    OldDayTest::SetUp();
    WriteOldDay(60);
  }

  // Every SQLite I/O call on the current database, its journal and the
  // backup fails in turn while the day is initialised.
  void FailEachCall(bool hotJournal) {
    // The files of the day as the fault finds them, set up afresh each time.
    if (hotJournal) {
      CrashWriter(
          DbPath(),
          "PRAGMA cache_size=1; BEGIN; UPDATE idx_tb SET keyword1='DEAD'; UPDATE cnt_tb SET reserve01='lost';");
      ASSERT_TRUE(fs::exists(DbPath() + "-journal"));
    }
    const std::string dbBytes = *Bytes(DbPath());
    const std::optional<std::string> journalBytes = Bytes(DbPath() + "-journal");
    const DayContent rebuilt = RebuiltFrom(m_oldIdx, m_oldCnt);

    int runs = 0, failedDays = 0, equal = 0, lost = 0;
    FaultyVfs vfs({"/20261216.db", "_bak.db"});
    for (uint64_t n = 1; n <= 1000; ++n) {
      SCOPED_TRACE("SQLite call " + std::to_string(n));
      for (const std::string& name : folder.Files()) fs::remove(folder.path() + "/" + name);
      std::ofstream(DbPath(), std::ios::binary) << dbBytes;
      if (journalBytes) std::ofstream(DbPath() + "-journal", std::ios::binary) << *journalBytes;

      CRcvDataBaseManager day;
      vfs.Arm(n);
      const int rc = day.InitializeDataBase(kDay, folder.path());
      if (rc != 0) day.CancelDataBase();
      const bool fired = vfs.Fired();
      vfs.Arm(0);
      ++runs;
      if (rc == 0) {
        EXPECT_EQ(ContentOf(BakDbPath()), m_committed);
        day.CancelDataBase();
      } else {
        ++failedDays;
        EXPECT_TRUE(fired);
        // Not one file of ours is left; the current database keeps its
        // committed content (a journal that was hot stays hot).
        for (const std::string& name : folder.Files())
          EXPECT_TRUE(name == "20261216.db" || name == "20261216.db-journal") << name;
        EXPECT_EQ(CommittedContentOf(DbPath()), m_committed);
      }
      CRcvDataBaseManager rerun;
      ASSERT_EQ(rerun.InitializeDataBase(kDay, folder.path()), 0);
      EXPECT_EQ(RebuildInitialisedDay(rerun), 0);
      const bool same = ContentOf(DbPath()) == rebuilt;
      equal += same;
      lost += !same;
      EXPECT_EQ(folder.Files(), std::vector<std::string>{"20261216.db"});
      if (!fired) break;
    }
    EXPECT_EQ(lost, 0);
    std::cout << "[faults] SQLite I/O of the backup" << (hotJournal ? " with a hot journal" : "")
              << ": runs=" << runs << " failed days=" << failedDays << " equal after rerun=" << equal
              << " lost=" << lost << '\n';
  }
};

TEST_F(BackupSqliteFaultTest, EveryFailedCallLeavesTheDayWholeOrFailed) { FailEachCall(false); }

TEST_F(BackupSqliteFaultTest, EveryFailedCallDuringTheRollbackOfAHotJournal) { FailEachCall(true); }

}  // namespace
}  // namespace testsupport
