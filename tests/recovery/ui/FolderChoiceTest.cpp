#include "recovery/ui/FolderChoice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "recovery/common/RecoverLog.h"
#include "tests/support/FaultLoop.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

using testsupport::TempFolder;

TEST(FolderChoice, TrailingSeparatorKeptOnlyAfterALeadByte) {
  // In double-byte mode a final 0x5C may be the second half of a character, and cutting it would
  // leave a lone lead byte. 0x95 and 0xE0 are lead bytes, so those paths stay whole; with
  // doubleByte false the separator after 0x95 goes.
  struct Case {
    std::string in;
    bool doubleByte;
    std::string out;
  } cases[] = {
      {"D:\\rec\\", true, "D:\\rec"},
      {"D:\\", true, "D:"},
      {"D:\\\x95\\", true, "D:\\\x95\\"},  // 0x95 0x5C is one double-byte character
      {"D:\\\xE0\\", true, "D:\\\xE0\\"},
      {"D:\\\xA0\\", true, "D:\\\xA0"},  // 0xA0 is a single-byte character
      {"D:\\\x95\\", false, "D:\\\x95"},
      {"D:\\rec", true, "D:\\rec"},
      {"", true, ""},
  };
  for (const Case& c : cases) {
    std::string path = c.in;
    StripTrailingSeparator(path, '\\', c.doubleByte);
    EXPECT_EQ(path, c.out) << c.in;
  }
}

TEST(FolderChoice, ValidateFolderNormalisesExistingPaths) {
  TempFolder temp;
  std::string path = temp.path() + "/";
  EXPECT_TRUE(ValidateFolder(path));
  EXPECT_EQ(path, temp.path());

  // Stripping must not turn the root into an empty path.
  std::string root = "/";
  EXPECT_TRUE(ValidateFolder(root));
  EXPECT_EQ(root, "/");

  // A refused path comes back unchanged, its trailing separator included.
  std::string missing = (temp / "missing/");
  EXPECT_FALSE(ValidateFolder(missing));
  EXPECT_EQ(missing, (temp / "missing/"));
}

TEST(FolderChoice, ChosenFolderChecksInOrder) {
  TempFolder temp;
  std::string longFolder = temp.path();
  while (longFolder.size() <= kMaxFolderBytes) longFolder += "/abcdefghij";
  fs::create_directories(longFolder);
  // This cut has kMaxFolderBytes bytes, or one less if it fell just after a separator. The case
  // exact + "/" then shows that the length is measured without the trailing separator, which would
  // put a full-length path one byte over.
  std::string exact = longFolder.substr(0, kMaxFolderBytes);
  while (exact.back() == '/') exact.pop_back();
  fs::create_directories(exact);

  // On Linux the // path still leads to the existing temp folder, so kMsgNetworkFolder comes from
  // the spelling alone.
  struct Case {
    std::string path;
    int message;
  } cases[] = {
      {"", kMsgBadFolder},
      {(temp / "nowhere"), kMsgBadFolder},
      {"//" + temp.path().substr(1), kMsgNetworkFolder},
      {longFolder, kMsgFolderTooLong},
      {exact + "/", 0},
      {temp.path() + "/", 0},
  };
  for (const Case& c : cases) {
    std::string path = c.path;
    EXPECT_EQ(CheckChosenFolder(path), c.message) << c.path;
  }
  std::string accepted = temp.path() + "/";
  ASSERT_EQ(CheckChosenFolder(accepted), 0);
  EXPECT_EQ(accepted, temp.path());
}

TEST(FolderChoice, MessageInserts) {
  const std::vector<std::string> inserts = {"128", "64", "/a/b"};
  EXPECT_EQ(FormatMessageInserts("max %1 (%2) bytes: %3", inserts), "max 128 (64) bytes: /a/b");
  // %3!s! is insert 3 with its format note dropped, %% a percent sign and %n a newline; %4 and %9
  // have no insert and vanish, while %s and %d stay as text.
  EXPECT_EQ(FormatMessageInserts("%3!s! 100%% %n%4%9 %s %d", inserts), "/a/b 100% \n %s %d");
  EXPECT_EQ(FormatMessageInserts("end %", inserts), "end %");
}

TEST(FolderChoice, CollectsLowerCaseDatabasesDepthFirst) {
  TempFolder temp;
  testsupport::WriteFile(temp / ("a/tav_20240101/20240101.db"), "x");
  testsupport::WriteFile(temp / ("a/tav_20240101/20240101.DB"), "x");
  testsupport::WriteFile(temp / ("a/tav_20240101/20240101.db.bak"), "x");
  testsupport::WriteFile(temp / ("b.db"), "x");
  testsupport::WriteFile(temp / ("c/x.txt"), "x");
  std::vector<std::string> list;
  CollectDatabaseFiles(temp.path(), list);
  std::sort(list.begin(), list.end());
  EXPECT_EQ(list, (std::vector<std::string>{(temp / "a/tav_20240101/20240101.db"), (temp / "b.db")}));

  list.clear();
  CollectDatabaseFiles((temp / "none"), list);
  EXPECT_TRUE(list.empty());
}

