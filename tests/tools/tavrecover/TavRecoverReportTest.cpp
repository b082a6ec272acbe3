// tavrecover --report: nothing changes, and the report names exactly the
// files and index rows that the real run then changes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "recovery/indexdb/DayDatabaseDiff.h"
#include "recovery/indexdb/testing/DayDatabaseFixture.h"
#include "tests/recovery/store/ToolFolderFixture.h"
#include "tools/tavgen/TavGen.h"
#include "tools/tavrecover/TavRecoverOptions.h"
#include "tools/tavrecover/TavRecoverRun.h"
#ifndef _WIN32
#include <stdlib.h>
#include <sys/mount.h>

#include "tests/support/SmallDisk.h"
#endif

namespace {

using namespace tavrecover;
namespace fs = std::filesystem;

// The expected paths below spell this day out as tav_20240105 and 20240105.db, so a change here
// must be made in those strings too.
constexpr int kDay = 20240105;

// Reads in binary so that the bytes compare exactly. A file that cannot be opened gives an empty
// string, not an error.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every file below `root` by its relative path, with its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  // Keys use forward slashes, for example save/tav_20240105/20240105.db. Folders get no entry, so
  // a folder that is created empty goes unnoticed by a snapshot comparison.
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file())
      files[entry.path().lexically_relative(root).generic_string()] = ReadAll(entry.path());
  return files;
}

// The recording files (below a camera folder of a day) that differ between two snapshots.
std::set<std::string> ChangedRecordings(const std::map<std::string, std::string>& before,
                                        const std::map<std::string, std::string>& after) {
  std::set<std::string> changed;
  // Depth tells recordings from the rest: save/tav_20240105/00001/08/01_20240105080000.tav has
  // four slashes, while save/tav_20240105/20240105.db has two and is left out. Databases are
  // compared row by row instead.
  auto recording = [](const std::string& path) { return std::count(path.begin(), path.end(), '/') >= 3; };
  for (const auto& [path, bytes] : before) {
    const auto found = after.find(path);
    // This loop finds recordings that were removed or whose bytes differ; new ones are absent from
    // `before` and need the second loop.
    if (recording(path) && (found == after.end() || found->second != bytes)) changed.insert(path);
  }
  for (const auto& [path, bytes] : after)
    if (recording(path) && before.count(path) == 0) changed.insert(path);
  return changed;
}

tavgen::StoreRecording Recording(int camera, int hour, int minutes) {
  tavgen::StoreRecording r;
  r.day = kDay;
  r.camera = camera;
  r.hour = hour;
  r.duration_s = minutes * 60;
  r.width = 160;
  r.height = 120;
  return r;
}

// The assertions need a void function, and a failed one leaves this helper without ending the
// calling test.
void Damage(const std::string& path, tavgen::Damage damage, int param) {
  std::vector<uint8_t> bytes = tavgen::ReadBytes(path);
  ASSERT_TRUE(tavgen::ApplyDamage(bytes, damage, param));
  ASSERT_EQ(tavgen::WriteBytes(path, bytes), 0);
}

class TavRecoverReportTest : public ::testing::Test {
 protected:
  void SetUp() override { m_save = m_tool.Path() + "/save"; }
  // The flag is global, so it is put back to keep one test's run from affecting the next test in
  // the process.
  void TearDown() override { g_bAutoMode = false; }

  // Takes the options alone: the tool folder goes in front and the save folder at the end. Both
  // streams are emptied first, so m_out and m_err hold the output of the latest run.
  int Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"--tool-dir", m_tool.Path()});
    args.push_back(m_save);
    Options options;
    std::string error;
    EXPECT_TRUE(ParseOptions(args, options, error)) << error;
    m_out.str("");
    m_err.str("");
    RunIo io{m_out, m_err, false, nullptr, {}, 5};
    return RunRecovery(options, io);
  }

  // A store whose old database holds the recorder's properties, rebuilt
  // once, and then damaged: a repairable file, an unreadable file, a file
  // cut inside its header, an extended file to unite and a new recording;
  // the old database also lists a minute whose file is gone.
  void WriteDamagedStore() {
    int result = 0;
    const auto paths = tavgen::WriteStore(m_save, {Recording(1, 8, 5), Recording(2, 9, 3)}, 3, &result);
    ASSERT_EQ(result, 0);
    // One file per minute: five for camera 1 and three for camera 2. The indexes used for the
    // damage below depend on this count and order.
    ASSERT_EQ(paths.size(), 8u);
    // This run must come before the damage. It creates the database that the SQL below edits, and
    // it would otherwise already repair or delete the files meant for the run under test.
    ASSERT_EQ(Run({}), kExitCompleted) << m_err.str();
    const std::string db = m_save + "/tav_20240105/20240105.db";
    // The edited columns give the rebuild old values to deal with. The inserted row is for camera
    // 1 at hour 7, where no recording was generated, so it has no file behind it.
    ASSERT_EQ(idxdb::testing::ExecOnDatabase(
                  db,
                  "UPDATE idx_tb SET rec_trigger=4, keyword1='CAFE01', quality=12;"
                  "UPDATE cnt_tb SET reserve01='door opened' WHERE minute=0;"
                  "INSERT INTO cnt_tb (rec_id,cam_id,hour,minute,start_time,end_time,size,img,reserve01) "
                  "VALUES ('gone',1,7,0,70000000,70059000,0,60,'lost note');"),
              0);
    Damage(paths[1], tavgen::Damage::TrailingBytes, 100);
    Damage(paths[3], tavgen::Damage::WrongCodec, 0);
    Damage(paths[6], tavgen::Damage::ShortHeader, 0);
    // Written after the first run, so the existing database does not know this recording at hour
    // 10.
    tavgen::StoreRecording extended = Recording(1, 10, 2);
    extended.extended_minutes = {0};
    tavgen::WriteStore(m_save, {extended}, 5, &result);
    ASSERT_EQ(result, 0);
  }

  testsupport::ToolFolder m_tool;
  std::string m_save;
  std::ostringstream m_out, m_err;
};

