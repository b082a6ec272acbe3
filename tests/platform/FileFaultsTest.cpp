// The fault layer itself: counting, choosing the failed operation, disarming.
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/FileFaults.h"

namespace {

using platform::FaultPlan;
using platform::FileOp;
using platform::InjectFault;
using platform::ScopedFileFaults;

TEST(FileFaultsTest, DisarmedLayerNeitherFailsNorCounts) {
  // No ScopedFileFaults exists yet, so this call must not show up in the total of the one made
  // next.
  EXPECT_FALSE(InjectFault(FileOp::Write));
  ScopedFileFaults faults(FaultPlan{});
  EXPECT_EQ(faults.Total(), 0u);
}

// failAt counts from 1, and 0 fails nothing. With a kind set, only operations of that kind count
// towards it: {2, Write} passes the first write and the read and fails the third operation, the
// second write. Sticky also fails the later matching ones, so the third write fails but the last
// read does not.
TEST(FileFaultsTest, FailsOnlyTheChosenOperationAndCountsEveryKind) {
  struct Case {
    FaultPlan plan;
    std::vector<bool> expected;  // for write, read, write, write, read
  } cases[] = {
      {{0, std::nullopt, false}, {false, false, false, false, false}},
      {{2, std::nullopt, false}, {false, true, false, false, false}},
      {{2, FileOp::Write, false}, {false, false, true, false, false}},
      {{2, FileOp::Write, true}, {false, false, true, true, false}},
      {{4, std::nullopt, true}, {false, false, false, true, true}},
  };
  const FileOp ops[] = {FileOp::Write, FileOp::Read, FileOp::Write, FileOp::Write, FileOp::Read};
  for (const Case& c : cases) {
    ScopedFileFaults faults(c.plan);
    std::vector<bool> failed;
    for (FileOp op : ops) {
      errno = 0;
      failed.push_back(InjectFault(op));
      if (failed.back()) {
        EXPECT_EQ(errno, EIO);
      }
    }
    EXPECT_EQ(failed, c.expected) << "fail at " << c.plan.failAt;
    // Failed operations are counted too, so the counts are the same in every case.
    EXPECT_EQ(faults.Count(FileOp::Write), 3u);
    EXPECT_EQ(faults.Count(FileOp::Read), 2u);
    EXPECT_EQ(faults.Total(), 5u);
    EXPECT_EQ(faults.Fired(), c.plan.failAt != 0);
  }
  // The last plan ended with its scope, and nothing fails any more.
  EXPECT_FALSE(InjectFault(FileOp::Write));
}

TEST(FileFaultsTest, ReportsTheKindOfTheFirstFault) {
  // Open is the first operation and passes. Rename is the second and fails, and the sticky plan
  // then fails Delete as well: two faults, of which the first kind is kept.
  ScopedFileFaults faults({2, std::nullopt, true});
  InjectFault(FileOp::Open);
  InjectFault(FileOp::Rename);
  InjectFault(FileOp::Delete);
  ASSERT_TRUE(faults.FirstFaultKind().has_value());
  EXPECT_EQ(*faults.FirstFaultKind(), FileOp::Rename);
  EXPECT_EQ(faults.FaultsInjected(), 2u);
}

}  // namespace
