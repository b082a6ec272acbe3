// What happens to the files a run gives up: the quarantine that keeps them,
// the guard that keeps a camera-day's files when most of them look
// unreadable, and the summary that counts what the run did.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <vector>

#include "platform/PathSeparator.h"
#include "recovery/store/FileDisposal.h"
#include "recovery/store/SafetySettings.h"
#include "recovery/store/StatusTexts.h"
#include "tests/recovery/store/RunHarness.h"
#ifdef _WIN32
#include "platform/win32/WideText.h"
#include "tests/support/Wine.h"
#endif

namespace {

using platform::JoinPath;
using testsupport::Damage;
using testsupport::FsPath;
using testsupport::kDay;
using testsupport::ReadAll;
using testsupport::Recording;
using testsupport::RunHarness;

bool Exists(const std::string& path) { return std::filesystem::exists(FsPath(path)); }

#ifdef _WIN32
// Where a folder on another file system than the temporary folder's can be:
// under Wine the machine's /dev/shm (a tmpfs; Wine shows the machine's root
// as drive Z:), on Windows the root of every other fixed drive.
std::vector<std::string> OtherFileSystemPlaces() {
  if (testsupport::RunsUnderWine()) return {"Z:\\dev\\shm"};
  wchar_t temporary[MAX_PATH + 1] = {};
  if (GetTempPathW(MAX_PATH + 1, temporary) == 0) return {};
  std::vector<std::string> places;
  const DWORD drives = GetLogicalDrives();
  for (wchar_t letter = L'A'; letter <= L'Z'; ++letter) {
    const wchar_t root[] = {letter, L':', L'\\', 0};
    if ((drives & (1u << (letter - L'A'))) == 0 || towupper(temporary[0]) == letter) continue;
    if (GetDriveTypeW(root) == DRIVE_FIXED) places.push_back(platform::win32::Narrow(root));
  }
  return places;
}

std::string MakeFolderIn(const std::string& place) {
  std::random_device random;
  const std::string path = JoinPath(place, "rbquarantine-" + std::to_string(random()));
  return CreateDirectoryW(platform::win32::Widen(path).c_str(), nullptr) ? path : std::string();
}
#endif

// A folder on another file system than the test's temporary folders
// (/dev/shm is a tmpfs; on Windows another drive), removed at the end; empty
// when there is none.
class OtherFileSystemFolder {
 public:
  OtherFileSystemFolder() {
#ifdef _WIN32
    for (const std::string& place : OtherFileSystemPlaces()) {
      m_path = MakeFolderIn(place);
      if (!m_path.empty()) break;
    }
#else
    std::string pattern = "/dev/shm/rbquarantine-XXXXXX";
    if (::mkdtemp(pattern.data()) != nullptr) m_path = pattern;
#endif
  }
  OtherFileSystemFolder(const OtherFileSystemFolder&) = delete;
  OtherFileSystemFolder& operator=(const OtherFileSystemFolder&) = delete;
  ~OtherFileSystemFolder() {
    std::error_code ec;
    if (!m_path.empty()) std::filesystem::remove_all(FsPath(m_path), ec);
  }
  const std::string& Path() const { return m_path; }