// The (path, action) pairs and (table change key) rows of a report's JSON.
struct ReportedChanges {
  std::set<std::string> files;
  std::set<std::string> rows;
};

// Scans the JSON with patterns instead of parsing it, so it relies on the keys standing next to
// each other in this order. If the writer's layout changed, the sets would come back empty and the
// size check in the test would fail.
ReportedChanges ParseReport(const std::string& json) {
  ReportedChanges changes;
  const std::regex file("\\{\"path\":\"([^\"]*)\",\"action\":\"([^\"]*)\"");
  for (std::sregex_iterator it(json.begin(), json.end(), file), end; it != end; ++it)
    if ((*it)[2] != "kept") changes.files.insert((*it)[1]);
  // Each row becomes table, change and key joined by spaces, the same form the test builds from
  // the database diff, so the two sets compare directly.
  const std::regex row("\\{\"table\":\"([^\"]*)\",\"change\":\"([^\"]*)\",\"key\":\"([^\"]*)\"");
  for (std::sregex_iterator it(json.begin(), json.end(), row), end; it != end; ++it)
    changes.rows.insert((*it)[1].str() + " " + (*it)[2].str() + " " + (*it)[3].str());
  return changes;
}

class TavRecoverReportExactTest : public TavRecoverReportTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TavRecoverReportExactTest, ChangesNothingAndNamesExactlyWhatTheRunThenChanges) {
  const bool quarantine = GetParam();
  WriteDamagedStore();
  const std::string json = m_tool.Path() + "/report.json";
  std::vector<std::string> options;
  if (quarantine) options = {"--quarantine", m_tool.Path() + "/quarantine"};
  // Taken once the damage is done. The save folder lies below the tool folder, so this one
  // snapshot covers the recordings, the databases, the configuration and the logs.
  const auto before = Snapshot(m_tool.Path());

  // A copy, because `options` is used again for the real run: the two runs then differ in the
  // report options alone.
  std::vector<std::string> report = options;
  report.insert(report.end(), {"--report", "--json", json});
  ASSERT_EQ(Run(report), kExitReportChanges) << m_err.str() << m_out.str();
  auto afterReport = Snapshot(m_tool.Path());
  afterReport.erase("report.json");
  // The report's own log lines are the only thing it adds: they go to the scratch folder.
  EXPECT_EQ(afterReport, before);
  const ReportedChanges reported = ParseReport(ReadAll(json));
  const std::string gone = quarantine ? "quarantined" : "deleted";
  EXPECT_NE(m_out.str().find(gone + " tav_20240105/00001/08/03_20240105080000.tav (unreadable, result "),
            std::string::npos)
      << m_out.str();
  // A snapshot lists files and would miss an empty folder, hence this separate check.
  EXPECT_FALSE(fs::exists(m_tool.Path() + "/quarantine"));
  // 100 bytes were appended to it: the repair cuts them.
  EXPECT_NE(m_out.str().find("repaired tav_20240105/00001/08/01_20240105080000.tav: cut "), std::string::npos)
      << m_out.str();

  const std::string db = m_save + "/tav_20240105/20240105.db";
  const std::string oldDb = m_tool.Path() + "/old.db";
  // The real run replaces the database, so the old one is kept for the row diff. The copy lies at
  // the top of the tool folder, where ChangedRecordings ignores it.
  fs::copy_file(db, oldDb);
  ASSERT_EQ(Run(options), kExitCompleted) << m_err.str();
  const auto afterRun = Snapshot(m_tool.Path());
  if (quarantine) {
    const std::string path = "tav_20240105/00001/08/03_20240105080000.tav";
    // The file is moved with its relative path and its bytes unchanged.
    EXPECT_EQ(afterRun.at("quarantine/" + path), before.at("save/" + path));
  }

