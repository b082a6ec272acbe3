/*
 * Checks reading and writing of profile files made of sections and "key=value" lines. Each test
 * gets a temporary folder and a path in it, but no file until the test or the code under test
 * writes one. The read tests look up many keys in one prepared file. The write tests compare the
 * whole file afterwards, so a change to any other byte shows up as well.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/Profile.h"
#include "tests/support/TempFolder.h"

using namespace platform;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

class ProfileTest : public ::testing::Test {
 protected:
  testsupport::TempFolder m_folder;
  // Built from m_folder, so it must stay declared after it.
  std::string m_file = m_folder / "config4.ini";
};

// Section and key names match without regard to case, and blanks around names and values are
// dropped. One pair of equal quotes is removed, but the unequal pair in Mixed stays. The first of
// two equal keys wins. An empty value counts as found, so Empty gives "" and not the default.
TEST_F(ProfileTest, ReadsStringsLikeTheSystem) {
  WriteFile(m_file,
            "Top=before any section\r\n"
            "[ main ]\r\n"
            "  savefolder =  \"D:\\Rec\"  \r\n"
            "Single='x'\r\n"
            "Mixed=\"x'\r\n"
            "Empty=\r\n"
            "Twice=first\r\n"
            "Twice=second\r\n"
            "Long=" +
                std::string(300, 'L') +
                "\r\n"
                "Binary=a\x01\xff"
                "b\r\n"
                "[CAMERA_00001]\r\n"
                "Address=10.0.0.1\r\n"
                "[MAIN]\r\n"
                "Later=in the second MAIN block\r\n");
  struct Case {
    const char* section = nullptr;
    const char* key = nullptr;
    std::string expected;
  } cases[] = {
      {"MAIN", "SaveFolder", "D:\\Rec"},
      {"Main", "Single", "x"},
      {"MAIN", "Mixed", "\"x'"},
      {"MAIN", "Empty", ""},
      {"MAIN", "Twice", "first"},
      {"MAIN", "Long", std::string(259, 'L')},
      {"MAIN", "Binary",
       "a\x01\xff"
       "b"},
      {"MAIN", "Address", "default"},  // belongs to another section
      {"MAIN", "Top", "default"},      // lines before the first section belong to none
      {"MAIN", "Later", "default"},    // only the first block of a section is read
      {"NOPE", "SaveFolder", "default"},
      {"camera_00001", "ADDRESS", "10.0.0.1"},
  };
  for (const Case& c : cases) {
    // The old content shows that every lookup replaces the output, also when it finds an empty
    // value.
    std::string out = "garbage";
    unsigned n = GetPrivateProfileStringA(c.section, c.key, "default", out, m_file);
    EXPECT_EQ(out, c.expected) << c.section << "/" << c.key;
    EXPECT_EQ(n, out.size());
  }
  std::string out;
  // The size includes a terminating null, so 10 leaves room for 9 characters. In the same way the
  // 300 characters of Long were cut to 259 above.
  EXPECT_EQ(GetPrivateProfileStringA("MAIN", "Long", "", out, m_file, 10), 9u);
  EXPECT_EQ(GetPrivateProfileStringA("MAIN", "SaveFolder", "dflt", out, m_folder / "missing.ini"), 4u);
  EXPECT_EQ(out, "dflt");
}

// Reading stops at the first character that is not a digit, so "12abc" gives 12 and "abc" gives 0.
// The default of 99 is used only for a missing key or an empty value. 4294967297 is 2^32 + 1 and
// wraps to 1. Quotes are removed before the number is read.
TEST_F(ProfileTest, ReadsIntegersLikeTheSystem) {
  WriteFile(m_file, "[MAIN]\nA=12\nB=-5\nC=+7\nD=12abc\nE=abc\nF=\nG=  42  \nH=4294967297\nI=\"30\"\n");
  struct Case {
    const char* key;
    int expected;
  } cases[] = {{"A", 12}, {"B", -5}, {"C", 7}, {"D", 12}, {"E", 0},
               {"F", 99}, {"G", 42}, {"H", 1}, {"I", 30}, {"Missing", 99}};
  for (const Case& c : cases)
    EXPECT_EQ(GetPrivateProfileIntA("MAIN", c.key, 99, m_file), c.expected) << c.key;
}

// A replaced line takes the caller's spelling of the key and loses its old blanks. A new key goes
// after the section's last line with text, before the blank line that follows. New lines use the
// line ends the file already has, and "\r\n" in a new file. A last line without a line end stays
// that way when a key is added after it, but a new section ends with one.
TEST_F(ProfileTest, WriteChangesExactlyOneKeyAndKeepsEveryOtherByte) {
  struct Case {
    const char* name = nullptr;
    std::string before;
    const char* section = nullptr;
    const char* key = nullptr;
    std::string after;
  } cases[] = {
      {"replace", "; c\r\n[MAIN]\r\nA=1\r\n repairdate = 2024 \r\nB=2\r\n", "main", "RepairDate",
       "; c\r\n[MAIN]\r\nA=1\r\nRepairDate=X\r\nB=2\r\n"},
      {"add to section", "[MAIN]\nA=1\n\n[CAM]\nB=2", "MAIN", "RepairDate",
       "[MAIN]\nA=1\nRepairDate=X\n\n[CAM]\nB=2"},
      {"add to last section without line end", "[MAIN]\r\nA=1", "MAIN", "RepairDate",
       "[MAIN]\r\nA=1\r\nRepairDate=X"},
      {"add section", "[CAM]\nB=2", "MAIN", "RepairDate", "[CAM]\nB=2\n[MAIN]\nRepairDate=X\n"},
      {"new file", "", "MAIN", "RepairDate", "[MAIN]\r\nRepairDate=X\r\n"},
  };
  for (const Case& c : cases) {
    // The "new file" case needs the file to be absent, not empty.
    if (!c.before.empty()) WriteFile(m_file, c.before);
    EXPECT_TRUE(WritePrivateProfileStringA(c.section, c.key, "X", m_file)) << c.name;
    EXPECT_EQ(ReadFile(m_file), c.after) << c.name;
    std::string out;
    GetPrivateProfileStringA(c.section, c.key, "", out, m_file);
    EXPECT_EQ(out, "X") << c.name;
    // Each case must start without the file of the one before.
    std::filesystem::remove(m_file);
  }
}

TEST_F(ProfileTest, WriteReportsFailureAndLeavesTheFileAlone) {
  const std::string text = "[MAIN]\r\nRepairDate=1\r\n";
  WriteFile(m_file, text);
  // Written as it stands, this value would add lines of its own, among them a second SaveFolder.
  // An "=" in a key or a "]" in a section name would likewise be read back as something else, so
  // all three are refused.
  EXPECT_FALSE(WritePrivateProfileStringA("MAIN", "RepairFolder", "/a\r\n[MAIN]\r\nSaveFolder=/b", m_file));
  EXPECT_FALSE(WritePrivateProfileStringA("MAIN", "Key=Other", "1", m_file));
  EXPECT_FALSE(WritePrivateProfileStringA("MA]IN", "Key", "1", m_file));
  EXPECT_EQ(ReadFile(m_file), text);

  // Only the file is read-only, its folder is not. A write that swapped in a new file by renaming
  // could therefore succeed, and the test demands that it fails.
  chmod(m_file.c_str(), 0444);
  EXPECT_FALSE(WritePrivateProfileStringA("MAIN", "RepairDate", "2", m_file));
  EXPECT_EQ(ReadFile(m_file), text);

  EXPECT_FALSE(WritePrivateProfileStringA("MAIN", "RepairDate", "2", m_folder / "no/such/config4.ini"));
  // The missing folders must not be created on the way to the failure.
  EXPECT_FALSE(testsupport::Exists(m_folder / "no"));
}

TEST_F(ProfileTest, WriteThroughASymbolicLinkChangesTheTargetAndKeepsTheLink) {
  std::string target = m_folder / "real.ini";
  WriteFile(target, "[MAIN]\nA=1\n");
  ASSERT_EQ(symlink(target.c_str(), m_file.c_str()), 0);
  ASSERT_TRUE(WritePrivateProfileStringA("MAIN", "A", "2", m_file));
  // Renaming a new file over the path would leave a plain file in place of the link, which this
  // check would catch.
  EXPECT_TRUE(std::filesystem::is_symlink(m_file));
  EXPECT_EQ(ReadFile(target), "[MAIN]\nA=2\n");
}

}  // namespace
