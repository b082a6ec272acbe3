/*
 * Tests the registry layer that keeps its keys in a text file. The fixture points
 * TAV4_REGISTRY_FILE at a path in a fresh temporary folder, so CreateUserKey, OpenUserKeyForRead
 * and the key's setters and Query work on that file. A test either lets the code make the file or
 * plants a text with WriteFile, then checks return codes and compares the bytes through ReadFile.
 * Two rules run through the tests: a write changes nothing but its own value, and a malformed file
 * is never rewritten.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/Registry.h"
#include "tests/support/TempFolder.h"

using namespace platform;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// googletest builds a new fixture for each test, so no test sees another's file. The members are
// destroyed after TearDown, so the folder goes only once the variable has been set back.
class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = getenv("TAV4_REGISTRY_FILE");
    // Copied at once, because a later setenv may overwrite the text that getenv points to.
    m_oldValue = old != nullptr ? old : "";
    // The folder "sub" does not exist yet, so a CreateUserKey on a missing file has to make it as
    // well.
    m_file = m_folder / "sub/registry.reg";
    setenv("TAV4_REGISTRY_FILE", m_file.c_str(), 1);
  }
  void TearDown() override { setenv("TAV4_REGISTRY_FILE", m_oldValue.c_str(), 1); }

  // Uses EXPECT because ASSERT cannot be used in a function that returns a value. A mismatch is
  // reported and the test goes on with whatever key came back, which may be null.
  std::unique_ptr<RegistryKey> OpenForRead(int expected = kRegOk) {
    std::unique_ptr<RegistryKey> key;
    EXPECT_EQ(OpenUserKeyForRead(kRecorderRegistryKey, key), expected);
    return key;
  }

  testsupport::TempFolder m_folder;
  std::string m_file;
  std::string m_oldValue;
};

TEST_F(RegistryTest, CreatesTheFileInExportFormatAndReadsValuesBackWithTheirTypes) {
  OpenForRead(kRegNotFound);
  std::unique_ptr<RegistryKey> key;
  ASSERT_EQ(CreateUserKey(kRecorderRegistryKey, key), kRegOk);
  ASSERT_EQ(key->SetDword("Language", 10), kRegOk);
  ASSERT_EQ(key->SetString("InstallLocation", "C:\\Program Files\\Tav \"4\""), kRegOk);
  ASSERT_EQ(key->SetDword("Language", 0xFFFFFFFF), kRegOk);  // replaced in place

  EXPECT_EQ(ReadFile(m_file),
            "Windows Registry Editor Version 5.00\r\n"
            "\r\n"
            "[HKEY_CURRENT_USER\\SOFTWARE\\Korvane\\TAV4]\r\n"
            "\"Language\"=dword:ffffffff\r\n"
            "\"InstallLocation\"=\"C:\\\\Program Files\\\\Tav \\\"4\\\"\"\r\n");

  auto reader = OpenForRead();
  RegValue value;
  ASSERT_EQ(reader->Query("language", value), kRegOk);  // names ignore case
  EXPECT_EQ(value.type, RegType::Dword);
  EXPECT_EQ(value.dword, 0xFFFFFFFFu);
  ASSERT_EQ(reader->Query("InstallLocation", value), kRegOk);
  EXPECT_EQ(value.type, RegType::String);
  EXPECT_EQ(value.text, "C:\\Program Files\\Tav \"4\"");
  EXPECT_EQ(reader->Query("LOG_LEVEL", value), kRegNotFound);
}

TEST_F(RegistryTest, WriteKeepsEveryOtherByteOfTheFile) {
  const std::string before =
      "Windows Registry Editor Version 5.00\n"
      "\n"
      "; kept comment\n"
      "[HKEY_CURRENT_USER\\Software\\Other]\n"
      "\"Language\"=dword:00000001\n"
      "\"Blob\"=hex:01,02,\\\n"
      "  03,04\n"
      "\n"
      "[hkey_current_user\\software\\korvane\\tav4]\n"
      "\"Language\"=dword:00000011\n"
      "\n"
      "[HKEY_CURRENT_USER\\Software\\Third]\n"
      "@=\"x\"";
  WriteFile(m_file, before);
  std::unique_ptr<RegistryKey> key;
  ASSERT_EQ(CreateUserKey(kRecorderRegistryKey, key), kRegOk);
  EXPECT_EQ(ReadFile(m_file), before);  // opening an existing key writes nothing
  ASSERT_EQ(key->SetDword("LANGUAGE", 10), kRegOk);
  ASSERT_EQ(key->SetString("InstallLocation", "/opt/tav"), kRegOk);

  std::string expected = before;
  // 26 is the length of the replaced line with its "\n". The digits 00000011 make the search skip
  // the section Other, whose Language is 00000001. The value takes the spelling of the last write,
  // the new one follows it directly, before the blank line, and both end in "\n" like the rest of
  // the file.
  expected.replace(expected.find("\"Language\"=dword:00000011\n"), 26,
                   "\"LANGUAGE\"=dword:0000000a\n\"InstallLocation\"=\"/opt/tav\"\n");
  EXPECT_EQ(ReadFile(m_file), expected);

  RegValue value;
  ASSERT_EQ(OpenForRead()->Query("Language", value), kRegOk);
  EXPECT_EQ(value.dword, 10u);
}

TEST_F(RegistryTest, MalformedFileReadsAsFarAsItIsWellFormedAndIsNeverRewritten) {
  const std::string text =
      "Windows Registry Editor Version 5.00\r\n"
      "[HKEY_CURRENT_USER\\SOFTWARE\\Korvane\\TAV4]\r\n"
      "\"LOG_LEVEL\"=dword:00000003\r\n"
      "\"Broken\"=dword:zz\r\n"
      "\"Language\"=dword:00000011\r\n";
  WriteFile(m_file, text);
  auto reader = OpenForRead();
  ASSERT_NE(reader, nullptr);
  RegValue value;
  EXPECT_EQ(reader->Query("LOG_LEVEL", value), kRegOk);
  EXPECT_EQ(value.dword, 3u);
  // Reading stops at the broken line, so this well-formed value after it is not seen.
  EXPECT_EQ(reader->Query("Language", value), kRegNotFound);

  std::unique_ptr<RegistryKey> key;
  ASSERT_EQ(CreateUserKey(kRecorderRegistryKey, key), kRegOk);
  // Opening succeeded because the section stands before the broken line and nothing had to be
  // written; the refusal comes with the first write.
  EXPECT_EQ(key->SetDword("Language", 1), kRegCorrupt);
  EXPECT_EQ(ReadFile(m_file), text);
}

TEST_F(RegistryTest, UnparseableFilesAreLeftAlone) {
  const std::string head = "Windows Registry Editor Version 5.00\r\n";
  const std::string section = "[HKEY_CURRENT_USER\\SOFTWARE\\Korvane\\TAV4]\r\n";
  struct Case {
    std::string text;
    // True when the section header is read before the damage. CreateUserKey then finds the key
    // without writing, and only SetDword fails. When false the key would have to be added, so
    // creating it already fails, while a reader just gets kRegNotFound.
    bool keyInReadablePart = false;
  } cases[] = {
      {"not a registry file\r\n" + section, false},
      {std::string("\xFF\xFEW\0i\0n\0", 8), false},  // another encoding
      {head + "\"NoSection\"=dword:1\r\n" + section, false},
      {head + "[HKEY_CURRENT_USER\\SOFTWARE\\Korvane\\TAV4\r\n", false},
      {head + section + "\"Unclosed=\"x\"\r\n", true},
      {head + section + std::string("\"V\"=\"a\0b", 7), true},
  };
  for (const Case& c : cases) {
    WriteFile(m_file, c.text);
    std::unique_ptr<RegistryKey> key;
    int created = CreateUserKey(kRecorderRegistryKey, key);
    if (c.keyInReadablePart) {
      ASSERT_EQ(created, kRegOk) << c.text;
      EXPECT_EQ(key->SetDword("Language", 1), kRegCorrupt);
    } else {
      EXPECT_EQ(created, kRegCorrupt) << c.text;
      OpenForRead(kRegNotFound);
    }
    EXPECT_EQ(ReadFile(m_file), c.text);
  }
}

TEST_F(RegistryTest, TextsWithLineBreaksAreRefused) {
  std::unique_ptr<RegistryKey> key;
  ASSERT_EQ(CreateUserKey(kRecorderRegistryKey, key), kRegOk);
  std::string before = ReadFile(m_file);
  // Written as it stands, the part after the line break would become a section header of its own.
  EXPECT_EQ(key->SetString("InstallLocation", "a\r\n[HKEY_CURRENT_USER\\X]"), kRegInvalidParameter);
  EXPECT_EQ(ReadFile(m_file), before);
}

TEST_F(RegistryTest, OtherValueTypesAndDeletedValues) {
  WriteFile(m_file,
            "Windows Registry Editor Version 5.00\n"
            "[HKEY_CURRENT_USER\\SOFTWARE\\Korvane\\TAV4]\n"
            "\"LOG_LEVEL\"=hex(b):02,00,00,00,00,00,00,00\n"
            "\"Gone\"=-\n");
  auto reader = OpenForRead();
  RegValue value;
  // A hex(b) value is found but reported as Other, not turned into a dword, even though its
  // number, 2, would fit.
  ASSERT_EQ(reader->Query("LOG_LEVEL", value), kRegOk);
  EXPECT_EQ(value.type, RegType::Other);
  EXPECT_EQ(reader->Query("Gone", value), kRegNotFound);
}

}  // namespace