  const std::set<std::string> changed = ChangedRecordings(before, afterRun);
  // With quarantine, the moved file also appears as a new recording below quarantine/. Keeping the
  // paths that start with save/ and cutting those five characters gives the form the report uses.
  std::set<std::string> changedBelowSave;
  for (const std::string& path : changed)
    if (path.rfind("save/", 0) == 0) changedBelowSave.insert(path.substr(5));
  EXPECT_EQ(reported.files, changedBelowSave);
  // Guards against two empty sets comparing equal. Three damaged files and the extended recording
  // account for at least four changes.
  EXPECT_GE(reported.files.size(), 4u);

  // The diff of the saved copy against the rebuilt database is the independent measure for the
  // reported rows.
  std::vector<idxdb::RowChange> rows;
  ASSERT_TRUE(idxdb::DiffDayDatabases(oldDb, db, rows));
  std::set<std::string> changedRows;
  for (const idxdb::RowChange& row : rows)
    changedRows.insert(row.table + " " + idxdb::RowChangeWord(row.kind) + " " + row.key);
  EXPECT_EQ(reported.rows, changedRows);
  EXPECT_FALSE(changedRows.empty());

  // Once rebuilt, the store would not change again.
  EXPECT_EQ(Run({"--report"}), kExitReportNoChange) << m_out.str();
}

// Bool() runs the test with false and then true, named Delete and Quarantine.
INSTANTIATE_TEST_SUITE_P(DeletedOrQuarantined, TavRecoverReportExactTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Quarantine" : "Delete"; });

TEST_F(TavRecoverReportTest, ARunPrintsItsSummaryAndWritesItAsJson) {
  int result = 0;
  const auto paths = tavgen::WriteStore(m_save, {Recording(1, 8, 3)}, 3, &result);
  ASSERT_EQ(result, 0);
  Damage(paths[1], tavgen::Damage::WrongCodec, 0);
  const std::string json = m_tool.Path() + "/summary.json";
  ASSERT_EQ(Run({"--json", json}), kExitCompleted) << m_err.str();
  EXPECT_NE(m_out.str().find("summary:\n"), std::string::npos) << m_out.str();
  const std::string text = ReadAll(json);
  // Three minutes are read and the one with the wrong codec is deleted, which leaves two minute
  // rows in one recording. The text ends after minute_rows, so later fields may change freely.
  EXPECT_NE(text.find("{\"days\":[{\"day\":20240105,\"outcome\":\"rebuilt\",\"files_read\":3,\"repaired\":0,"
                      "\"united\":0,\"deleted\":1,\"quarantined\":0,\"kept_unreadable\":0,\"recordings\":1,"
                      "\"minute_rows\":2,"),
            std::string::npos)
      << text;
}

// The report copies the chosen day folders whole into its scratch folder: on
// a disk without room for them it fails before the run, names the room it
// needs and where, and the store is as it was.
TEST_F(TavRecoverReportTest, AReportWithoutRoomForItsCopiesFailsAndChangesNothing) {
#ifdef _WIN32
  GTEST_SKIP() << "the small disk is a tmpfs in a private mount namespace (Linux only)";
#else
  if (!testsupport::EnterPrivateMounts()) GTEST_SKIP() << "no private mount namespace (needs CAP_SYS_ADMIN)";
  WriteDamagedStore();
  const std::string disk = m_tool.Path() + "/small";
  fs::create_directories(disk);
  ASSERT_EQ(::mount("none", disk.c_str(), "tmpfs", 0, "size=2m"), 0);
  ASSERT_TRUE(testsupport::FillDisk(disk, 64 << 10));
  const auto before = Snapshot(m_save);
  const char* oldTemp = std::getenv("TMPDIR");
  const std::string keptTemp = oldTemp != nullptr ? oldTemp : "";
  ::setenv("TMPDIR", disk.c_str(), 1);  // NOLINT(concurrency-mt-unsafe): no other thread runs here

  EXPECT_EQ(Run({"--report"}), kExitReportError) << m_out.str();

  if (oldTemp != nullptr) ::setenv("TMPDIR", keptTemp.c_str(), 1);  // NOLINT(concurrency-mt-unsafe)
  else ::unsetenv("TMPDIR");                                        // NOLINT(concurrency-mt-unsafe)
  const std::string error = m_err.str();
  EXPECT_NE(error.find("tavrecover: no report: not enough room for the copies of the chosen days in " + disk +
                       "/tavrecover-report-"),
            std::string::npos)
      << error;
  EXPECT_TRUE(std::regex_search(error, std::regex("needs about [0-9]+ bytes, [0-9]+ are free"))) << error;
  EXPECT_TRUE(Snapshot(m_save) == before);
  // Nothing of the scratch folder is left on the small disk.
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(disk)) left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"filler"});
  EXPECT_EQ(::umount(disk.c_str()), 0);
#endif
}

}  // namespace
