/*
 * Builds a store of generated recordings, damages some of them, runs the recovery program on a
 * store as a child process and turns what it leaves into values that tests can compare.
 * BuildReference ties the steps together: it writes the store, takes a snapshot of it, runs the
 * program over a copy and takes a second snapshot. LostRecordings then judges a later state
 * against both snapshots. Database contents are compared as sorted text, recordings as raw bytes
 * keyed by relative path.
 */
#include "tests/reliability/ReliabilityFixture.h"

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "recovery/indexdb/testing/DayDatabaseFixture.h"
#include "recovery/store/StoreLock.h"
#include "tools/tavgen/TavGen.h"

namespace fs = std::filesystem;

namespace testsupport {
namespace {

// Each step runs only if the one before succeeded, so a file is never rewritten with bytes the
// damage could not be applied to. An empty read counts as failure.
bool Damage(const std::string& path, tavgen::Damage damage, int param) {
  std::vector<uint8_t> bytes = tavgen::ReadBytes(path);
  return !bytes.empty() && tavgen::ApplyDamage(bytes, damage, param) && tavgen::WriteBytes(path, bytes) == 0;
}

// The recorder's database of the first day, with values only it knew.
bool WriteOldDatabase(const std::string& save, int day) {
  const std::string dayText = std::to_string(day);
  std::vector<_struct_idx_info> idx;
  std::vector<idxdb::testing::OldCntRow> cnt;
  for (int camera = 0; camera < 3; ++camera) {
    // For 20240105 the text is 20240105065830, the same one WriteTestStore uses in the path of the
    // camera 1 file it damages on that day.
    _struct_idx_info row = idxdb::testing::MakeIdxRow(dayText + "065830", camera);
    row.keyword1 = "D00B";
    row.keyword2 = "CA" + std::to_string(camera);
    row.rec_trigger = 2;
    idx.push_back(row);
    _struct_cnt_info minute = idxdb::testing::MakeCntRow(dayText + "065830", camera, 6, 59);
    cnt.emplace_back(minute, std::string("mark") + std::to_string(camera));
  }
  return idxdb::testing::WriteDayDatabase(DayDatabasePath(save, day), idx, cnt) == 0;
}

std::string RowText(const idxdb::testing::SqlRow& row) {
  std::string text;
  // A null becomes a visible marker, so it differs from an empty string, and the bar keeps
  // neighbouring values apart: "a" and null give "a|<null>|".
  for (const auto& value : row) text += (value ? *value : std::string("<null>")) + "|";
  return text;
}

std::vector<std::string> SortedRows(const std::string& dbPath, const std::string& sql) {
  std::vector<std::string> rows;
  for (const auto& row : idxdb::testing::QueryDatabase(dbPath, sql)) rows.push_back(RowText(row));
  // SQL without ORDER BY promises no row order, so sorting makes equal tables compare equal.
  // Duplicate rows stay and still count.
  std::sort(rows.begin(), rows.end());
  return rows;
}

}  // namespace

bool WriteTestStore(const std::string& save) {
  for (int day : kDays) {
    int result = 0;
    tavgen::WriteStore(save, tavgen::DemoStore(day, 3), static_cast<uint32_t>(day % 97), &result);
    if (result != 0) return false;
    const std::string id = std::to_string(day);
    // One file of each camera is damaged, each in a different way, on every day. The files must
    // exist by now, because Damage reads them back first.
    if (!Damage(tavgen::StoreFilePath(save, day, 1, 6, 59, id + "065830"), tavgen::Damage::TrailingBytes,
                700) ||
        !Damage(tavgen::StoreFilePath(save, day, 0, 23, 59, id + "235900"), tavgen::Damage::TablesBeyondData,
                2) ||
        !Damage(tavgen::StoreFilePath(save, day, 2, 10, 17, id + "101500"), tavgen::Damage::ShortHeader, 0))
      return false;
  }
  return WriteOldDatabase(save, kDays.front());
}

bool CopyTree(const std::string& from, const std::string& to) {
  std::error_code error;
  // An error here is overwritten by the copy's own result; a parent that could not be created
  // makes the copy fail instead. A file already present at the target also fails it, since no
  // overwrite option is given.
  fs::create_directories(fs::path(to).parent_path(), error);
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
  return !error;
}

std::string DayDatabasePath(const std::string& save, int day) {
  return save + "/tav_" + std::to_string(day) + "/" + std::to_string(day) + ".db";
}

DayTables ReadDayTables(const std::string& dbPath) {
  DayTables tables;
  tables.exists = fs::exists(dbPath);
  if (!tables.exists) return tables;
  const auto names = idxdb::testing::QueryDatabase(
      dbPath, "SELECT name FROM sqlite_master WHERE name IN ('idx_tb','cnt_tb')");
  // Both tables must be there before the SELECTs below may run; with just one of them the day
  // counts as unreadable.
  tables.readable = names.size() == 2;
  if (!tables.readable) return tables;
  tables.idx = SortedRows(dbPath, "SELECT * FROM idx_tb");
  tables.cnt = SortedRows(dbPath, "SELECT * FROM cnt_tb");
  return tables;
}

std::map<int, DayTables> AllDays(const std::string& save) {
  std::map<int, DayTables> days;
  // A day without a database still gets an entry, with `exists` false, so a vanished database
  // shows up when two maps are compared.
  for (int day : kDays) days[day] = ReadDayTables(DayDatabasePath(save, day));
  return days;
}

bool WriteToolFolder(const std::string& toolDir) {
  std::error_code error;
  fs::create_directories(toolDir + "/etc", error);
  std::ofstream(toolDir + "/etc/config4.ini") << "[MAIN]\r\nLogFileMax=30\r\n";
  return !error && fs::exists(toolDir + "/etc/config4.ini");
}

std::string BuildReference(const std::string& folder, StoreReference& reference) {
  reference.store = folder + "/store";
  if (!WriteTestStore(reference.store)) return "the test store could not be written";
  // The snapshot is taken before the run, and the program works on the copy, so `store` stays
  // pristine and can be copied again.
  reference.pristineFiles = RecordingFiles(reference.store);
  reference.pristineDays = AllDays(reference.store);
  // The space in the name needs no quoting, since the path reaches the program through execv and
  // not through a shell.
  const std::string tool = folder + "/reference tool";
  const std::string save = folder + "/reference";
  if (!WriteToolFolder(tool) || !CopyTree(reference.store, save)) return "no copy of the store";
  const auto start = std::chrono::steady_clock::now();
  const int exitCode = RunTool(tool, {save}, tool + "/out.txt");
  reference.runMicros = static_cast<long>(
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start)
          .count());
  // Wait reports signals as negative numbers, so this catches a crash as well as an error exit.
  if (exitCode != 0) return "the uninterrupted run failed: " + ReadText(tool + "/out.txt");
  reference.referenceFiles = RecordingFiles(save);
  reference.referenceDays = AllDays(save);
  return "";
}

