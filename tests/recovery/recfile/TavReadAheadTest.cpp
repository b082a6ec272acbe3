// The header regions read ahead by a pool of threads: taken in the scan's
// order, never handed out for a file that changed since or after an
// invalidation, and read outside the fault layer's counts.
#include "recovery/recfile/TavReadAhead.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/FileFaults.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::TempFolder;
using testsupport::WriteFile;

// Files "0" .. "n-1", each its own bytes.
std::vector<std::string> WriteFiles(const TempFolder& folder, int count) {
  std::vector<std::string> paths;
  for (int i = 0; i < count; ++i) {
    paths.push_back(folder / std::to_string(i));
    WriteFile(paths.back(), "file " + std::to_string(i) + std::string(100, 'x'));
  }
  return paths;
}

std::string FirstBytes(const CTavHeaderRegion& region) {
  std::string text(6, '\0');
  return region.ReadExactly(0, text.data(), text.size()) ? text : "";
}

// Long enough for the pool to have read every file of a small list.
void LetReadersRun() { std::this_thread::sleep_for(std::chrono::milliseconds(100)); }

TEST(TavReadAheadTest, GivesRegionsInTheScansOrderAndOnlyForTheNextFiles) {
  TempFolder folder("readahead");
  const std::vector<std::string> paths = WriteFiles(folder, 8);
  CTavReadAhead readAhead(paths, {}, 2, 3);
  CTavHeaderRegion region;
  ASSERT_TRUE(readAhead.Take(paths[0], region));
  EXPECT_EQ(FirstBytes(region), "file 0");
  EXPECT_EQ(region.Length(), 106);
  // Not among the next files (beyond the window, or not listed).
  EXPECT_FALSE(readAhead.Take(paths[6], region));
  EXPECT_FALSE(readAhead.Take(folder / "other", region));
  // A file skipped drops those before it.
  ASSERT_TRUE(readAhead.Take(paths[2], region));
  EXPECT_EQ(FirstBytes(region), "file 2");
  EXPECT_FALSE(readAhead.Take(paths[1], region));
  for (int i = 3; i < 8; ++i) {
    ASSERT_TRUE(readAhead.Take(paths[i], region)) << i;
    EXPECT_EQ(FirstBytes(region), "file " + std::to_string(i));
  }
  EXPECT_FALSE(readAhead.Take(paths[7], region));
}

TEST(TavReadAheadTest, AFileChangedOrGoneSinceItsReadIsLeftToTheScan) {
  TempFolder folder("readahead");
  const std::vector<std::string> paths = WriteFiles(folder, 4);
  CTavReadAhead readAhead(paths);
  LetReadersRun();
  WriteFile(paths[1], "grown" + std::string(200, 'y'));
  std::filesystem::remove(paths[2]);
  // Replaced by another file of the same length and modification time.
  std::filesystem::copy_file(paths[0], folder / "copy");
  std::filesystem::last_write_time(folder / "copy", std::filesystem::last_write_time(paths[3]));
  std::filesystem::rename(folder / "copy", paths[3]);
  CTavHeaderRegion region;
  EXPECT_TRUE(readAhead.Take(paths[0], region));
  EXPECT_FALSE(readAhead.Take(paths[1], region));
  EXPECT_FALSE(readAhead.Take(paths[2], region));
  EXPECT_FALSE(readAhead.Take(paths[3], region));
}

TEST(TavReadAheadTest, AnInvalidationReadsTheRestAnew) {
  TempFolder folder("readahead");
  const std::vector<std::string> paths = WriteFiles(folder, 3);
  CTavReadAhead readAhead(paths);
  CTavHeaderRegion region;
  ASSERT_TRUE(readAhead.Take(paths[0], region));
  LetReadersRun();
  // Rewritten in place with its length and modification time kept, as only
  // the one who changed it can tell.
  const auto modified = std::filesystem::last_write_time(paths[1]);
  WriteFile(paths[1], "FILE 1" + std::string(100, 'x'));
  std::filesystem::last_write_time(paths[1], modified);
  readAhead.Invalidate();
  ASSERT_TRUE(readAhead.Take(paths[1], region));
  EXPECT_EQ(FirstBytes(region), "FILE 1");
  ASSERT_TRUE(readAhead.Take(paths[2], region));
  EXPECT_EQ(FirstBytes(region), "file 2");
}

TEST(TavReadAheadTest, ReadsAheadOutsideTheFaultLayer) {
  TempFolder folder("readahead");
  const std::vector<std::string> paths = WriteFiles(folder, 3);
  platform::ScopedFileFaults faults({1, platform::FileOp::Open, true});
  CTavReadAhead readAhead(paths);
  CTavHeaderRegion region;
  for (const std::string& path : paths) EXPECT_TRUE(readAhead.Take(path, region));
  EXPECT_EQ(faults.Total(), 0u);
}

}  // namespace