TEST(FolderChoice, RecordingFolderOfDatabase) {
  EXPECT_EQ(RecordingFolderOfDatabase("/tool/index", "/tool/index/srv/rec/tav_20240101/20240101.db"),
            "/srv/rec/tav_20240101/");
  // A path outside the index tree yields an empty string, while a database directly at its root
  // yields /.
  EXPECT_EQ(RecordingFolderOfDatabase("/tool/index", "/other/x.db"), "");
  EXPECT_EQ(RecordingFolderOfDatabase("/tool/index", "/tool/index/x.db"), "/");
}

TEST(FolderChoice, OrphanDatabasesGoOnlyWhenTheirFolderCouldExist) {
  TempFolder temp;
  const std::string index = (temp / "tool/index");
  const std::string store = (temp / "rec").substr(1);                // the tree repeats it without the root
  testsupport::WriteFile(temp / ("rec/tav_20240101/00001/x"), "x");  // this day still has its recordings
  testsupport::WriteFile(temp / ("tool/index/" + store + "/tav_20240101/20240101.db"), "x");
  testsupport::WriteFile(temp / ("tool/index/" + store + "/tav_20240102/20240102.db"),
                         "x");  // day folder gone
  testsupport::WriteFile(temp / ("tool/index/" + store + "/tav_20240103/20240103.db"), "x");
  testsupport::WriteFile(temp / ("tool/index/" + store + "/tav_20240103/20240103.db-backup"), "x");
  testsupport::WriteFile(temp / ("tool/index/" + (temp / "gone").substr(1) + "/tav_20240104/20240104.db"),
                         "x");  // no parent

  CRecoverLog log;
  // A database goes when its day folder is missing but could be created, as for 20240102 and
  // 20240103. 20240101 still has its folder, and 20240104 lacks even the parent folder, which
  // leaves open whether the day is gone.
  DeleteOrphanDatabases(index, log);

  const std::string kept = index + "/" + store;
  EXPECT_TRUE(fs::exists(kept + "/tav_20240101/20240101.db"));
  EXPECT_FALSE(fs::exists(kept + "/tav_20240102"));
  EXPECT_FALSE(fs::exists(kept + "/tav_20240103/20240103.db"));
  EXPECT_TRUE(fs::exists(kept + "/tav_20240103/20240103.db-backup"));  // its folder stays as well
  EXPECT_TRUE(fs::exists(index + "/" + (temp / "gone").substr(1) + "/tav_20240104/20240104.db"));
  EXPECT_FALSE(fs::exists((temp / "rec/tav_20240102")));  // the probe folder was removed
  EXPECT_FALSE(fs::exists((temp / "gone")));
}

TEST(FolderChoice, OrphanDatabaseStaysWhenItsFolderNameIsTakenByABrokenLink) {
  TempFolder temp;
  const std::string index = (temp / "tool/index");
  const std::string store = (temp / "rec").substr(1);
  testsupport::WriteFile(temp / ("tool/index/" + store + "/tav_20240102/20240102.db"), "x");
  fs::create_directories(temp / "rec");
  // The day folder's name leads nowhere: whether the day is gone is unknown.
  fs::create_symlink(temp / "elsewhere", temp / "rec/tav_20240102");
  // A linked folder in the index tree is not searched.
  testsupport::WriteFile(temp / "linked/tav_20240103/20240103.db", "x");
  // Following this link would reach a database whose day folder is missing but could be made under
  // rec/linked, so it would be deleted; its survival shows that the link was not followed.
  fs::create_symlink(temp / "linked", index + "/" + store + "/linked");
  fs::create_directories(temp / "rec/linked");  // its folder could be made

  CRecoverLog log;
  DeleteOrphanDatabases(index, log);

  EXPECT_TRUE(fs::exists(index + "/" + store + "/tav_20240102/20240102.db"));
  // is_symlink looks at the link itself; fs::exists follows it and would report false here.
  EXPECT_TRUE(fs::is_symlink(temp / "rec/tav_20240102"));
  EXPECT_TRUE(fs::exists(temp / "linked/tav_20240103/20240103.db"));
}

// A database that cannot be deleted stays, and the log says so beside the
// line it always wrote before the delete.
TEST(FolderChoice, AnOrphanDatabaseThatCannotBeDeletedIsLogged) {
  TempFolder temp;
  const std::string index = (temp / "tool/index");
  const std::string store = (temp / "rec").substr(1);
  const std::string database = index + "/" + store + "/tav_20240102/20240102.db";
  fs::create_directories(temp / "rec");
  std::vector<std::string> messages;
  CRecoverLog log;
  log.m_fnMessageObserver = [&](const std::string& message) { messages.push_back(message); };
  const auto lines = [&](const std::string& text) {
    return std::count_if(messages.begin(), messages.end(),
                         [&](const std::string& m) { return m.find(text) != std::string::npos; });
  };
  const testsupport::FaultLoopSummary summary = testsupport::FailEachOperation(
      [&] {
        testsupport::WriteFile(database, "x");
        messages.clear();
      },
      [&] { DeleteOrphanDatabases(index, log); },
      [&](const testsupport::FaultShot&) {
        EXPECT_EQ(lines("{0000}delete db [" + database + "] because no save folder"), 1);
        EXPECT_EQ(lines("{3041}delete db failed, the database stays [" + database + "]"),
                  fs::exists(database) ? 1 : 0);
      });
  EXPECT_EQ(summary.faults[static_cast<size_t>(platform::FileOp::Delete)], 1u);
  EXPECT_FALSE(fs::exists(database));
}

}  // namespace