void PrintTo(const DayTables& tables, std::ostream* out) {
  if (!tables.exists) {
    *out << "{no database}";
  } else if (!tables.readable) {
    *out << "{no index database}";
  } else {
    *out << "{idx_tb " << tables.idx.size() << " rows, cnt_tb " << tables.cnt.size() << " rows";
    for (const std::string& row : tables.idx) *out << "\n  idx " << row;
    for (const std::string& row : tables.cnt) *out << "\n  cnt " << row;
    *out << "}";
  }
}

// A file that cannot be opened gives an empty string, just like an empty file.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::map<std::string, std::string> RecordingFiles(const std::string& root) {
  std::map<std::string, std::string> files;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(root, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    const fs::path& path = it->path();
    // Keys are relative to `root`, so stores in different folders can be compared name by name.
    if (it->is_regular_file() && path.extension() == ".tav")
      files[fs::relative(path, root).string()] = ReadText(path.string());
  }
  return files;
}

std::string LostRecordings(const std::map<std::string, std::string>& pristine,
                           const std::map<std::string, std::string>& reference,
                           const std::map<std::string, std::string>& after, int* staleSums) {
  std::string lost;
  // Only names the uninterrupted run kept are required, so a recording it deleted may be absent.
  for (const auto& [name, bytes] : reference)
    if (!after.count(name)) lost += "missing " + name + "\n";
  // A file still present must match one of the two snapshots in full. A name found in neither is
  // reported as changed.
  for (const auto& [name, bytes] : after) {
    const auto original = pristine.find(name);
    const auto rebuilt = reference.find(name);
    const bool asOriginal = original != pristine.end() && original->second == bytes;
    const bool asRebuilt = rebuilt != reference.end() && rebuilt->second == bytes;
    if (asOriginal || asRebuilt) continue;
    // The counter is only incremented, so the caller sets its starting value. Without it such a
    // file is reported as changed.
    if (staleSums != nullptr && rebuilt != reference.end() && OnlyHeaderSumDiffers(rebuilt->second, bytes))
      ++*staleSums;
    else lost += "changed " + name + "\n";
  }
  return lost;
}

