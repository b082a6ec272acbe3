// tavrecover where the world works against it: a disk that fills up,
// read-only recordings, a database locked by another process, an old
// database that is no database, odd path names and a crowded day folder.
// Each run must end with clear log lines and lose nothing it does not delete
// on purpose.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <thread>

#include "tests/recovery/store/ToolFolderFixture.h"
#include "tests/reliability/ReliabilityFixture.h"

namespace fs = std::filesystem;

namespace {

using namespace reliability;

constexpr uid_t kNobody = 65534;

class HostileEnvironmentTest : public ::testing::Test {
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

  // A fresh copy of the test store at `save`.
  static void CopyStore(const std::string& save) {
    ASSERT_TRUE(CopyTree(s_reference->store, save));
  }

  // The tool's output file.
  std::string Output() const { return m_tool.Path() + "/out.txt"; }
  int Run(const std::vector<std::string>& args, const ToolProcess::Setup& setup = {}) {
    return RunTool(m_tool.Path(), args, Output(), setup);
  }
  bool Logged(const std::string& text) const { return !m_tool.LogLinesWith(text).empty(); }
  // The distinct error and warning codes of the log so far, for the record.
  std::string CodesLogged() const {
    std::set<std::string> codes;
    for (const std::string& line : m_tool.LogLines()) {
      const size_t at = line.find("{");
      if (at != std::string::npos && line.size() > at + 5 && (line[at + 1] == '2' || line[at + 1] == '3'))
        codes.insert(line.substr(at, 6));
    }
    std::string text;
    for (const std::string& code : codes) text += code;
    return text.empty() ? "none" : text;
  }

  // Recordings against the pristine store and the uninterrupted run.
  std::string Lost(const std::string& save) const {
    return LostRecordings(s_reference->pristineFiles, s_reference->referenceFiles,
                          RecordingFiles(save));
  }

