// Temporary files a kill leaves beside recordings and day databases are
// removed by exact name; nothing else in those folders is touched.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/PathSeparator.h"
#include "recovery/common/RecoverLog.h"
#include "recovery/store/CameraScan.h"
#include "recovery/store/LeftoverCopies.h"
#include "recovery/store/StorePaths.h"
#include "tests/recovery/store/ToolFolderFixture.h"

namespace {

// The system's separator, as the paths in the log lines have it.
const std::string kSep(1, platform::kPathSeparator);

constexpr int kDay = 20240105;

// The stream is a temporary, so the file is closed and on disk by the end of the statement. The
// folder must already exist: a failed open is not reported here and would show only as a missing
// name later.
void Touch(const std::string& path) { std::ofstream(path) << "x"; }

// Lists the direct entries only, subfolders included. Directory iteration has no fixed order, so
// the names are sorted, and callers sort their expected names as well before comparing.
std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Removes one file each of our own form (kept: every other name) in a day
// database folder, an hour folder and the tool's configuration folder, and
// logs each removal.
TEST(LeftoverCopies, DayDatabaseFolderLosesOnlyCopiesOfItsOwnFiles) {
  testsupport::ToolFolder tool;
  const std::string folder = tool.Path() + kSep + "day";
  std::filesystem::create_directories(folder);
  // Near misses, each off in some detail from the two names removed below: another day, no leading
  // dot, no rb4tmp mark, or five characters at the end (Ab12C) where the removed ones have six
  // (Ab12Cd).
  const std::vector<std::string> kept = {"20240105.db",
                                         "20240105_bak.db",
                                         "20240105_new.db",
                                         ".20240104.db.rb4tmp-Ab12Cd",
                                         ".20240105_new.db.rb4tmp-Ab12Cd",
                                         "20240105.db-journal",
                                         ".20240105.db.rb4tmp-Ab12C",
                                         "20240105.db.backup",
                                         ".20240105.db.Ab12Cd",
                                         "notes.txt"};
  for (const std::string& name : kept) Touch(folder + kSep + name);
  Touch(folder + kSep + ".20240105.db.rb4tmp-Ab12Cd");
  Touch(folder + kSep + ".20240105_bak.db.rb4tmp-x9Y8z7");
  // The name has the full form, six closing letters included. Only being a folder sets it apart,
  // so it must stay and is added to the expected names.
  std::filesystem::create_directories(folder + kSep + ".20240105.db.rb4tmp-Folder");

  CRecoverLog log;
  EXPECT_EQ(RemoveLeftoverDatabaseCopies(folder, kDay, log), 2);
  std::vector<std::string> expected = kept;
  expected.push_back(".20240105.db.rb4tmp-Folder");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(NamesIn(folder), expected);
  // A folder that does not exist counts as nothing removed.
  EXPECT_EQ(RemoveLeftoverDatabaseCopies(tool.Path() + kSep + "missing", kDay, log), 0);
  // The searched text stops after the date, so it matches the lines of both the .db and the
  // _bak.db copy.
  EXPECT_EQ(
      tool.LogLinesWith("{1032}Leftover temporary file removed [path:" + folder + kSep + ".20240105").size(),
      2u);
}

// The removal is a side effect of listing a camera's recordings, so the test calls GetRecordedList
// and then looks at the folder.
TEST(LeftoverCopies, HourScanRemovesTheHiddenResultOfAKilledUniteOrRepair) {
  testsupport::ToolFolder tool;
  const std::string save = tool.Path() + kSep + "save";
  const std::string hour = MakeStorePath(save, kDay, 1, 7, -1, "");
  std::filesystem::create_directories(hour);
  // Only the first name is a recording. Among the others are a minute that is no number (.ab_), an
  // empty id (.16_.tav) and a full suffix without the leading dot.
  const std::vector<std::string> kept = {"05_1234.tav",
                                         "05_1234.tav.backup",
                                         ".05_1234.tav.backup",
                                         ".05_1234.tav.Ab12Cd",
                                         ".05_1234.tav.rb4tmp-Ab12C",
                                         ".notes.txt.rb4tmp-Ab12Cd",
                                         ".ab_1234.tav.rb4tmp-Ab12Cd",
                                         ".16_.tav.rb4tmp-Ab12Cd",
                                         "06_1234.tav.rb4tmp-Ab12Cd"};
  for (const std::string& name : kept) Touch(hour + kSep + name);
  Touch(hour + kSep + ".05_1234.tav.rb4tmp-Ab12Cd");
  // No 06_99_01.tav lies beside it: a leftover goes even when the file it was meant for is absent.
  Touch(hour + kSep + ".06_99_01.tav.rb4tmp-Zz09aB");

  CRecoverLog log;
  std::vector<_struct_cnt_info> rows;
  ASSERT_EQ(GetRecordedList(save, kDay, 1, rows, log), 0);
  // The same listing gives the hour's one recording, no copy or hidden name.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].minute, 5);
  EXPECT_EQ(rows[0].hour, 7);
  std::vector<std::string> expected = kept;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(NamesIn(hour), expected);
  EXPECT_EQ(tool.LogLinesWith("{1032}Leftover temporary file removed").size(), 2u);
  // The closing bracket pins the whole path, so the line must name exactly this file.
  EXPECT_EQ(tool.LogLinesWith("{1032}Leftover temporary file removed [path:" + hour + kSep +
                              ".05_1234.tav.rb4tmp-Ab12Cd]")
                .size(),
            1u);
}

TEST(LeftoverCopies, ConfigurationFolderLosesOnlyTheConfigurationWritesLeftovers) {
  testsupport::ToolFolder tool;
  const std::string etc = tool.Path() + kSep + "etc";
  const std::vector<std::string> kept = {"config4.ini", "config4.ini.tmpAb12Cd", "config4.ini.tmpbackup",
                                         ".config4.ini.backup", ".other.ini.rb4tmp-Ab12Cd"};
  // The configuration file comes with the tool folder, and Touch would overwrite its content with
  // a single x.
  for (const std::string& name : kept)
    if (name != "config4.ini") Touch(etc + kSep + name);
  Touch(etc + kSep + ".config4.ini.rb4tmp-Ab12Cd");
  CRecoverLog log;
  // Takes the path of the configuration file, not its folder; the leftover of .other.ini in the
  // same folder therefore stays.
  EXPECT_EQ(RemoveLeftoverConfigCopies(tool.ConfigPath(), log), 1);
  std::vector<std::string> expected = kept;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(NamesIn(etc), expected);
  EXPECT_EQ(tool.LogLinesWith("{1032}Leftover temporary file removed [path:" + etc + kSep +
                              ".config4.ini.rb4tmp-Ab12Cd]")
                .size(),
            1u);
}

}  // namespace
