// Ending a day: the files left behind, also when a copy fails.
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "IndexDbTestSupport.h"
#include "recovery/indexdb/DbFileOps.h"
#include "recovery/indexdb/SqliteHandles.h"
#include "recovery/indexdb/testing/DayDatabaseFixture.h"

namespace testsupport {
namespace {

namespace fs = std::filesystem;
using idxdb::testing::MakeCntRow;
using idxdb::testing::MakeIdxRow;
using idxdb::testing::ReadCntTable;
using idxdb::testing::ReadIdxTable;
using idxdb::testing::WriteDayDatabase;

// Copies fail as on a full disk; everything else works.
class FullDiskFileOps : public idxdb::CDbFileOps {
 public:
  bool ReplaceWithCopy(const std::string&, const std::string&) override { return false; }
};

// A day initialised from a current database with one old recording, with
// one rebuilt minute row in its new database.
class DayFilesTest : public DayFolderTest {
 protected:
  void SetUp() override {
    DayFolderTest::SetUp();
    ASSERT_EQ(WriteDayDatabase(DbPath(), {MakeIdxRow("old", 1)}, {}), 0);
    ASSERT_EQ(manager.InitializeDataBase(kDay, folder.path()), 0);
    ASSERT_EQ(manager.InsertCNTArray({MakeCntRow("new", 1, 7, 0)}), 0);
    log.lines.clear();
  }
  bool HoldsOldDay(const std::string& path) const {
    std::vector<_struct_idx_info> rows = ReadIdxTable(path);
    return rows.size() == 1 && rows[0].rec_id == "old";
  }
  bool HoldsNewDay(const std::string& path) const {
    std::vector<_struct_cnt_info> rows = ReadCntTable(path);
    return rows.size() == 1 && rows[0].rec_id == "new";
  }
  const std::vector<std::string> kAllThree = {"20261216.db", "20261216_bak.db", "20261216_new.db"};
  const std::vector<std::string> kOnlyCurrent = {"20261216.db"};
};

TEST_F(DayFilesTest, FinalizeLeavesOnlyTheRebuiltDatabase) {
  EXPECT_EQ(manager.FinalizeDataBase(), 0);
  EXPECT_EQ(folder.Files(), kOnlyCurrent);
  EXPECT_TRUE(HoldsNewDay(DbPath()));
  EXPECT_TRUE(log.Has(kInf, "{1104}FinalizeDataBase() [date:20261216]"));
}

TEST_F(DayFilesTest, CancelKeepsTheUntouchedDatabaseByteForByte) {
  const std::optional<std::string> before = Bytes(DbPath());
  EXPECT_EQ(manager.CancelDataBase(), 0);
  EXPECT_EQ(folder.Files(), kOnlyCurrent);
  EXPECT_EQ(Bytes(DbPath()), before);
}

TEST_F(DayFilesTest, CancelRestoresTheBackupOverAChangedDatabaseEvenWhenItIsReadOnly) {
  std::ofstream(DbPath(), std::ios::trunc) << "overwritten by someone else";
  std::ofstream(DbPath() + "-journal") << "a journal of that file";
  fs::permissions(BakDbPath(), fs::perms::owner_read, fs::perm_options::replace);
  EXPECT_EQ(manager.CancelDataBase(), 0);
  EXPECT_EQ(folder.Files(), kOnlyCurrent);
  EXPECT_TRUE(HoldsOldDay(DbPath()));
  EXPECT_TRUE(log.Has(kInf, "{1103}CancelDataBase() [date:20261216]"));

  // A second cancel has no backup and must not lose the restored day.
  log.lines.clear();
  EXPECT_EQ(manager.CancelDataBase(), 0);
  EXPECT_EQ(folder.Files(), kOnlyCurrent);
  EXPECT_TRUE(HoldsOldDay(DbPath()));
  EXPECT_EQ(log.lines.size(), 1u);
}

// Another program put a database of its own under the day's name: same
// size, same header (as many commits), even the same modification time (a
// file system that keeps whole seconds, as MinGW's std::filesystem reads
// Windows times). It is another file all the same, so the backup goes back.
TEST_F(DayFilesTest, CancelRestoresTheBackupOverAnotherFileThatLooksLikeTheBackedUpOne) {
  const std::string foreign = folder / "foreign.db";
  ASSERT_EQ(WriteDayDatabase(foreign, {MakeIdxRow("odd", 1)}, {}), 0);
  ASSERT_EQ(fs::file_size(FsPath(foreign)), fs::file_size(FsPath(DbPath())));
  const fs::file_time_type modified = fs::last_write_time(FsPath(DbPath()));
  fs::rename(FsPath(foreign), FsPath(DbPath()));
  fs::last_write_time(FsPath(DbPath()), modified);

  EXPECT_EQ(manager.CancelDataBase(), 0);
  EXPECT_EQ(folder.Files(), kOnlyCurrent);
  EXPECT_TRUE(HoldsOldDay(DbPath()));
}

TEST_F(DayFilesTest, DeleteAllRemovesEveryFileAndThenOnlyLogs) {
  EXPECT_EQ(manager.DeleteDataBaseAll(), 0);
  EXPECT_TRUE(folder.Files().empty());
  EXPECT_EQ(manager.DeleteDataBaseAll(), 0);
  EXPECT_EQ(log.Count("{1102}DeleteDataBaseAll() [date:20261216]"), 2);
  // The run finalises after the merge deleted everything: still no file.
  EXPECT_EQ(manager.FinalizeDataBase(), 0);
  EXPECT_TRUE(folder.Files().empty());
}

TEST_F(DayFilesTest, DayWithoutEarlierDatabaseEndsWithoutOneWhenCancelled) {
  TempFolder fresh;
  ObservedManager first;
  ASSERT_EQ(first.InitializeDataBase(kDay, fresh.path()), 0);
  EXPECT_EQ(first.CancelDataBase(), 0);
  EXPECT_TRUE(fresh.Files().empty());
}

TEST_F(DayFilesTest, FailedCopyKeepsEveryFileSoTheDayCanBeRestored) {
  FullDiskFileOps fullDisk;
  manager.SetFileOpsForTesting(&fullDisk);

  EXPECT_EQ(manager.FinalizeDataBase(), -1);
  EXPECT_EQ(folder.Files(), kAllThree);
  EXPECT_TRUE(HoldsOldDay(DbPath()));
  EXPECT_TRUE(log.Has(kErr, "{3121}FinalizeDataBase() [step:copy][path:" + DbPath() + "][date:20261216]"));

  // With the current database gone meanwhile, cancelling has to copy the
  // backup, and that fails as well.
  fs::remove(DbPath());
  EXPECT_EQ(manager.CancelDataBase(), -1);
  EXPECT_TRUE(log.Has(kErr, "{3121}CancelDataBase() [step:copy][path:" + DbPath() + "][date:20261216]"));
  EXPECT_EQ(folder.Files(), (std::vector<std::string>{"20261216_bak.db", "20261216_new.db"}));
  EXPECT_TRUE(HoldsOldDay(BakDbPath()));

  // Once the disk has room again the next cancel restores the day.
  manager.SetFileOpsForTesting(nullptr);
  EXPECT_EQ(manager.CancelDataBase(), 0);
  EXPECT_EQ(folder.Files(), kOnlyCurrent);
  EXPECT_TRUE(HoldsOldDay(DbPath()));
}

#ifdef _WIN32
// On Windows a file that another program holds open (SQLite shares neither
// deletion nor renaming) cannot be replaced: the step fails, says so, and
// keeps every file; once the file is let go the same step finishes the day.
TEST_F(DayFilesTest, DatabaseHeldOpenByAReaderIsNeitherReplacedNorLost) {
  for (const bool finalize : {true, false}) {
    SCOPED_TRACE(finalize ? "finalize" : "cancel");
    if (!finalize) {
      // A changed current database, so that the cancel has to put the backup back.
      ASSERT_EQ(WriteDayDatabase(DbPath(), {MakeIdxRow("changed", 1)}, {}), 0);
      log.lines.clear();
    }
    const std::string held = DbPath();
    const std::optional<std::string> before = Bytes(held);
    {
      idxdb::SqliteConnection reader;
      ASSERT_EQ(reader.OpenReadOnly(held), 0);
      EXPECT_EQ(finalize ? manager.FinalizeDataBase() : manager.CancelDataBase(), -1);
      EXPECT_EQ(folder.Files(), kAllThree);
      EXPECT_EQ(Bytes(held), before);
      EXPECT_TRUE(log.Has(kErr, std::string("{3121}") + (finalize ? "FinalizeDataBase" : "CancelDataBase") +
                                    "() [step:copy][path:" + DbPath() + "][date:20261216]"));
    }
    if (!finalize) {
      EXPECT_EQ(manager.CancelDataBase(), 0);
      EXPECT_EQ(folder.Files(), kOnlyCurrent);
      EXPECT_TRUE(HoldsOldDay(DbPath()));
      continue;
    }
    EXPECT_EQ(manager.FinalizeDataBase(), 0);
    EXPECT_EQ(folder.Files(), kOnlyCurrent);
    EXPECT_TRUE(HoldsNewDay(DbPath()));
    // The next day's files for the cancel.
    ASSERT_EQ(WriteDayDatabase(DbPath(), {MakeIdxRow("old", 1)}, {}), 0);
    ASSERT_EQ(manager.InitializeDataBase(kDay, folder.path()), 0);
    ASSERT_EQ(manager.InsertCNTArray({MakeCntRow("new", 1, 7, 0)}), 0);
  }
}
#endif

TEST(DbFileOpsTest, ReplaceWithCopyLeavesTheTargetAloneWhenItFails) {
  TempFolder folder;
  const std::string target = folder.path() + "/d.db";
  ASSERT_EQ(WriteDayDatabase(target, {MakeIdxRow("kept", 1)}, {}), 0);
  idxdb::CDbFileOps ops;

  EXPECT_FALSE(ops.ReplaceWithCopy(folder.path() + "/missing.db", target));
  EXPECT_FALSE(ops.ReplaceWithCopy(folder.path(), target));     // a folder is no database file
  EXPECT_EQ(folder.Files(), std::vector<std::string>{"d.db"});  // no temporary file left
  EXPECT_EQ(ReadIdxTable(target).size(), 1u);
}

}  // namespace
}  // namespace testsupport
