// Ending a day while file operations fail: after every fault the day's
// database is the old or the rebuilt one, never missing or empty, and
// running the same step again finishes the job.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "IndexDbTestSupport.h"
#include "recovery/indexdb/testing/DayDatabaseFixture.h"
#include "tests/support/FaultLoop.h"

namespace testsupport {
namespace {

namespace fs = std::filesystem;
using idxdb::testing::MakeCntRow;
using idxdb::testing::MakeIdxRow;
using idxdb::testing::WriteDayDatabase;
using testsupport::FailEachOperation;
using testsupport::FaultLoopOptions;
using testsupport::FaultShot;

enum class Ending { Finalize, Cancel };

class SwapFaultTest : public ::testing::TestWithParam<std::tuple<Ending, bool>> {
 protected:
  // A fresh day: an old database, its backup and a rebuilt new database.
  // A cancel has something to restore only when the current database
  // changed since its backup, which here someone else did.
  void PrepareDay(Ending ending) {
    m_folder.emplace();
    m_manager.emplace();
    const std::string db = m_folder->path() + "/20261216.db";
    ASSERT_EQ(WriteDayDatabase(db, {MakeIdxRow("old", 1)}, {MakeCntRow("old", 1, 6, 0)}), 0);
    ASSERT_EQ(m_manager->InitializeDataBase(20261216, m_folder->path()), 0);
    ASSERT_EQ(m_manager->InsertCNTArray({MakeCntRow("new", 1, 7, 0)}), 0);
    m_old = *Bytes(db);
    m_bak = *Bytes(BakPath());
    m_new = *Bytes(NewPath());
    if (ending == Ending::Cancel) {
      ASSERT_EQ(WriteDayDatabase(db, {MakeIdxRow("changed", 1)}, {}), 0);
      m_changed = *Bytes(db);
    }
  }
  // The old day: the current database as it was, or as its backup restored it.
  bool IsOld(const std::optional<std::string>& bytes) const { return bytes == m_old || bytes == m_bak; }
  void End(Ending ending) {
    if (ending == Ending::Finalize) {
      m_manager->FinalizeDataBase();
    } else {
      m_manager->CancelDataBase();
    }
  }
  std::string DbPath() const { return m_folder->path() + "/20261216.db"; }
  std::string NewPath() const { return m_folder->path() + "/20261216_new.db"; }
  std::string BakPath() const { return m_folder->path() + "/20261216_bak.db"; }

  std::optional<TempFolder> m_folder;
  std::optional<CRcvDataBaseManager> m_manager;
  std::string m_old;
  std::string m_bak;  // the backup, which SQLite wrote: the same content, other bytes
  std::string m_new;
  std::string m_changed;  // the current database as someone else left it
};

TEST_P(SwapFaultTest, DayKeepsTheOldOrTheNewDatabase) {
  // Not a structured binding: the lambdas below use both, and clang before
  // 16 (clang-tidy 14 included) cannot capture one.
  const Ending ending = std::get<0>(GetParam());
  const bool sticky = std::get<1>(GetParam());
  const std::vector<std::string> allThree = {"20261216.db", "20261216_bak.db", "20261216_new.db"};
  int leftBackups = 0;
  const bool finalize = ending == Ending::Finalize;
  const auto isFinished = [&](const std::optional<std::string>& bytes) {
    return finalize ? bytes == m_new : IsOld(bytes);
  };

  const auto summary = FailEachOperation(
      [&] { PrepareDay(ending); }, [&] { End(ending); },
      [&](const FaultShot& shot) {
        const std::optional<std::string> db = Bytes(DbPath());
        ASSERT_TRUE(db.has_value());
        ASSERT_FALSE(db->empty());
        EXPECT_TRUE(IsOld(db) || *db == m_new || (!finalize && *db == m_changed));
        // Whatever was not yet installed can still be: the file it comes from stays.
        if (!isFinished(db)) {
          EXPECT_EQ(Bytes(finalize ? NewPath() : BakPath()), finalize ? m_new : m_bak);
        }
        // The backup goes only once the day holds what the step installs.
        if (!fs::exists(BakPath())) {
          EXPECT_TRUE(isFinished(db));
        }
        if (!shot.sticky) {
          const std::vector<std::string> files = m_folder->Files();
          EXPECT_TRUE(std::includes(allThree.begin(), allThree.end(), files.begin(), files.end()))
              << "a temporary file was left";
        }
        // Running the step again without faults finishes it. A backup whose
        // deletion failed after the new database was installed and removed
        // stays behind (the next rebuild of the day replaces it).
        End(ending);
        EXPECT_TRUE(isFinished(Bytes(DbPath())));
        EXPECT_FALSE(fs::exists(NewPath()));
        if (fs::exists(BakPath())) {
          EXPECT_EQ(Bytes(BakPath()), m_bak);
          ++leftBackups;
        }
        if (!shot.sticky) {
          EXPECT_LE(m_folder->Files().size(), 2u);
        }
      },
      FaultLoopOptions{sticky});
  testsupport::PrintSummary(std::string(ending == Ending::Finalize ? "FinalizeDataBase" : "CancelDataBase") +
                                (sticky ? ", sticky" : ""),
                            summary);
  std::cout << "[faults] backups left after a repeated step: " << leftBackups << '\n';
}

INSTANTIATE_TEST_SUITE_P(Endings, SwapFaultTest,
                         ::testing::Combine(::testing::Values(Ending::Finalize, Ending::Cancel),
                                            ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param) == Ending::Finalize ? "Finalize"
                                                                                          : "Cancel") +
                                  (std::get<1>(info.param) ? "Sticky" : "Once");
                         });

}  // namespace
}  // namespace testsupport
