// tavrecover where the world works against it: a disk that fills up,
// read-only recordings, a database locked by another process, an old
// database that is no database, special files, links and unreadable folders
// in the store, odd path names and a crowded day folder.
// Each run must end with clear log lines and lose nothing it does not delete
// on purpose.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <thread>

#include "tests/recovery/store/ToolFolderFixture.h"
#include "tests/reliability/ReliabilityFixture.h"

namespace fs = std::filesystem;

namespace {

using namespace testsupport;

constexpr uid_t kNobody = 65534;

class HostileEnvironmentTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_folder = new testsupport::ToolFolder();
    s_reference = new StoreReference();
    ASSERT_EQ(BuildReference(s_folder->Path(), *s_reference), "");
  }
  static void TearDownTestSuite() {
    delete s_reference;
    delete s_folder;
  }

  // A fresh copy of the test store at `save`.
  static void CopyStore(const std::string& save) { ASSERT_TRUE(CopyTree(s_reference->store, save)); }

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
      const size_t at = line.find('{');
      if (at != std::string::npos && line.size() > at + 5 && (line[at + 1] == '2' || line[at + 1] == '3'))
        codes.insert(line.substr(at, 6));
    }
    std::string text;
    for (const std::string& code : codes) text += code;
    return text.empty() ? "none" : text;
  }

  // Recordings against the pristine store and the uninterrupted run.
  std::string Lost(const std::string& save) const {
    return LostRecordings(s_reference->pristineFiles, s_reference->referenceFiles, RecordingFiles(save));
  }

  static testsupport::ToolFolder* s_folder;
  static StoreReference* s_reference;
  testsupport::ToolFolder m_tool;
};

testsupport::ToolFolder* HostileEnvironmentTest::s_folder = nullptr;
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
      EXPECT_TRUE(Logged("{3000}") || Logged("{3005}") || Logged("{3004}") || Logged("{3009}"));
    }

    // A repair that found no room for its working copy kept its recording
    // as it was; its minute kept the old database's row where there was one.
    const std::vector<std::string> kept = m_tool.LogLinesWith("{3007}");
    std::cout << leave << " bytes free: recordings kept for a failed repair " << kept.size()
              << ", minutes carried over from the old database " << m_tool.LogLinesWith("{1025}").size()
              << "\n";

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
                    entry.is_directory()
                        ? fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec
                        : fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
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
                           sqlite3_exec(db, "BEGIN EXCLUSIVE; DELETE FROM idx_tb;", nullptr, nullptr,
                                        nullptr) == SQLITE_OK
                       ? 'y'
                       : 'n';
      (void)!::write(toParent[1], &ready, 1);
      char end = 0;
      (void)!::read(toChild[0], &end, 1);
      (void)sqlite3_exec(db, "ROLLBACK;", nullptr, nullptr, nullptr);  // closing rolls back anyway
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
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;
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

