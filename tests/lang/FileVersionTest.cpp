/*
 * Runs GetFileVersionText over built probe files, over paths that hold no version record, and over
 * damaged copies of one probe. The convention checked is that failure shows only as the empty
 * text, whatever its cause. The damage cases share one image read at the start and one target file
 * that each case overwrites.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "recovery/app/FileVersion.h"
#include "tests/lang/LangTestSupport.h"

TEST(FileVersion, ReadsTheRecordFromTheFile) {
  EXPECT_EQ(GetFileVersionText(VERSION_PROBE_PLAIN), "4.4.0.0");
  EXPECT_EQ(GetFileVersionText(VERSION_PROBE_PRIVATE), "4.4.1.12(nightly 7)");
  EXPECT_EQ(GetFileVersionText(std::string(RB_TOOL_DIR) + "/tav4jpn.dll"), RB_FILE_VERSION);
}

TEST(FileVersion, FilesWithoutARecordGiveTheEmptyText) {
  testsupport::TempFolder folder;
  testsupport::WriteFile(folder / "text", "plain text, no ELF");
  EXPECT_EQ(GetFileVersionText(folder / "text"), "");
  EXPECT_EQ(GetFileVersionText(folder / "missing"), "");
  EXPECT_EQ(GetFileVersionText(folder.path()), "");
  EXPECT_EQ(GetFileVersionText(RB_FAKERECORDER), "");  // built without a record
}

// Damaged files: the reader checks every offset and count before use.
TEST(FileVersion, DamagedFilesGiveTheEmptyText) {
  testsupport::TempFolder folder;
  std::string image = testsupport::ReadFile(VERSION_PROBE_PRIVATE);
  // The cases below resize to 64 bytes and write up to offset 0x3F, so a shorter image would be
  // indexed past its end.
  ASSERT_GT(image.size(), 64u);

  struct Damage {
    const char* name = nullptr;
    std::function<void(std::string&)> apply;
  };
  // Offsets are those of the 64-bit ELF header: 0x28 section table offset, 0x3C section count,
  // 0x3E name table index.
  const Damage kDamages[] = {
      {"cut after the header", [](std::string& f) { f.resize(64); }},
      {"cut before the section table", [](std::string& f) { f.resize(f.size() / 2); }},
      {"section table far away",
       [](std::string& f) {
         // Gives 2^64 - 9: adding a table size wraps past zero, so a plain "offset + size <= file
         // size" test would accept it.
         uint64_t at = ~uint64_t{0} - 8;
         std::memcpy(&f[0x28], &at, 8);
       }},
      {"absurd section count",
       [](std::string& f) {
         f[0x3C] = '\xFF';
         f[0x3D] = '\xFF';
       }},
      {"name table index out of range",
       [](std::string& f) {
         f[0x3E] = '\xFE';
         f[0x3F] = '\xFF';
       }},
      {"big-endian marker", [](std::string& f) { f[5] = 2; }},
  };
  for (const Damage& damage : kDamages) {
    SCOPED_TRACE(damage.name);
    std::string copy = image;
    damage.apply(copy);
    testsupport::WriteFile(folder / "damaged", copy);
    EXPECT_EQ(GetFileVersionText(folder / "damaged"), "");
  }
}