  static storetest::ToolFolder* s_folder;
  static StoreReference* s_reference;
  storetest::ToolFolder m_tool;
};

storetest::ToolFolder* HostileEnvironmentTest::s_folder = nullptr;
StoreReference* HostileEnvironmentTest::s_reference = nullptr;

// ---- a save folder on a small disk that fills up -------------------------------

TEST_F(HostileEnvironmentTest, FullDiskFailsDaysCleanlyAndARunWithSpaceCompletesThem) {
  if (!EnterPrivateMounts()) GTEST_SKIP() << "no private mount namespace (needs CAP_SYS_ADMIN)";
  // Free bytes left when the run starts: none, a few database pages, about
  // one backup copy, about one recording file.
  for (long long leave : {0LL, 8LL << 10, 48LL << 10, 400LL << 10}) {
    SCOPED_TRACE("bytes left free: " + std::to_string(leave));
    const std::string disk = m_tool.Path() + "/disk" + std::to_string(leave);
    fs::create_directories(disk);
    ASSERT_EQ(::mount("none", disk.c_str(), "tmpfs", 0, "size=64m"), 0);
    const std::string save = disk + "/save";
    CopyStore(save);
    ASSERT_TRUE(FillDisk(disk, leave));
    fs::remove_all(m_tool.Path() + "/logs");

    const int exitCode = Run({save});
    EXPECT_TRUE(exitCode == 0 || exitCode == 1) << exitCode;
    std::cout << leave << " bytes free: exit " << exitCode << ", codes logged " << CodesLogged() << "\n";
    // Each day keeps its old database or has a new one, never a broken one.
    // A new one may list an extended file on its own: it could not be
    // united for want of space and stays for the next run.
    for (int day : kDays) {
      const DayTables tables = ReadDayTables(DayDatabasePath(save, day));
      if (tables != s_reference->pristineDays[day]) {
        EXPECT_TRUE(tables.readable) << day;
        EXPECT_FALSE(tables.idx.empty()) << day;
      }
    }
    EXPECT_EQ(Lost(save), "");
    if (exitCode == 1) {
      EXPECT_TRUE(Logged("{3000}") || Logged("{3005}") || Logged("{3004}"));
    }

    // A repair that found no room for its working copy kept its recording
    // as it was; its minute kept the old database's row where there was one.
    const std::vector<std::string> kept = m_tool.LogLinesWith("{3007}");
    std::cout << leave << " bytes free: recordings kept for a failed repair " << kept.size()
              << ", minutes carried over from the old database " << m_tool.LogLinesWith("{1025}").size() << "\n";

    // With space again the same store is rebuilt as if nothing had happened,
    // the recorder's reserve01 values of the kept minutes included.
    fs::remove(disk + "/filler");
    EXPECT_EQ(Run({save}), 0) << ReadText(Output());
    EXPECT_EQ(AllDays(save), s_reference->referenceDays);
    EXPECT_EQ(Lost(save), "");
    EXPECT_EQ(::umount(disk.c_str()), 0);
  }
}

// ---- read-only recordings and folders ------------------------------------------

void MakeTreeReadOnly(const std::string& root) {
  for (const auto& entry : fs::recursive_directory_iterator(root))
    fs::permissions(entry.path(),
                    entry.is_directory() ? fs::perms::owner_read | fs::perms::owner_exec |
                                               fs::perms::group_read | fs::perms::group_exec |
                                               fs::perms::others_read | fs::perms::others_exec
                                         : fs::perms::owner_read | fs::perms::group_read |
                                               fs::perms::others_read);
  fs::permissions(root, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
}

TEST_F(HostileEnvironmentTest, ReadOnlyStoreIsLeftAsItWasAndEveryRefusalLogged) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the tool as an unprivileged user";
  // The tool folder belongs to the unprivileged user; the store does not.
  const std::string save = m_tool.Path() + "/save";
  CopyStore(save);
  MakeTreeReadOnly(save);
  for (const auto& entry : fs::recursive_directory_iterator(m_tool.Path()))
    if (entry.path().string().rfind(save, 0) != 0) ::chown(entry.path().c_str(), kNobody, kNobody);
  ::chown(m_tool.Path().c_str(), kNobody, kNobody);
  ToolProcess::Setup asNobody;
  asNobody.uid = kNobody;

  // The index would lie in the save folder: no day can be prepared.
  EXPECT_EQ(Run({save}, asNobody), 1) << ReadText(Output());
  EXPECT_TRUE(Logged("{3000}InitializeDataBase()"));
  EXPECT_EQ(RecordingFiles(save), s_reference->pristineFiles);
  EXPECT_EQ(AllDays(save), s_reference->pristineDays);

  // Unattended, the index lies below the tool folder: the days are built
  // from what can be read, the files that need repair stay as they are.
  std::cout << "read-only store: codes logged " << CodesLogged() << "\n";
  fs::remove_all(m_tool.Path() + "/logs");
  EXPECT_EQ(Run({"--automode", save}, asNobody), 0) << ReadText(Output());
  std::cout << "read-only store, automode: codes logged " << CodesLogged() << "\n";
  // A file the tool may not change cannot be repaired, and it is kept.
  EXPECT_TRUE(Logged("{3007}Call: GetCNTInfo() I/O Error, file kept"));
  EXPECT_EQ(RecordingFiles(save), s_reference->pristineFiles);
  EXPECT_EQ(AllDays(save), s_reference->pristineDays);
}

// ---- the day database locked by another process --------------------------------

// A child process that holds an exclusive lock on a database with a
// written, uncommitted change until told to end; then it rolls back.
class LockHolder {
 public:
  explicit LockHolder(const std::string& dbPath) {
    int toChild[2], toParent[2];
    if (::pipe(toChild) != 0 || ::pipe(toParent) != 0) return;
    m_pid = ::fork();
    if (m_pid == 0) {
      sqlite3* db = nullptr;
      char ready = sqlite3_open(dbPath.c_str(), &db) == SQLITE_OK &&
                           sqlite3_exec(db, "BEGIN EXCLUSIVE; DELETE FROM idx_tb;", nullptr,
                                        nullptr, nullptr) == SQLITE_OK
                       ? 'y'
                       : 'n';
      (void)!::write(toParent[1], &ready, 1);
      char end = 0;
      (void)!::read(toChild[0], &end, 1);
      sqlite3_exec(db, "ROLLBACK;", nullptr, nullptr, nullptr);
      sqlite3_close(db);
      ::_exit(0);
    }
    ::close(toChild[0]);
    ::close(toParent[1]);
    m_release = toChild[1];
    char ready = 'n';
    m_locked = ::read(toParent[0], &ready, 1) == 1 && ready == 'y';
    ::close(toParent[0]);
  }
  ~LockHolder() { Release(); }
  bool Locked() const { return m_locked; }
  void Release() {
    if (m_pid <= 0) return;
    (void)!::write(m_release, "x", 1);
    ::close(m_release);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    m_pid = -1;
  }