 private:
  std::string m_path;
};

// The file's path below the save folder.
std::string Relative(const RunHarness& run, const std::string& path) {
  // The path must lie below the save folder; the extra 1 drops the slash between them.
  return path.substr(run.Save().size() + 1);
}

TEST(RunQuarantine, KeepsEveryGivenUpFileWithItsBytesAndRelativePathOnTheSameAndAnotherFileSystem) {
  OtherFileSystemFolder other;
  for (const bool otherFileSystem : {false, true}) {
    SCOPED_TRACE(otherFileSystem ? "another file system" : "the same file system");
    if (otherFileSystem && other.Path().empty()) GTEST_SKIP() << "no /dev/shm, no other fixed drive";
    RunHarness run;
    const std::string quarantine = JoinPath(otherFileSystem ? other.Path() : run.Tool().Path(), "quarantine");
    const auto paths = run.Write({Recording(1, 8, 0, 180)});
    ASSERT_EQ(paths.size(), 3u);
    Damage(paths[1], tavgen::Damage::WrongCodec);
    const std::string damagedBytes = ReadAll(paths[1]);
    // A name already taken in the quarantine is never overwritten.
    const std::string target = JoinPath(quarantine, Relative(run, paths[1]));
    std::filesystem::create_directories(FsPath(target).parent_path());
    std::ofstream(FsPath(target)) << "kept from an earlier run";

    run.process->m_strQuarantineFolder = quarantine;
    run.SelectDays({kDay});
    run.Run();

    EXPECT_FALSE(Exists(paths[1]));
    EXPECT_EQ(ReadAll(target), "kept from an earlier run");
    const std::string numbered = target.substr(0, target.size() - 4) + ".1.tav";
    EXPECT_EQ(ReadAll(numbered), damagedBytes);
    EXPECT_EQ(run.Tool()
                  .LogLinesWith("{1040}Recording file quarantined [path:" + paths[1] + "][to:" + numbered)
                  .size(),
              1u);
    EXPECT_EQ(run.Tool().LogLinesWith("{3003}Call: GetCNTInfo() Error").size(), 1u);
    EXPECT_TRUE(run.Item(0).bCompleted);
    const std::vector<DaySummary> summary = run.process->GetDaySummaries();
    ASSERT_EQ(summary.size(), 1u);
    EXPECT_EQ(summary[0].quarantined, 1);
    EXPECT_EQ(summary[0].deleted, 0);
    EXPECT_EQ(summary[0].minuteRows, 2);
    if (otherFileSystem) std::filesystem::remove_all(FsPath(quarantine));
  }
}

TEST(RunQuarantine, AFileThatCannotBeQuarantinedStaysInPlace) {
  RunHarness run;
  const auto paths = run.Write({Recording(1, 8, 0, 120)});
  Damage(paths[0], tavgen::Damage::WrongCodec);
  // The quarantine's place is taken by a file: no folder can be made there.
  const std::string blocked = run.Tool().Path() + "/blocked";
  // The temporary stream closes at the end of the statement, so the file is on disk before the run
  // starts.
  std::ofstream(blocked) << "x";
  run.process->m_strQuarantineFolder = blocked + "/q";
  run.SelectDays({kDay});
  run.Run();

  EXPECT_TRUE(Exists(paths[0]));
  EXPECT_EQ(
      run.Tool().LogLinesWith("{3040}Recording file not quarantined, kept in place [path:" + paths[0]).size(),
      1u);
  // Giving up on the move must not fall back to deletion: the file counts as kept.
  EXPECT_EQ(run.process->GetDaySummaries().at(0).keptUnreadable, 1);
}

// A quarantine in the store would leave the file in the store under another
// name, where the next run finds it again: the file stays as it is. On
// Windows also when the folder is written as the system takes it to be the
// same (forward slashes, other letter case).
TEST(RunQuarantine, AQuarantineInsideTheSaveFolderIsNotUsed) {
  struct Spelling {
    const char* name;
    std::function<std::string(const std::string& save)> quarantine;
  };
  const std::vector<Spelling> spellings = {
      {"the save folder", [](const std::string& save) { return save; }},
      {"a folder in it", [](const std::string& save) { return JoinPath(save, "quarantine"); }},
#ifdef _WIN32
      {"forward slashes", [](const std::string& save) { return save + "/quarantine/"; }},
      {"other letter case",
       [](const std::string& save) {
         std::string upper = save;
         for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
         return upper + "\\QUARANTINE";
       }},
#endif
  };
  for (const Spelling& spelling : spellings) {
    RunHarness run;
    SCOPED_TRACE(std::string("quarantine: ") + spelling.name);
    const auto paths = run.Write({Recording(1, 8, 0, 120)});
    Damage(paths[0], tavgen::Damage::WrongCodec);
    run.process->m_strQuarantineFolder = spelling.quarantine(run.Save());
    run.SelectDays({kDay});
    run.Run();

    EXPECT_TRUE(Exists(paths[0]));
    EXPECT_FALSE(Exists(paths[0].substr(0, paths[0].size() - 4) + ".1.tav"));
    EXPECT_FALSE(Exists(run.Save() + "/quarantine"));
    EXPECT_EQ(run.Tool()
                  .LogLinesWith("{3040}Recording file not quarantined, kept in place [path:" + paths[0])
                  .size(),
              1u);
  }
}

TEST(RunQuarantine, TakesTheFilesOfAnUnregisteredCameraToo) {
  RunHarness run;
  // Only camera 1 gets a section in the config, which makes camera 2 the unregistered one.
  run.Tool().AppendConfig("[CAMERA_00001]\r\nAddress=192.0.2.1\r\n");
  const auto paths = run.Write({Recording(1, 8, 0, 60), Recording(2, 8, 0, 120)});
  // Camera 1 has one file for its 60 seconds and camera 2 has two for its 120, so paths[0] must
  // stay and the rest must go.
  ASSERT_EQ(paths.size(), 3u);
  const std::string quarantine = run.Tool().Path() + "/quarantine";
  run.process->m_strQuarantineFolder = quarantine;
  run.process->m_bDeleteUnregistered = true;
  run.SelectDays({kDay});
  run.Run();

  EXPECT_TRUE(Exists(paths[0]));
  for (size_t i = 1; i < paths.size(); ++i) {
    EXPECT_FALSE(Exists(paths[i]));
    EXPECT_TRUE(Exists(quarantine + "/" + Relative(run, paths[i]))) << paths[i];
  }
  // These files are undamaged: with a quarantine folder set, removal for an unregistered camera
  // moves them as well.
  EXPECT_EQ(run.process->GetDaySummaries().at(0).quarantined, 2);
}

TEST(QuarantinePath, StaysInsideItsFolder) {
  // The paths as the system writes them (backslashes on Windows).
  const auto p = [](std::string path) {
    for (char& c : path)
      if (c == '/') c = platform::kPathSeparator;
    return path;
  };
  EXPECT_EQ(QuarantinePathOf(p("/s"), p("/q"), p("/s/tav_1/00001/08/00_1.tav")),
            p("/q/tav_1/00001/08/00_1.tav"));
  EXPECT_EQ(QuarantinePathOf(p("/s/"), p("/q"), p("/s/a.tav")), p("/q/a.tav"));
  EXPECT_EQ(QuarantinePathOf(p("/s"), p("/q"), p("/other/a.tav")), "");
  EXPECT_EQ(QuarantinePathOf(p("/s"), p("/q"), p("/s/../a.tav")), "");
  EXPECT_EQ(QuarantinePathOf(p("/s"), p("/q"), p("/sx/a.tav")), "");
}

// Fourteen one-minute files of camera 1, `unreadable` of them with a codec
// byte the tools do not know.
struct GuardCase {
  const char* name = "";
  int unreadable = 0;
  // The percentage comes first, then the smallest number of unreadable files for which the guard
  // acts.
  MassDeletionLimit limit;
  bool guarded = false;
};

TEST(RunMassDeletionGuard, KeepsACameraDayOfUnknownCodecFilesAndCleansAFewDamagedOnes) {
  // The guard needs both limits reached. 12 of 14 files is about 86 percent and at least 10, so it
  // acts; 9 of 14 is about 64 percent but below 10, so those files are deleted. A percentage of 0
  // turns it off even for 12 files.
  const GuardCase cases[] = {
      {"most files unreadable", 12, {50, 10}, true},
      {"a few damaged files", 2, {50, 10}, false},
      {"many but fewer than the minimum", 9, {50, 10}, false},
      {"the guard off", 12, {0, 10}, false},
  };
  for (const GuardCase& c : cases) {
    SCOPED_TRACE(c.name);
    RunHarness run;
    const auto paths = run.Write({Recording(1, 8, 0, 14 * 60)});
    ASSERT_EQ(paths.size(), 14u);
    for (int i = 0; i < c.unreadable; ++i) Damage(paths[static_cast<size_t>(i)], tavgen::Damage::WrongCodec);
    // The limit belongs to the process and has to be set before Run starts the worker.
    run.process->m_massDeletionLimit = c.limit;
    run.SelectDays({kDay});
    run.Run();

    int left = 0;
    for (const std::string& path : paths) left += Exists(path) ? 1 : 0;
    EXPECT_EQ(left, c.guarded ? 14 : 14 - c.unreadable);
    // Either way the readable files are indexed and every unreadable one is named.
    EXPECT_EQ(idxdb::testing::ReadCntTable(run.DbPath(kDay)).size(), static_cast<size_t>(14 - c.unreadable));
    // The guard changes what happens to the files, not the log: each unreadable file has its line
    // in both cases.
    EXPECT_EQ(run.Tool().LogLinesWith("{3003}Call: GetCNTInfo() Error").size(),
              static_cast<size_t>(c.unreadable));
    const auto guardLines = run.Tool().LogLinesWith("{3042}Too many unreadable files, none deleted");
    const DaySummary summary = run.process->GetDaySummaries().at(0);
    if (c.guarded) {
      ASSERT_EQ(guardLines.size(), 1u);
      EXPECT_NE(guardLines[0].find("[count:12][files:14][err:"), std::string::npos) << guardLines[0];
      // A guarded day counts as failed although its two readable files were indexed, so the kept
      // files don't pass unnoticed.
      EXPECT_FALSE(run.Item(0).bCompleted);
      EXPECT_EQ(run.Item(0).strText,
                FormatStatusText(BuiltInStatusText(kTextFailed), BuiltInStatusText(kTextReasonMassDeletion)));
      EXPECT_EQ(run.process->GetDayFailure(0).reason, BuiltInStatusText(kTextReasonMassDeletion));
      EXPECT_EQ(summary.outcome, DaySummaryOutcome::Guarded);
      EXPECT_EQ(summary.keptUnreadable, 12);
      EXPECT_EQ(summary.deleted, 0);
    } else {
      EXPECT_TRUE(guardLines.empty());
      EXPECT_TRUE(run.Item(0).bCompleted);
      EXPECT_EQ(summary.outcome, DaySummaryOutcome::Rebuilt);
      EXPECT_EQ(summary.deleted, c.unreadable);
    }
    // Files that turn out unreadable count as read too, so the number is the same with and without
    // the guard.
    EXPECT_EQ(summary.filesRead, 14);
  }
}

// Every recording file below `folder` by relative path, with its bytes.
std::map<std::string, std::string> RecordingFilesBelow(const std::string& folder) {
  std::map<std::string, std::string> files;
  std::error_code error;
  for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error))
    if (it->is_regular_file() && it->path().extension() == ".tav")
      files[it->path().lexically_relative(folder).generic_string()] = ReadAll(it->path().string());
  return files;
}