TEST_F(HostileEnvironmentTest, DatabaseLockedByAnotherProcessIsWaitedForThenLeftUntilItIsFree) {
  const std::string save = m_tool.Path() + "/save";
  CopyStore(save);
  const std::string dbPath = DayDatabasePath(save, kDays.front());
  LockHolder lock(dbPath);
  ASSERT_TRUE(lock.Locked());
  // The backup waits for the holder within its bound, then the day fails
  // untouched: its uncommitted change must not be carried over, and the
  // holder's journal must not meet a rebuilt database.
  EXPECT_EQ(Run({save}), 1) << ReadText(Output());
  std::cout << "locked database: codes logged " << CodesLogged() << "\n";
  EXPECT_TRUE(Logged("{3120}BackupDataBase() [err:5][step:read]"));
  lock.Release();
  EXPECT_EQ(AllDays(save).at(kDays.front()), s_reference->pristineDays.at(kDays.front()));
  EXPECT_EQ(Run({save}), 0) << ReadText(Output());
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

// ---- special files, links and folders that cannot be listed ------------------

// Runs the tool, killed after `seconds`: a run that takes longer has hung.
int RunBounded(const std::string& toolDir, const std::vector<std::string>& args, const std::string& output,
               int seconds, const ToolProcess::Setup& setup = {}) {
  ToolProcess process(toolDir, args, output, setup);
  std::atomic<bool> done{false};
  std::thread watchdog([&] {
    for (int i = 0; i < seconds * 10 && !done; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!done) process.Kill();
  });
  const int exitCode = process.Wait();
  done = true;
  watchdog.join();
  return exitCode;
}

// Every file below `root` whose name ends in ".tav", links not followed.
std::map<std::string, std::string> FilesBelow(const std::string& root) { return RecordingFiles(root); }

TEST_F(HostileEnvironmentTest, SpecialFilesNamedLikeRecordingsNeitherHangNorAreTouched) {
  const std::string save = m_tool.Path() + "/save";
  CopyStore(save);
  const std::string hour = save + "/tav_" + std::to_string(kDays.front()) + "/00001/06/";
  ASSERT_EQ(::mkfifo((hour + "30_fifo.tav").c_str(), 0644), 0);
  fs::create_directories(hour + "31_folder.tav");
  const bool device =
      ::geteuid() == 0 && ::mknod((hour + "32_device.tav").c_str(), S_IFCHR | 0644, makedev(1, 3)) == 0;
  const int runs = 2;
  for (int run = 0; run < runs; ++run)
    ASSERT_EQ(RunBounded(m_tool.Path(), {save}, Output(), 120), 0) << ReadText(Output());
  const bool equal = AllDays(save) == s_reference->referenceDays;
  std::cout << "special files (FIFO, folder" << (device ? ", device" : "") << "): runs " << runs << ", equal "
            << equal << ", lost " << (Lost(save).empty() ? 0 : 1) << ", codes logged " << CodesLogged()
            << "\n";
  EXPECT_TRUE(equal);
  EXPECT_EQ(Lost(save), "");
  EXPECT_EQ(fs::status(hour + "30_fifo.tav").type(), fs::file_type::fifo);
  EXPECT_TRUE(fs::is_directory(hour + "31_folder.tav"));
  EXPECT_GE(m_tool.LogLinesWith("{1030}Not a recording file, skipped").size(), (device ? 3u : 2u) * runs);
  EXPECT_FALSE(Logged("{3007}"));
}

TEST_F(HostileEnvironmentTest, LinksOutOfTheStoreAndLoopsAreNotFollowed) {
  const std::string save = m_tool.Path() + "/save";
  CopyStore(save);
  const std::string day = save + "/tav_" + std::to_string(kDays.front());
  // A copy of a camera folder outside the store, with the damaged files a
  // walk through the links would repair and delete.
  const std::string outside = m_tool.Path() + "/outside";
  ASSERT_TRUE(CopyTree(day + "/00002", outside + "/00002"));
  ASSERT_TRUE(CopyTree(day + "/00001", outside + "/00001"));
  const auto outsideBefore = FilesBelow(outside);
  fs::create_directory_symlink(outside + "/00002", day + "/00007");
  fs::create_directory_symlink(outside + "/00001/06", day + "/00000/05");
  fs::create_symlink("00005", day + "/00005");
  fs::create_symlink(outside + "/00001/06/59_" + std::to_string(kDays.front()) + "065830.tav",
                     day + "/00000/23/58_link.tav");
  const std::vector<std::string> links = {day + "/00007", day + "/00000/05", day + "/00005",
                                          day + "/00000/23/58_link.tav"};
  const int exitCode = RunBounded(m_tool.Path(), {save}, Output(), 120);
  EXPECT_EQ(exitCode, 0) << ReadText(Output());
  EXPECT_TRUE(Logged("{1031}Not a folder of the store, skipped [kind:link][path:" + day + "/00005]"));
  EXPECT_TRUE(
      Logged("{1030}Not a recording file, skipped [kind:link][path:" + day + "/00000/23/58_link.tav]"));
  // The links stay; without them the store must be what a run without them left.
  for (const std::string& link : links) {
    EXPECT_TRUE(fs::is_symlink(link)) << link;
    fs::remove(link);
  }
  const bool equal = AllDays(save) == s_reference->referenceDays;
  const bool outsideKept = FilesBelow(outside) == outsideBefore;
  std::cout << "links out of the store and a loop: runs 1, equal " << equal << ", lost "
            << (Lost(save).empty() && outsideKept ? 0 : 1) << ", codes logged " << CodesLogged() << "\n";
  EXPECT_TRUE(equal);
  EXPECT_TRUE(outsideKept);
  EXPECT_EQ(Lost(save), "");
}

TEST_F(HostileEnvironmentTest, FolderThatCannotBeListedFailsItsDayUntilItCanBeListedAgain) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the tool as an unprivileged user";
  const std::string save = m_tool.Path() + "/save";
  CopyStore(save);
  for (const auto& entry : fs::recursive_directory_iterator(m_tool.Path()))
    ::lchown(entry.path().c_str(), kNobody, kNobody);
  ::chown(m_tool.Path().c_str(), kNobody, kNobody);
  ToolProcess::Setup asNobody;
  asNobody.uid = kNobody;
  const int first = kDays.front();
  const std::string hour = save + "/tav_" + std::to_string(first) + "/00001/06";
  ASSERT_EQ(::chmod(hour.c_str(), 0), 0);
  EXPECT_EQ(RunBounded(m_tool.Path(), {save}, Output(), 120, asNobody), 1) << ReadText(Output());
  std::cout << "unreadable hour folder: codes logged " << CodesLogged() << "\n";
  EXPECT_TRUE(Logged("{3030}Folder cannot be listed [path:" + hour + "]"));
  std::map<int, DayTables> expected = s_reference->referenceDays;
  expected[first] = s_reference->pristineDays[first];
  const bool keptWhileUnreadable = AllDays(save) == expected;
  EXPECT_TRUE(keptWhileUnreadable);

  ASSERT_EQ(::chmod(hour.c_str(), 0755), 0);
  EXPECT_EQ(RunBounded(m_tool.Path(), {save}, Output(), 120, asNobody), 0) << ReadText(Output());
  const bool equal = AllDays(save) == s_reference->referenceDays;
  std::cout << "unreadable hour folder: runs 2, day kept while unreadable " << keptWhileUnreadable
            << ", equal after the rerun " << equal << ", lost " << (Lost(save).empty() ? 0 : 1) << "\n";
  EXPECT_TRUE(equal);
  EXPECT_EQ(Lost(save), "");
}