 private:
  pid_t m_pid = -1;
  int m_release = -1;
  bool m_locked = false;
};

TEST_F(HostileEnvironmentTest, DatabaseLockedByAnotherProcessIsRebuiltBesideTheLock) {
  const std::string save = m_tool.Path() + "/save";
  CopyStore(save);
  const std::string dbPath = DayDatabasePath(save, kDays.front());
  LockHolder lock(dbPath);
  ASSERT_TRUE(lock.Locked());
  EXPECT_EQ(Run({save}), 0) << ReadText(Output());
  std::cout << "locked database: codes logged " << CodesLogged() << "\n";
  lock.Release();
  // The holder's change was never committed: the rebuilt day carries the
  // old database's values over as without the lock.
  EXPECT_EQ(AllDays(save), s_reference->referenceDays);
  EXPECT_EQ(Lost(save), "");
  EXPECT_FALSE(fs::exists(dbPath + "-journal"));
}

// ---- an old database that is not SQLite ----------------------------------------

TEST_F(HostileEnvironmentTest, OldDatabaseThatIsNoDatabaseIsReplacedByTheRebuiltOne) {
  const std::string save = m_tool.Path() + "/save";
  CopyStore(save);
  const std::string dbPath = DayDatabasePath(save, kDays.front());
  {
    std::ofstream garbage(dbPath, std::ios::binary | std::ios::trunc);
    for (int i = 0; i < 200; ++i) garbage << "this is no database, line " << i << "\n";
  }
  EXPECT_EQ(Run({save}), 0) << ReadText(Output());
  std::cout << "foreign old database: codes logged " << CodesLogged() << "\n";
  const DayTables rebuilt = ReadDayTables(dbPath);
  ASSERT_TRUE(rebuilt.readable);
  // Nothing to carry over: every row as the recordings alone give it.
  EXPECT_EQ(rebuilt.cnt.size(), s_reference->referenceDays[kDays.front()].cnt.size());
  EXPECT_EQ(rebuilt.idx.size(), s_reference->referenceDays[kDays.front()].idx.size());
  for (const std::string& row : rebuilt.idx) EXPECT_EQ(row.find("|D00B|"), std::string::npos);
  EXPECT_TRUE(Logged("{1106}GetIdxInfoFromOldDB()"));
  EXPECT_EQ(Lost(save), "");
}

// ---- a store on a path with spaces and non-ASCII characters --------------------

TEST_F(HostileEnvironmentTest, PathWithSpacesAndNonAsciiCharactersWorksThroughout) {
  const std::string save = m_tool.Path() + "/Aufnahmen Ü 録画 – copy/save 2024";
  CopyStore(save);
  EXPECT_EQ(Run({save}), 0) << ReadText(Output());
  EXPECT_EQ(AllDays(save), s_reference->referenceDays);
  EXPECT_EQ(Lost(save), "");
  EXPECT_EQ(m_tool.MainKey("RepairFolder"), save);
  EXPECT_TRUE(Logged("{3003}Call: GetCNTInfo() Error"));
  EXPECT_FALSE(m_tool.LogLinesWith(save).empty()) << "the deleted file's path is logged in full";
}

// ---- a day folder with 100,000 entries -----------------------------------------

TEST_F(HostileEnvironmentTest, DayFolderWithAHundredThousandEntriesIsRebuiltInBoundedTime) {
  const std::string save = m_tool.Path() + "/save";
  CopyStore(save);
  const int day = kDays.front();
  const std::string dayFolder = save + "/tav_" + std::to_string(day);
  int entries = static_cast<int>(std::distance(fs::directory_iterator(dayFolder), {}));
  // Leftovers of other programs: files, and a few folders that are no
  // camera folders.
  for (int i = 0; entries < 100000; ++i, ++entries) {
    const std::string name = dayFolder + "/" + (i % 1000 == 0 ? "old" : "junk") + std::to_string(i);
    if (i % 1000 == 0) {
      fs::create_directory(name);
    } else {
      const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT, 0644);
      ASSERT_GE(fd, 0);
      ::close(fd);
    }
  }

  const auto start = std::chrono::steady_clock::now();
  ToolProcess process(m_tool.Path(), {save, std::to_string(day)}, Output());
  // Bounded: a run that takes longer than this has gone wrong.
  int exitCode = -1;
  std::thread watchdog;
  {
    std::atomic<bool> done{false};
    watchdog = std::thread([&] {
      for (int i = 0; i < 600 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (!done) process.Kill();
    });
    exitCode = process.Wait();
    done = true;
    watchdog.join();
  }
  const auto seconds =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count() / 1000.0;
  std::cout << "day folder with " << entries << " entries rebuilt in " << seconds << " s\n";
  ASSERT_EQ(exitCode, 0) << ReadText(Output());
  EXPECT_EQ(ReadDayTables(DayDatabasePath(save, day)), s_reference->referenceDays[day]);
  EXPECT_EQ(std::distance(fs::directory_iterator(dayFolder), {}), entries);
}

}  // namespace