bool OnlyHeaderSumDiffers(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t dataOffset : {size_t{4096}, size_t{16384}, size_t{65536}}) {
    // Besides ruling out this offset, the check keeps compare from throwing on a start position
    // past the end.
    if (a.size() < dataOffset) continue;
    // For offset 4096 the first compare covers bytes 0 to 4091 and the second everything from 4096
    // on, leaving only 4092 to 4095 free to differ.
    if (a.compare(0, dataOffset - 4, b, 0, dataOffset - 4) == 0 &&
        a.compare(dataOffset, std::string::npos, b, dataOffset, std::string::npos) == 0)
      return true;
  }
  return false;
}

std::string LeftoverWorkFiles(const std::string& root) {
  std::string found;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(root, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    const std::string name = it->path().filename().string();
    // Any dot file counts as a leftover except the store's lock file.
    const bool work = name.find("_new.db") != std::string::npos ||
                      name.find("_bak.db") != std::string::npos || name.find(".tmp") != std::string::npos ||
                      (name.front() == '.' && name != kStoreLockFileName);
    if (work) found += it->path().string() + "\n";
  }
  return found;
}

ToolProcess::ToolProcess(const std::string& toolDir, const std::vector<std::string>& args,
                         const std::string& outputPath, const Setup& setup) {
  std::vector<std::string> all{TAVRECOVER_PROGRAM, "--tool-dir", toolDir};
  all.insert(all.end(), args.begin(), args.end());
  // After fork the parent returns at once, also with -1 when fork failed, which Started reports as
  // false. Everything below runs in the child.
  m_pid = ::fork();  // NOLINT(cppcoreguidelines-prefer-member-initializer): once the arguments are ready
  if (m_pid != 0) return;
  // Opened before the change of user, so the output file need not be writable for that user.
  // Appending keeps the output of earlier runs.
  const int out = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0666);
  if (out >= 0) {
    ::dup2(out, 1);
    ::dup2(out, 2);
    ::close(out);
  }
  // Runs before the user changes, so it still has the test's own privileges, for example for
  // mounting.
  if (setup.inChild) setup.inChild();
  // Another user cannot use the test's lock folder; the tool folder is theirs.
  if (setup.uid != 0) ::setenv("TAV4_LOCK_DIR", (toolDir + "/locks").c_str(), 1);
  // Groups go first and the user last, because a process that has given up root may no longer
  // change its groups. The uid serves as group id too. Failure ends the child with 126, a failed
  // exec with 127; _exit skips the exit handlers inherited from the test.
  if (setup.uid != 0 &&
      (::setgroups(0, nullptr) != 0 || ::setgid(setup.uid) != 0 || ::setuid(setup.uid) != 0))
    ::_exit(126);
  // The pointers refer to the strings in `all`, which must stay unchanged until exec; execv needs
  // the closing null.
  std::vector<char*> argv;
  for (std::string& arg : all) argv.push_back(arg.data());
  argv.push_back(nullptr);
  ::execv(TAVRECOVER_PROGRAM, argv.data());
  ::_exit(127);
}

ToolProcess::~ToolProcess() {
  // Ends and reaps a child nobody waited for, so none outlives the object or stays behind as a
  // zombie.
  if (m_pid > 0 && !m_waited) {
    Kill();
    Wait();
  }
}

void ToolProcess::Kill() {
  // Once the child is reaped its pid may belong to another process, so no signal is sent after
  // Wait.
  if (m_pid > 0 && !m_waited) ::kill(m_pid, SIGKILL);
}

int ToolProcess::Wait() {
  // -1000 lies outside both exit codes (0 to 255) and negated signal numbers, so it cannot be
  // mistaken for either.
  if (m_pid <= 0) return -1000;
  if (!m_waited) {
    // A signal caught by the test can interrupt the wait, which is then simply repeated.
    while (::waitpid(m_pid, &m_status, 0) < 0 && errno == EINTR) {
    }
    // The status is kept, so later calls return the same result without waiting again.
    m_waited = true;
  }
  if (WIFEXITED(m_status)) return WEXITSTATUS(m_status);
  // After Kill this gives -9, unless the program had already ended by itself.
  if (WIFSIGNALED(m_status)) return -WTERMSIG(m_status);
  return -1000;
}

int RunTool(const std::string& toolDir, const std::vector<std::string>& args, const std::string& outputPath,
            const ToolProcess::Setup& setup) {
  ToolProcess process(toolDir, args, outputPath, setup);
  return process.Wait();
}

}  // namespace testsupport