// ---- names that would forge a log line, and a sparse recording ------------------

TEST_F(HostileEnvironmentTest, NameWithALineBreakCannotForgeALogLine) {
  const std::string save = m_tool.Path() + "/save";
  CopyStore(save);
  const std::string hour = save + "/tav_" + std::to_string(kDays.front()) + "/00001/06/";
  const std::string forged = "INF,[RecoverProcess],1,{1000}forged";
  const std::string name = "30_x\n" + forged + ".tav";
  std::ofstream(hour + name, std::ios::binary) << std::string(100, 'x');
  ASSERT_EQ(RunBounded(m_tool.Path(), {save}, Output(), 120), 0) << ReadText(Output());
  // The unreadable "recording" is deleted on purpose; the line that names it
  // is one line, with the break written as an escape.
  EXPECT_FALSE(fs::exists(hour + name));
  size_t namingLines = 0, escaped = 0;
  for (const std::string& line : m_tool.LogLines()) {
    if (line.find("{1000}forged") == std::string::npos) continue;
    ++namingLines;
    if (line.find("30_x\\x0A" + forged) != std::string::npos) ++escaped;
  }
  const bool equal = AllDays(save) == s_reference->referenceDays;
  std::cout << "name with a line break: runs 1, lines naming it " << namingLines << ", escaped " << escaped
            << ", equal " << equal << ", lost " << (Lost(save).empty() ? 0 : 1) << "\n";
  EXPECT_GE(namingLines, 1u);
  EXPECT_EQ(escaped, namingLines);
  EXPECT_TRUE(equal);
  EXPECT_EQ(Lost(save), "");
}

TEST_F(HostileEnvironmentTest, SparseRecordingIsRepairedWithoutCopyingItsHole) {
  // On a 64 MB disk where the privilege allows one: a repair that copied the
  // hole would find no room and keep the file unrepaired ({3007}).
  std::string save = m_tool.Path() + "/save";
  if (EnterPrivateMounts()) {
    const std::string disk = m_tool.Path() + "/disk";
    fs::create_directories(disk);
    ASSERT_EQ(::mount("none", disk.c_str(), "tmpfs", 0, "size=64m"), 0);
    save = disk + "/save";
  }
  CopyStore(save);
  // A sound recording with 2 GiB of trailing zeros that take no disk space:
  // the repair cuts them and must not copy them first.
  const std::string hour = save + "/tav_" + std::to_string(kDays.front()) + "/00001/06/";
  std::string victim;
  for (const auto& entry : fs::directory_iterator(hour))
    if (entry.path().extension() == ".tav" && (victim.empty() || entry.path().string() < victim))
      victim = entry.path().string();
  ASSERT_FALSE(victim.empty());
  const auto size = fs::file_size(victim);
  constexpr std::uintmax_t kHole = std::uintmax_t{2} << 30;
  fs::resize_file(victim, size + kHole);

  ASSERT_EQ(RunBounded(m_tool.Path(), {save}, Output(), 120), 0) << ReadText(Output());
  struct stat repaired {};
  ASSERT_EQ(::stat(victim.c_str(), &repaired), 0);
  const bool cut = static_cast<std::uintmax_t>(repaired.st_size) < kHole;
  std::cout << "sparse recording (2 GiB hole): runs 1, cut to " << repaired.st_size << " bytes, "
            << repaired.st_blocks * 512 << " bytes on disk, equal "
            << (AllDays(save) == s_reference->referenceDays) << "\n";
  EXPECT_TRUE(cut);
  EXPECT_LT(static_cast<std::uintmax_t>(repaired.st_blocks) * 512, std::uintmax_t{64} << 20);
  EXPECT_TRUE(Logged("{1017}"));
  EXPECT_FALSE(Logged("{3007}"));
  for (const auto& entry : fs::directory_iterator(hour))
    EXPECT_EQ(entry.path().filename().string().find(".rb4tmp-"), std::string::npos) << entry.path();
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
  const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::cout << "day folder with " << entries << " entries rebuilt in " << seconds << " s\n";
  ASSERT_EQ(exitCode, 0) << ReadText(Output());
  EXPECT_EQ(ReadDayTables(DayDatabasePath(save, day)), s_reference->referenceDays[day]);
  EXPECT_EQ(std::distance(fs::directory_iterator(dayFolder), {}), entries);
}

}  // namespace
