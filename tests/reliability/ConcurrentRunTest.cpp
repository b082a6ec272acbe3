// Two tavrecover runs started together on one store, from one tool folder
// or from two with locks of their own: one is refused before it changes
// anything, or they run one after the other. The store ends as after one
// uninterrupted run, and nothing is lost.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <iostream>

#include "tests/recovery/store/ToolFolderFixture.h"
#include "tests/reliability/ReliabilityFixture.h"

namespace {

using namespace testsupport;

// Even rounds share one tool folder and odd rounds use two, so 24 rounds try each arrangement 12
// times.
constexpr int kRounds = 24;
constexpr int kExitLocked = 3;

// Leaving out the first letter lets the search match both "Another" and "another".
bool Refused(const std::string& output) { return output.find("nother recovery run") != std::string::npos; }

TEST(ConcurrentRunTest, TwoRunsAtOnceEndAsOneRun) {
  testsupport::ToolFolder folder;
  StoreReference reference;
  ASSERT_EQ(BuildReference(folder.Path(), reference), "");

  int refused = 0, oneAfterTheOther = 0, equal = 0, lost = 0;
  for (int round = 0; round < kRounds; ++round) {
    const bool twoToolFolders = round % 2 == 1;
    testsupport::ToolFolder first, second;
    const std::string save = first.Path() + "/save";
    ASSERT_TRUE(CopyTree(reference.store, save));
    const std::string secondTool = twoToolFolders ? second.Path() : first.Path();
    ToolProcess::Setup ownLocks;
    // Only b gets this setup, so in odd rounds a does not use b's lock folder.
    if (twoToolFolders) {
      const std::string lockFolder = second.Path() + "/locks";
      ownLocks.inChild = [lockFolder] { ::setenv("TAV4_LOCK_DIR", lockFolder.c_str(), 1); };
    }
    const std::string outA = first.Path() + "/a.txt", outB = second.Path() + "/b.txt";
    // Both processes start before either is waited for; waiting for a first would rule out any
    // overlap.
    ToolProcess a(first.Path(), {save}, outA);
    ToolProcess b(secondTool, {save}, outB, ownLocks);
    const int codeA = a.Wait();
    const int codeB = b.Wait();
    const std::string what = "round " + std::to_string(round) + ": " + ReadText(outA) + ReadText(outB);

    // Two runs that refuse each other would leave the store unrepaired, so one must succeed.
    EXPECT_TRUE(codeA == 0 || codeB == 0) << what;
    for (const auto& [code, output] : {std::pair{codeA, ReadText(outA)}, std::pair{codeB, ReadText(outB)}}) {
      EXPECT_TRUE(code == 0 || (code == kExitLocked && Refused(output))) << what;
    }
    if (codeA == kExitLocked || codeB == kExitLocked) {
      ++refused;
    } else {
      ++oneAfterTheOther;
    }
    // Only with a tool folder of its own can b's settings and log show that the refused run wrote
    // nothing; in a shared folder a's entries would be there too.
    if (twoToolFolders && codeB == kExitLocked) {
      EXPECT_EQ(second.MainKey("RepairFolder"), "<absent>") << what;
      EXPECT_TRUE(second.LogLines().empty()) << what;
    }
    // This holds for both outcomes: a second run after the first must leave the finished store
    // unchanged.
    const bool same = AllDays(save) == reference.referenceDays;
    EXPECT_TRUE(same) << what;
    equal += same ? 1 : 0;
    // The reference files are passed too, because an uninterrupted run itself deletes some
    // recordings.
    const std::string missing =
        LostRecordings(reference.pristineFiles, reference.referenceFiles, RecordingFiles(save));
    EXPECT_EQ(missing, "") << what;
    // Counts rounds with a loss, not single recordings.
    lost += missing.empty() ? 0 : 1;
  }
  std::cout << "two runs at once: rounds " << kRounds << ", one refused " << refused
            << ", one after the other " << oneAfterTheOther << ", equal to one run " << equal << ", lost "
            << lost << "\n";
}

}  // namespace
