// What happens to the files a run gives up: the quarantine that keeps them,
// the guard that keeps a camera-day's files when most of them look
// unreadable, and the summary that counts what the run did.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <random>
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
  std::ofstream(blocked) << "x";
  run.process->m_strQuarantineFolder = blocked + "/q";
  run.SelectDays({kDay});
  run.Run();

  EXPECT_TRUE(Exists(paths[0]));
  EXPECT_EQ(
      run.Tool().LogLinesWith("{3040}Recording file not quarantined, kept in place [path:" + paths[0]).size(),
      1u);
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
  run.Tool().AppendConfig("[CAMERA_00001]\r\nAddress=192.0.2.1\r\n");
  const auto paths = run.Write({Recording(1, 8, 0, 60), Recording(2, 8, 0, 120)});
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
  MassDeletionLimit limit;
  bool guarded = false;
};

TEST(RunMassDeletionGuard, KeepsACameraDayOfUnknownCodecFilesAndCleansAFewDamagedOnes) {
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
    run.process->m_massDeletionLimit = c.limit;
    run.SelectDays({kDay});
    run.Run();

    int left = 0;
    for (const std::string& path : paths) left += Exists(path) ? 1 : 0;
    EXPECT_EQ(left, c.guarded ? 14 : 14 - c.unreadable);
    // Either way the readable files are indexed and every unreadable one is named.
    EXPECT_EQ(idxdb::testing::ReadCntTable(run.DbPath(kDay)).size(), static_cast<size_t>(14 - c.unreadable));
    EXPECT_EQ(run.Tool().LogLinesWith("{3003}Call: GetCNTInfo() Error").size(),
              static_cast<size_t>(c.unreadable));
    const auto guardLines = run.Tool().LogLinesWith("{3042}Too many unreadable files, none deleted");
    const DaySummary summary = run.process->GetDaySummaries().at(0);
    if (c.guarded) {
      ASSERT_EQ(guardLines.size(), 1u);
      EXPECT_NE(guardLines[0].find("[count:12][files:14][err:"), std::string::npos) << guardLines[0];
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
    EXPECT_EQ(summary.filesRead, 14);
  }
}

TEST(RunSummaryLog, APassEndsWithOneSummaryLinePerDay) {
  RunHarness run;
  const auto paths = run.Write({Recording(1, 8, 0, 180), Recording(1, 8, 0, 60, testsupport::kNextDay)});
  Damage(paths[1], tavgen::Damage::WrongCodec);
  run.process->m_bLogSummary = true;
  run.SelectDays({kDay, testsupport::kNextDay});
  run.Run();

  const auto lines = run.Tool().LogLinesWith("{1041}Summary");
  ASSERT_EQ(lines.size(), 2u);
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
