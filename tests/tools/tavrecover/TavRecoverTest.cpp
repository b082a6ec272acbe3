/*
 * Tests the recovery tool at three levels: its option parser, day list, texts and progress output
 * called directly; whole runs through RunRecovery in this process; and the built program started
 * as a child. The run fixture writes a small store, and its tests then compare the exit code with
 * the output, the log, the configuration keys and the files left behind. The program tests that
 * need a run in progress read its first output line before they start a rival or send a signal.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <optional>
#include <sstream>

#include "platform/FileFaults.h"

#include "platform/NamedLock.h"
#include "recovery/store/StoreLock.h"
#include "tests/recovery/store/ToolFolderFixture.h"
#include "tools/tavgen/TavGen.h"
#include "tools/tavrecover/TavRecoverDays.h"
#include "tools/tavrecover/TavRecoverOptions.h"
#include "tools/tavrecover/TavRecoverProgress.h"
#include "tools/tavrecover/TavRecoverRun.h"
#include "tools/tavrecover/TavRecoverTexts.h"

namespace {

using namespace tavrecover;

// Picks the lines that end a day out of a run's whole output, leaving out headings, notices and
// progress lines. The two tests below work together: the shape of the line's start, then the
// percent sign.
std::vector<std::string> FinalLinesOf(const std::string& output) {
  std::vector<std::string> lines;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) {
    // In "20240105  rebuilt" the first character that is no digit stands at 8 and two spaces
    // follow. "20240105 100% Completed" has only one space there and fails.
    const bool dayLine =
        line.size() > 10 && line.find_first_not_of("0123456789") == 8 && line.compare(8, 2, "  ") == 0;
    // A progress below 100 is padded, so "20240105  12% Reading camera 1" also has two spaces
    // after the day; only its percent sign tells it from a final line.
    if (dayLine && line.find('%') == std::string::npos) lines.push_back(line);
  }
  return lines;
}

TEST(TavRecoverOptionsTest, ParsesTheCommandLine) {
  // The fields after `ok` count only for a line that must parse. The rows also fix these rules: an
  // option may follow the save folder, "--" makes what comes after it plain arguments even when it
  // starts with a dash, and a day needs eight digits, so the seven of "2024010" and the letter O
  // in "2024O105" are refused.
  struct Case {
    std::vector<std::string> args;
    bool ok;
    std::string toolDir, saveFolder;
    std::vector<int> days;
    bool autoMode, deleteUnregistered;
  } cases[] = {
      {{"/rec"}, true, "", "/rec", {}, false, false},
      {{"--tool-dir", "/t", "--automode", "--delete-unregistered", "/rec", "20240105", "20240107"},
       true,
       "/t",
       "/rec",
       {20240105, 20240107},
       true,
       true},
      {{"/rec", "--automode"}, true, "", "/rec", {}, true, false},
      {{"--", "-odd", "20240105"}, true, "", "-odd", {20240105}, false, false},
      {{"--help"}, true, "", "", {}, false, false},
      {{"--version"}, true, "", "", {}, false, false},
      {{"--", "--help"}, true, "", "--help", {}, false, false},
      {{}, false, "", "", {}, false, false},
      {{"--tool-dir"}, false, "", "", {}, false, false},
      {{"--verbose", "/rec"}, false, "", "", {}, false, false},
      {{"/rec", "2024010"}, false, "", "", {}, false, false},
      {{"/rec", "2024O105"}, false, "", "", {}, false, false},
  };
  for (const Case& c : cases) {
    Options options;
    std::string error;
    const std::string line = ::testing::PrintToString(c.args);
    ASSERT_EQ(ParseOptions(c.args, options, error), c.ok) << line;
    if (!c.ok) {
      // A refused line must say why; what the parser left in the options is not looked at.
      EXPECT_FALSE(error.empty()) << line;
      continue;
    }
    EXPECT_EQ(options.toolDir, c.toolDir) << line;
    EXPECT_EQ(options.saveFolder, c.saveFolder) << line;
    EXPECT_EQ(options.days, c.days) << line;
    EXPECT_EQ(options.autoMode, c.autoMode) << line;
    EXPECT_EQ(options.deleteUnregistered, c.deleteUnregistered) << line;
  }
}

TEST(TavRecoverDaysTest, ListsDaysAscendingAndSelectsTheGivenOnes) {
  testsupport::ToolFolder tool;
  // Only two of the five names are days: the others have a letter among the digits, nine digits,
  // or no day at all. The later day is made first, so the order found below does not come from the
  // order of creation.
  for (const char* name : {"tav_20240107", "tav_20240105", "tav_2024010X", "tav_202401061", "misc"})
    std::filesystem::create_directories(tool.Path() + "/save/" + name);
  const auto records = BuildDayRecords(tool.Path() + "/save", "Waiting");
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].nDay, 20240105);
  EXPECT_EQ(records[1].nDay, 20240107);
  EXPECT_EQ(records[1].strText, "Waiting");

  std::vector<int32_t> positions;
  int missing = 0;
  // No given days means all of them.
  ASSERT_TRUE(SelectDays(records, {}, positions, missing));
  EXPECT_EQ(positions, (std::vector<int32_t>{0, 1}));
  // The positions index the records and follow the order of the request, with a repeated day taken
  // once: 20240107 is record 1 and 20240105 record 0, which gives {1, 0}.
  ASSERT_TRUE(SelectDays(records, {20240107, 20240105, 20240107}, positions, missing));
  EXPECT_EQ(positions, (std::vector<int32_t>{1, 0}));
  // One unknown day fails the whole selection, and `missing` names it.
  EXPECT_FALSE(SelectDays(records, {20240105, 20240106}, positions, missing));
  EXPECT_EQ(missing, 20240106);
}

// A tool folder with etc/config4.ini and a save folder of two generated days,
// the second of which cannot get a new database.
class TavRecoverRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_save = m_tool.Path() + "/save";
    int result = 0;
    tavgen::StoreRecording a;
    a.day = 20240105;
    a.camera = 1;
    a.hour = 8;
    a.duration_s = 120;
    a.width = 160;
    a.height = 120;
    tavgen::StoreRecording b = a;
    b.day = 20240106;
    tavgen::WriteStore(m_save, {a, b}, 3, &result);
    ASSERT_EQ(result, 0);
    // A folder takes the name that the new database file needs, so opening that file fails with
    // "Is a directory". This works for root too, whom file permissions would not stop.
    std::filesystem::create_directories(m_save + "/tav_20240106/20240106_new.db");
  }
  // The flag is no member of the fixture, so without this reset an automode test would hand its
  // value on to the next test in the process.
  void TearDown() override { g_bAutoMode = false; }

  // Runs the tool in this process with the fixture's tool folder put before the given arguments.
  // Both streams are emptied first, so the checks after a call see that run's output alone. A
  // parse failure is reported but does not stop the test, as gtest's ASSERT macros cannot be used
  // in a function that returns a value.
  int Run(std::vector<std::string> args, const std::atomic<bool>* interrupted = nullptr) {
    args.insert(args.begin(), {"--tool-dir", m_tool.Path()});
    Options options;
    std::string error;
    EXPECT_TRUE(ParseOptions(args, options, error)) << error;
    m_out.str("");
    m_err.str("");
    RunIo io{m_out, m_err, false, interrupted, {}, interrupted ? 1 : 100};
    return RunRecovery(options, io);
  }

  // The lines of the output that end a day ("20240105  rebuilt").
  std::vector<std::string> FinalLines() const { return FinalLinesOf(m_out.str()); }
  // Today's log file of the tool folder.
  std::string LogFile() const {
    // The name holds the local date: on 5 January 2024 it is recover_log_20240105.txt.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char name[64];
    std::strftime(name, sizeof(name), "recover_log_%Y%m%d.txt", &local);
    return m_tool.Path() + "/logs/recover/" + name;
  }

  testsupport::ToolFolder m_tool;
  std::string m_save;
  std::ostringstream m_out;
  std::ostringstream m_err;
};

TEST_F(TavRecoverRunTest, ReportsEveryDayAndExitsByTheirOutcome) {
  // One failed day decides the exit code of the whole run, although the other day was rebuilt.
  EXPECT_EQ(Run({m_save}), kExitNotCompleted);
  const std::string newDb = m_save + "/tav_20240106/20240106_new.db";
  EXPECT_EQ(FinalLines(), (std::vector<std::string>{
                              "20240105  rebuilt",
                              "20240106  failed: the database could not be prepared: " + newDb +
                                  ": Is a directory; see " + LogFile(),
                          }));
  // Neither day had an old database.
  EXPECT_NE(m_out.str().find("no old index database for 20240105: rebuilt from the recording files "
                             "alone (the log's {3012}, {3013} and {3101} lines"),
            std::string::npos)
      << m_out.str();
  // Plain progress lines, as the output is no terminal.
  EXPECT_NE(m_out.str().find("20240105 100% Completed\n"), std::string::npos);
  // A carriage return belongs to the live line, which is rewritten in place.
  EXPECT_EQ(m_out.str().find('\r'), std::string::npos);
  EXPECT_EQ(m_tool.MainKey("RepairFolder"), m_save);
  // The key ends as "RepairOK" even though a day failed: it does not tell the outcome of the days.
  EXPECT_EQ(m_tool.MainKey("RepairDate"), "RepairOK");
  EXPECT_FALSE(m_tool.LogLinesWith("{3000}InitializeDataBase()").empty());

  // With only the good day chosen, the other cannot spoil the exit code. The day now has the
  // database of the first run, so the notice about an old one must not come again.
  EXPECT_EQ(Run({m_save, "20240105"}), kExitCompleted);
  EXPECT_EQ(FinalLines(), (std::vector<std::string>{"20240105  rebuilt"}));
  EXPECT_TRUE(std::filesystem::exists(m_save + "/tav_20240105/20240105.db"));
  EXPECT_EQ(m_out.str().find("no old index database"), std::string::npos) << m_out.str();
}

// A store the run may not write: each failed day names its path, the
// system's reason and the log file. chmod cannot deny root, so a root run
// fails the writes through the fault layer instead.
TEST_F(TavRecoverRunTest, AFailedDayNamesThePathTheReasonAndTheLog) {
  const std::string dayFolder = m_save + "/tav_20240105";
  ASSERT_EQ(Run({m_save, "20240105"}), kExitCompleted);  // a database to back up
  std::string reason;
  std::optional<platform::ScopedFileFaults> faults;
  if (::geteuid() != 0) {
    // Without write permission on the folder no new file can be made in it, while the files
    // already there can still be read.
    std::filesystem::permissions(dayFolder, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    reason = "Permission denied";
  } else {
    faults.emplace(platform::FaultPlan{1, platform::FileOp::Open, true});
    reason = "Input/output error";
  }
  EXPECT_EQ(Run({m_save, "20240105"}), kExitNotCompleted);
  // Both hindrances go before the first ASSERT, which could leave the test early: the checks and
  // the removal of the tool folder then work on an ordinary folder. For root the permission was
  // never taken, and adding it changes nothing.
  faults.reset();
  std::filesystem::permissions(dayFolder, std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
  const std::vector<std::string> lines = FinalLines();
  ASSERT_EQ(lines.size(), 1u) << m_out.str();
  // Found at 0, searching from 0 only, means that the line starts with this text. The file's name
  // after the slash is left open.
  EXPECT_EQ(lines[0].rfind("20240105  failed: the database could not be prepared: " + dayFolder + "/", 0), 0u)
      << lines[0];
  EXPECT_NE(lines[0].find(": " + reason + "; see " + LogFile()), std::string::npos) << lines[0];
  // The log is where the line points, and it has the day's failure.
  EXPECT_FALSE(m_tool.LogLinesWith("{3000}InitializeDataBase() [err:").empty());
  EXPECT_TRUE(std::filesystem::exists(LogFile()));
}

// Without an etc folder the repair keys cannot be written: the codes are
// logged in this tool's words, which name no dialog.
TEST_F(TavRecoverRunTest, AFailedRepairKeyWriteNamesNoDialog) {
  std::filesystem::remove_all(m_tool.Path() + "/etc");
  // The day itself is rebuilt: keys that cannot be written are logged but do not change the exit
  // code.
  EXPECT_EQ(Run({m_save, "20240105"}), kExitCompleted);
  EXPECT_FALSE(
      m_tool.LogLinesWith("{1022}config4.ini: the repair key RepairDate could not be written").empty());
  EXPECT_FALSE(m_tool.LogLinesWith("{1023}config4.ini: the repair key AutoRepairFailCounter").empty());
  EXPECT_TRUE(m_tool.LogLinesWith("OnInitDialog()").empty());
}

TEST_F(TavRecoverRunTest, AutomodeIndexesBelowTheToolFolder) {
  EXPECT_EQ(Run({"--automode", m_save, "20240105"}), kExitCompleted);
  EXPECT_FALSE(std::filesystem::exists(m_save + "/tav_20240105/20240105.db"));
  bool found = false;
  // The whole tree is searched for the file's name, so the test does not depend on the folders
  // between "index" and the database.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(m_tool.Path() + "/index"))
    found = found || entry.path().filename() == "20240105.db";
  EXPECT_TRUE(found);
  EXPECT_EQ(m_tool.MainKey("AutoRepairFailCounter"), "1");
}

TEST_F(TavRecoverRunTest, BadArgumentsGiveTheUsageCode) {
  EXPECT_EQ(Run({m_tool.Path() + "/nowhere"}), kExitUsage);
  // The save folder is good here, but it has no such day; the message must name the day's folder.
  EXPECT_EQ(Run({m_save, "20240109"}), kExitUsage);
  EXPECT_NE(m_err.str().find("tav_20240109"), std::string::npos);
  // A day folder given as the save folder, and a folder without days.
  for (const std::string& folder : {m_save + "/tav_20240105", m_tool.Path()}) {
    EXPECT_EQ(Run({folder}), kExitUsage) << folder;
    EXPECT_NE(m_err.str().find("give the save folder that holds tav_YYYYMMDD folders"), std::string::npos)
        << m_err.str();
    // The refusal must come before the store lock is taken, as taking it would leave a lock file
    // in a folder that is no store.
    EXPECT_FALSE(std::filesystem::exists(folder + "/" + kStoreLockFileName)) << folder;
  }
  // Run empties the streams each time, so this looks at the last of the refused runs.
  EXPECT_TRUE(FinalLines().empty());
}

// A quarantine inside the save folder, however it is spelt, is refused
// before anything changes; one beside it is taken.
TEST_F(TavRecoverRunTest, AQuarantineInsideTheSaveFolderIsRefused) {
  // The last two spellings only turn out to be the save folder's "q" once their "." and ".." parts
  // are resolved, so comparing the texts as given would let them through.
  for (const std::string& inside : {m_save, m_save + "/", m_save + "/q", m_save + "/./tav_20240105/../q",
                                    m_tool.Path() + "/other/../save/q"}) {
    EXPECT_EQ(Run({"--quarantine", inside, m_save}), kExitUsage) << inside;
    EXPECT_NE(m_err.str().find("lies inside the save folder"), std::string::npos) << inside << m_err.str();
    EXPECT_FALSE(std::filesystem::exists(m_save + "/tav_20240105/20240105.db")) << inside;
  }
  // This name begins with the save folder's whole path yet lies beside it: the check has to
  // compare path parts, not leading characters.
  EXPECT_EQ(Run({"--quarantine", m_save + "-quarantine", m_save, "20240105"}), kExitCompleted) << m_err.str();
}

TEST_F(TavRecoverRunTest, SaysWhereItWritesTheDatabasesAndTheLog) {
  EXPECT_EQ(Run({m_save, "20240105"}), kExitCompleted);
  // The line break right after the path makes this an exact match: a folder below the save folder
  // would not pass. Without automode the databases go beside the recordings.
  EXPECT_NE(m_out.str().find("index databases: " + m_save + "\n"), std::string::npos) << m_out.str();
  EXPECT_NE(m_out.str().find("log: " + m_tool.Path() + "/logs/recover/\n"), std::string::npos) << m_out.str();
  EXPECT_TRUE(std::filesystem::exists(m_save + "/tav_20240105/20240105.db"));
}

TEST_F(TavRecoverRunTest, PurgeWithoutAConfigurationIsRefusedBeforeAnyChange) {
  // Only the file goes; the folder stays, so a repair key could still be written there and would
  // bring the file back, which is checked below.
  std::filesystem::remove(m_tool.ConfigPath());
  EXPECT_EQ(Run({"--delete-unregistered", m_save}), kExitUsage);
  EXPECT_NE(m_err.str().find("were not deleted"), std::string::npos) << m_err.str();
  EXPECT_TRUE(FinalLines().empty());
  EXPECT_FALSE(std::filesystem::exists(m_tool.ConfigPath()));  // no repair key
  EXPECT_FALSE(std::filesystem::exists(m_save + "/tav_20240105/20240105.db"));
  // The refusal is the one thing the run leaves in its log, and it stands there once.
  EXPECT_EQ(m_tool.LogLinesWith("{3022}DeleteUnregistered refused").size(), 1u);
}

TEST_F(TavRecoverRunTest, ARunHeldElsewhereIsRefusedBeforeAnyChange) {
  {
    // Each of the two locks is held in a block of its own, so the first is free again when the
    // second is tried and each refusal has a single cause.
    CStoreLock other;  // another run on the same store, from any tool folder
    ASSERT_EQ(other.Take(m_save), StoreLockResult::Taken);
    EXPECT_EQ(Run({m_save}), kExitLocked);
    EXPECT_NE(m_err.str().find("Another recovery run is using this save folder"), std::string::npos)
        << m_err.str();
  }
  {
    // This lock is not tied to a save folder. Its message starts differently from the store
    // lock's, which shows which of the two refused the run.
    auto other = platform::CreateNamedLock(kSingleInstanceLockName);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(Run({m_save}), kExitLocked);
    EXPECT_NE(m_err.str().find("another recovery run"), std::string::npos) << m_err.str();
  }
  EXPECT_TRUE(FinalLines().empty());
  // The repair keys, the databases and the log are all untouched: both locks must be taken before
  // the first write to any of them.
  EXPECT_EQ(m_tool.MainKey("RepairFolder"), "<absent>");
  EXPECT_FALSE(std::filesystem::exists(m_save + "/tav_20240105/20240105.db"));
  EXPECT_TRUE(m_tool.LogLines().empty());

  // Released, the lock file left behind is free for the next run.
  EXPECT_EQ(Run({m_save, "20240105"}), kExitCompleted);
  // The run leaves the file in place when it ends, so its existence alone does not mean that the
  // store is in use.
  EXPECT_TRUE(std::filesystem::exists(m_save + "/" + kStoreLockFileName));
}

TEST_F(TavRecoverRunTest, AnInterruptCancelsTheRun) {
  // The flag is set before the run starts, so the outcome does not depend on timing: the only
  // chosen day must end as not done.
  const std::atomic<bool> interrupted{true};
  EXPECT_EQ(Run({m_save, "20240105"}, &interrupted), kExitNotCompleted);
  EXPECT_EQ(FinalLines(), (std::vector<std::string>{"20240105  not done"}));
  EXPECT_NE(m_out.str().find("cancelled: not done 20240105; their databases are as they were, and "
                             "the same command run again finishes them\n"),
            std::string::npos)
      << m_out.str();
  EXPECT_FALSE(m_tool.LogLinesWith("{1002}Recover Cancel Return").empty());
}

TEST(TavRecoverTextsTest, TakesTheTextsOfTheEnglishLibraryBesideTheProgram) {
  const std::string library = std::string(TAVRECOVER_TOOL_DIR) + "/" + kToolLanguageLibrary;
  // The library is a separate product of the build; without it there is nothing to compare.
  if (!std::filesystem::exists(library)) GTEST_SKIP() << "no " << library;
  platform::SetModuleFilePathForTesting(std::string(TAVRECOVER_TOOL_DIR) + "/tavrecover");
  {
    // The texts are loaded and used inside this block, while the module path points to the tool's
    // folder.
    ToolTexts texts;
    ASSERT_TRUE(texts.Loaded());
    EXPECT_EQ(texts.Source()(61), "Completed");
    // This text takes a number, so a translation without its "%d" would lose it.
    EXPECT_NE(texts.Source()(67).find("%d"), std::string::npos);
  }
  platform::SetModuleFilePathForTesting("");
}

// The program itself: started as a child process with its output in a pipe.
class Program {
 public:
  explicit Program(const std::vector<std::string>& args) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    m_pid = ::fork();
    // The child sends its output and its errors into the one pipe, so the tests read both as a
    // single text. An exec that fails ends the child with 127, which none of the tests expects.
    if (m_pid == 0) {
      ::dup2(fds[1], 1);
      ::dup2(fds[1], 2);
      ::close(fds[0]);
      ::close(fds[1]);
      std::vector<char*> argv{const_cast<char*>(TAVRECOVER_PROGRAM)};
      for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
      // execv finds the end of the arguments by this null pointer.
      argv.push_back(nullptr);
      ::execv(TAVRECOVER_PROGRAM, argv.data());
      ::_exit(127);
    }
    ::close(fds[1]);
    // The write end had to be closed in the parent first: a pipe reports its end only when no
    // process holds that end open, and ReadRest would otherwise wait forever.
    m_out = fdopen(fds[0], "r");
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;
  // Neither ends the child nor waits for it: a test calls Wait for each program it starts.
  ~Program() {
    if (m_out) (void)fclose(m_out);  // a pipe only read
  }
  // The next line of output; false at its end.
  bool ReadLine(std::string& line) {
    line.clear();
    for (int c = 0; m_out && (c = fgetc(m_out)) != EOF;) {
      if (c == '\n') return true;
      line += static_cast<char>(c);
    }
    // Text after the last line break still counts as a line. An empty line in the middle returns
    // true above, so false means the end alone.
    return !line.empty();
  }
  // Blocks until the child has closed its output, which is normally when it ends.
  std::string ReadRest() {
    std::string all, line;
    while (ReadLine(line)) all += line + "\n";
    return all;
  }
  void Interrupt() { Signal(SIGINT); }
  void Signal(int signalNumber) { ::kill(m_pid, signalNumber); }
  // Call this after ReadRest: a child with more output than the pipe holds stops in its write
  // until someone reads, and waiting for it first would hang both. Gives -1 when a signal ended
  // the child, so a run killed by SIGINT or SIGTERM cannot pass for one that cancelled itself.
  int Wait() {
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t m_pid = -1;
  FILE* m_out = nullptr;
};

TEST(TavRecoverProgramTest, HelpAndVersionExitWithZeroAndChangeNothing) {
  Program help({"--help"});
  const std::string helpText = help.ReadRest();
  EXPECT_EQ(help.Wait(), kExitCompleted) << helpText;
  for (const char* needle : {"usage: tavrecover", "--tool-dir", "--automode", "--delete-unregistered",
                             "logs/recover", "exit codes", "3 not started"})
    EXPECT_NE(helpText.find(needle), std::string::npos) << needle;
  Program version({"--version"});
  const std::string versionText = version.ReadRest();
  EXPECT_EQ(version.Wait(), kExitCompleted) << versionText;
  EXPECT_EQ(versionText.rfind("tavrecover 4.", 0), 0u) << versionText;
}

TEST(TavRecoverProgramTest, UsageErrorsExitWithTwo) {
  // No argument at all, an unknown option, and a day that has not eight digits.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"--bogus", "/tmp"}, {"/tmp", "1234"}}) {
    Program program(args);
    const std::string output = program.ReadRest();
    EXPECT_EQ(program.Wait(), kExitUsage) << output;
    EXPECT_NE(output.find("usage: tavrecover"), std::string::npos) << output;
  }
}

// Enough days that a run is still going when the test acts on it, even in an
// optimised build on a quiet machine: 20240105 to 20240124.
bool WriteTwentyDays(const std::string& save) {
  int result = 0;
  // Counting up by one gives real dates only because the range stays within January.
  for (int day = 20240105; day <= 20240124; ++day)
    tavgen::WriteStore(save, tavgen::DemoStore(day, 3), 5, &result);
  return result == 0;
}

TEST(TavRecoverProgramTest, ASecondRunOnTheSameStoreIsRefused) {
  testsupport::ToolFolder tool, otherTool;
  const std::string save = tool.Path() + "/save";
  ASSERT_TRUE(WriteTwentyDays(save));

  Program first({"--tool-dir", tool.Path(), save});
  std::string line;
  ASSERT_TRUE(first.ReadLine(line));  // the run is under way
  // From the same tool folder: the tool's single-instance lock.
  Program sameTool({"--tool-dir", tool.Path(), save});
  const std::string sameOutput = sameTool.ReadRest();
  EXPECT_EQ(sameTool.Wait(), kExitLocked) << sameOutput;
  // From another tool folder, with locks of its own: the save folder's lock.
  const char* lockDir = std::getenv("TAV4_LOCK_DIR");
  // Copied, as the setenv below may make the pointer from getenv invalid.
  const std::string previousLockDir = lockDir != nullptr ? lockDir : "";
  ::setenv("TAV4_LOCK_DIR", (otherTool.Path() + "/locks").c_str(), 1);
  Program otherFolder({"--tool-dir", otherTool.Path(), save});
  // The child got its copy of the environment at the fork, so the variable can be put back at once
  // without changing which lock folder the child uses.
  if (previousLockDir.empty()) {
    ::unsetenv("TAV4_LOCK_DIR");
  } else {
    ::setenv("TAV4_LOCK_DIR", previousLockDir.c_str(), 1);
  }
  const std::string otherOutput = otherFolder.ReadRest();
  EXPECT_EQ(otherFolder.Wait(), kExitLocked) << otherOutput;
  EXPECT_NE(otherOutput.find("Another recovery run is using this save folder"), std::string::npos)
      << otherOutput;
  // The refused run has written neither keys nor log lines into its own tool folder.
  EXPECT_EQ(otherTool.MainKey("RepairFolder"), "<absent>");
  EXPECT_TRUE(otherTool.LogLines().empty());

  first.Interrupt();
  const std::string rest = first.ReadRest();
  // This code also shows that the first run was still going, and so held its locks, while the two
  // others were refused.
  EXPECT_EQ(first.Wait(), kExitNotCompleted) << rest;
  EXPECT_EQ(rest.find("Another recovery run"), std::string::npos) << rest;
}

// A Ctrl-C stops the run through its cancel. So does `timeout`, which sends
// its SIGTERM to the program and again to its process group: the second
// delivery must not end the run before its cancel has cleaned up.
TEST(TavRecoverProgramTest, AStopSignalCancelsTheRunCleanly) {
  // Each round has a tool folder and a store of its own, so the second does not find databases
  // that the first has rebuilt.
  for (const std::vector<int>& signals : {std::vector<int>{SIGINT}, {SIGTERM, SIGTERM}}) {
    testsupport::ToolFolder tool;
    const std::string save = tool.Path() + "/save";
    ASSERT_TRUE(WriteTwentyDays(save));

    Program program({"--tool-dir", tool.Path(), save});
    std::string line;
    ASSERT_TRUE(program.ReadLine(line));  // the run is under way
    for (int signalNumber : signals) program.Signal(signalNumber);
    // The line read while waiting for the start is put back in front, so the checks see the whole
    // output.
    const std::string rest = line + "\n" + program.ReadRest();
    EXPECT_EQ(program.Wait(), kExitNotCompleted) << rest;
    EXPECT_NE(rest.find("press Ctrl-C again to stop at once"), std::string::npos) << rest;
    // The last of the twenty days is the one that an early stop is surest to leave undone.
    EXPECT_NE(rest.find("20240124  not done\n"), std::string::npos) << rest;  // a line for every day
    EXPECT_NE(rest.find("cancelled: not done "), std::string::npos) << rest;
    EXPECT_FALSE(tool.LogLinesWith("{1002}Recover Cancel Return").empty());
    EXPECT_EQ(tool.MainKey("RepairDate"), "RepairOK");
  }
}

}  // namespace

namespace {

using tavrecover::ProgressReporter;

TEST(TavRecoverProgressTest, PlainLinesForNewTextsAndTenthsLiveLineInPlace) {
  auto item = [](int progress, const char* text) {
    _struct_item_info record;
    record.nDay = 20240105;
    record.nProgress = progress;
    record.strText = text;
    return record;
  };
  std::ostringstream plain;
  ProgressReporter reporter(plain, false);
  // A line is printed when the tenth or the text changes: 0 starts, 3 and 7 are still in the first
  // tenth, 12 opens the next, its repeat adds nothing, and 100 prints again.
  for (int progress : {0, 3, 7, 12, 12, 100}) reporter.Update(item(progress, "Reading camera 1"));
  // The same day with a new text prints at once, although its progress has gone back to 0.
  reporter.Update(item(0, "Merging"));
  reporter.Finish();
  EXPECT_EQ(plain.str(),
            "20240105   0% Reading camera 1\n"
            "20240105  12% Reading camera 1\n"
            "20240105 100% Reading camera 1\n"
            "20240105   0% Merging\n");

  std::ostringstream live;
  ProgressReporter liveReporter(live, true);
  liveReporter.Update(item(3, "Reading camera 1"));
  // Live, each update is shown, even one within the same tenth. "\r" goes back to the start of the
  // line and "\033[K" erases it, so a shorter text leaves no rest of a longer one.
  liveReporter.Update(item(7, "Reading camera 1"));
  // Finish erases the live line and adds no line break, so that whatever is printed next starts on
  // an empty line.
  liveReporter.Finish();
  EXPECT_EQ(live.str(),
            "\r\033[K20240105   3% Reading camera 1"
            "\r\033[K20240105   7% Reading camera 1"
            "\r\033[K");
}

}  // namespace