std::map<std::string, std::string> RecordingFiles(const RunHarness& run) {
  return RecordingFilesBelow(run.Save());
}

std::vector<std::string> Names(const std::map<std::string, std::string>& files) {
  std::vector<std::string> names;
  for (const auto& entry : files) names.push_back(entry.first);
  return names;
}

// The run's log lines without time stamp and thread, the tool folder named
// alike, sorted: a held file is logged when the guard settles it.
std::vector<std::string> SortedLogLines(const RunHarness& run) {
  std::vector<std::string> lines;
  for (std::string line : run.Tool().LogLines()) {
    size_t at = 0;
    for (int field = 0; field < 3 && at != std::string::npos; ++field) at = line.find(',', at + 1);
    line = at == std::string::npos ? line : line.substr(at + 1);
    const std::string& tool = run.Tool().Path();
    for (size_t p = line.find(tool); p != std::string::npos; p = line.find(tool))
      line.replace(p, tool.size(), "<tool>");
    lines.push_back(line);
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

// Both tables of a day database as text, in their order.
std::string RowsText(const std::string& db) {
  std::ostringstream text;
  for (const _struct_idx_info& r : idxdb::testing::ReadIdxTable(db))
    text << r.rec_id << ',' << r.cam_id << ',' << r.start_time << ',' << r.end_time << ',' << r.resolution
         << ',' << r.sound << ',' << r.rec_size << ',' << r.img_total << '\n';
  for (const _struct_cnt_info& r : idxdb::testing::ReadCntTable(db))
    text << r.rec_id << ',' << r.cam_id << ',' << r.hour << ',' << r.minute << ',' << r.start_time << ','
         << r.end_time << ',' << r.size << ',' << r.img << ',' << r.reserve01 << '\n';
  return text.str();
}

// Fourteen minutes of camera 1, four of them split into a base and an
// extended file: eighteen files, in the order WriteStore gives them.
tavgen::StoreRecording SplitRecording() {
  tavgen::StoreRecording r = Recording(1, 8, 0, 14 * 60);
  r.extended_minutes = {1, 4, 7, 10};
  return r;
}

// The unite checks an extended file and its base before the run reads the
// camera's files; what it finds unreadable counts in the share, and stays
// when the guard keeps the day, and so does a sound extended file whose unite
// waits on its unreadable base.
TEST(RunMassDeletionGuard, KeepsACameraDayOfUnknownCodecFilesWithItsSplitFilesWhole) {
  struct Case {
    const char* name;
    bool extendedFilesDamaged;
    bool basesRemoved;  // every minute split, and only the extended files left
    int held;
    int files;
  };
  const Case cases[] = {
      {"every file", true, false, 18, 18},
      {"the base files", false, false, 14, 18},
      {"extended files without their bases", true, true, 14, 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunHarness run;
    tavgen::StoreRecording recording = SplitRecording();
    if (c.basesRemoved) recording.extended_minutes = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    const auto paths = run.Write({recording});
    for (const std::string& path : paths) {
      const bool extended = path.find("_01.tav") != std::string::npos;
      if (c.basesRemoved && !extended) std::filesystem::remove(path);
      else if (c.extendedFilesDamaged || !extended) Damage(path, tavgen::Damage::WrongCodec);
    }
    const auto before = RecordingFiles(run);
    ASSERT_EQ(before.size(), static_cast<size_t>(c.files));
    run.process->m_massDeletionLimit = {50, 10};
    run.SelectDays({kDay});
    run.Run();

    EXPECT_EQ(Names(RecordingFiles(run)), Names(before));
    EXPECT_TRUE(RecordingFiles(run) == before);
    const auto guardLines = run.Tool().LogLinesWith("{3042}Too many unreadable files, none deleted");
    ASSERT_EQ(guardLines.size(), 1u);
    EXPECT_NE(guardLines[0].find("[count:" + std::to_string(c.held) + "][files:" + std::to_string(c.files) +
                                 "][err:"),
              std::string::npos)
        << guardLines[0];
    EXPECT_TRUE(run.Tool().LogLinesWith("{1015}").empty());
    EXPECT_FALSE(run.Item(0).bCompleted);
    EXPECT_EQ(run.process->GetDayFailure(0).reason, BuiltInStatusText(kTextReasonMassDeletion));
    const DaySummary summary = run.process->GetDaySummaries().at(0);
    EXPECT_EQ(summary.outcome, DaySummaryOutcome::Guarded);
    EXPECT_EQ(summary.keptUnreadable, c.held);
    EXPECT_EQ(summary.deleted, 0);
  }
}

// Below the share the guard changes nothing: the same files, rows and log
// lines as a run without it, with deletion and with a quarantine. Damaged are
// an extended file (it goes), a base whose extended file is sound (the
// extended file takes its place), both files of a minute, and a plain file.
TEST(RunMassDeletionGuard, CleansACameraDayWithAFewDamagedSplitFilesAsWithoutTheGuard) {
  struct Ends {
    std::map<std::string, std::string> files;
    std::map<std::string, std::string> quarantined;
    std::string rows;
    std::vector<std::string> log;
  };
  for (const bool quarantine : {false, true}) {
    SCOPED_TRACE(quarantine ? "quarantine" : "deletion");
    Ends ends[2];
    for (const bool guarded : {false, true}) {
      SCOPED_TRACE(guarded ? "guard on" : "guard off");
      RunHarness run;
      const auto paths = run.Write({SplitRecording()});
      ASSERT_EQ(paths.size(), 18u);
      // Minute 1 is paths 1 and 2, minute 4 paths 5 and 6, minute 7 paths 9 and 10.
      for (const size_t damaged : {2u, 5u, 9u, 10u, 16u}) Damage(paths[damaged], tavgen::Damage::WrongCodec);
      const std::string quarantineFolder = run.Tool().Path() + "/quarantine";
      if (quarantine) run.process->m_strQuarantineFolder = quarantineFolder;
      run.process->m_massDeletionLimit = {guarded ? 50 : 0, 10};
      run.SelectDays({kDay});
      run.Run();

      EXPECT_TRUE(run.Item(0).bCompleted);
      EXPECT_FALSE(Exists(paths[2]));
      EXPECT_TRUE(Exists(paths[5]));
      EXPECT_FALSE(Exists(paths[6]));
      EXPECT_FALSE(Exists(paths[9]));
      EXPECT_FALSE(Exists(paths[16]));
      EXPECT_EQ(run.Tool().LogLinesWith("{3003}Call: GetCNTInfo() Error").size(), 5u);
      EXPECT_TRUE(run.Tool().LogLinesWith("{3042}").empty());
      EXPECT_EQ(run.Tool().LogLinesWith("{1015}Call: UniteTavData()").size(), 2u);
      const DaySummary summary = run.process->GetDaySummaries().at(0);
      EXPECT_EQ(quarantine ? summary.quarantined : summary.deleted, 5);
      ends[guarded ? 1 : 0] = {RecordingFiles(run), RecordingFilesBelow(quarantineFolder),
                               RowsText(run.DbPath(kDay)), SortedLogLines(run)};
    }
    EXPECT_EQ(Names(ends[1].files), Names(ends[0].files));
    EXPECT_TRUE(ends[1].files == ends[0].files);
    EXPECT_EQ(Names(ends[1].quarantined), Names(ends[0].quarantined));
    EXPECT_TRUE(ends[1].quarantined == ends[0].quarantined);
    EXPECT_EQ(ends[0].quarantined.size(), quarantine ? 5u : 0u);
    EXPECT_EQ(ends[1].rows, ends[0].rows);
    EXPECT_EQ(ends[1].log, ends[0].log);
  }
}

TEST(RunSummaryLog, APassEndsWithOneSummaryLinePerDay) {
  RunHarness run;
  const auto paths = run.Write({Recording(1, 8, 0, 180), Recording(1, 8, 0, 60, testsupport::kNextDay)});
  // paths[1] is the second minute of the first day; the next day's only file stays intact.
  Damage(paths[1], tavgen::Damage::WrongCodec);
  run.process->m_bLogSummary = true;
  run.SelectDays({kDay, testsupport::kNextDay});
  run.Run();

  const auto lines = run.Tool().LogLinesWith("{1041}Summary");
  ASSERT_EQ(lines.size(), 2u);
  // The text stops at "[ms:" because the duration varies. Three files read less one deleted leave
  // two minute rows, which still count as one recording.
  EXPECT_NE(lines[0].find("[date:20240105][outcome:rebuilt][read:3][repaired:0][united:0][deleted:1]"
                          "[quarantined:0][kept_unreadable:0][recordings:1][minute_rows:2][ms:"),
            std::string::npos)
      << lines[0];
  EXPECT_NE(lines[1].find("[date:20240106][outcome:rebuilt][read:1]"), std::string::npos) << lines[1];
}

TEST(SafetySettingsFile, ReadsTheToolsOwnSettingsAndKeepsTheGuardOnForNonsense) {
  struct Case {
    const char* text;
    std::string quarantine;
    int percent;
    int minimum;
  };
  const Case cases[] = {
      {"", "", 50, 10},
      {"[SAFETY]\r\nQuarantineFolder=/q\r\nMassDeletionPercent=0\r\nMassDeletionMinimum=3\r\n", "/q", 0, 3},
      {"[SAFETY]\r\nMassDeletionPercent=150\r\nMassDeletionMinimum=-1\r\n", "", 50, 10},
      {"[SAFETY]\r\nMassDeletionPercent=abc\r\n", "", 50, 10},
  };
  testsupport::ToolFolder tool;
  const std::string path = JoinPath(tool.Path(), kSafetySettingsFile);
  EXPECT_EQ(SafetySettingsPath(), path);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::ofstream(FsPath(path), std::ios::binary | std::ios::trunc) << c.text;
    const SafetySettings settings = ReadSafetySettings(path);
    EXPECT_EQ(settings.quarantineFolder, c.quarantine);
    EXPECT_EQ(settings.massDeletion.percent, c.percent);
    EXPECT_EQ(settings.massDeletion.minimum, c.minimum);
  }
}

}  // namespace
