// The recorder's key in the real registry of the current user.
#include <gtest/gtest.h>

#include "platform/Registry.h"
#include "platform/win32/WideText.h"

using namespace platform;

namespace {

// The tests write to the user's real key, so they use value names of their own and TearDown
// removes just these two, leaving the key and its other values.
const char kTestDword[] = "RbTestLogLevel";
const char kTestText[] = "RbTestInstallLocation";

class RegistryWin32Test : public ::testing::Test {
 protected:
  // Runs after a failed ASSERT too. A value the test never wrote makes the delete fail, which is
  // ignored.
  void TearDown() override {
    const std::wstring key = win32::Widen(kRecorderRegistryKey);
    RegDeleteKeyValueW(HKEY_CURRENT_USER, key.c_str(), win32::Widen(kTestDword).c_str());
    RegDeleteKeyValueW(HKEY_CURRENT_USER, key.c_str(), win32::Widen(kTestText).c_str());
  }
};

// What the system itself reads back, past our own code.
std::wstring SystemText(const char* name) {
  wchar_t buffer[512] = {};
  // In bytes, not characters, as RegGetValueW expects: 512 wchar_t of 2 bytes give 1024.
  DWORD size = sizeof(buffer);
  if (RegGetValueW(HKEY_CURRENT_USER, win32::Widen(kRecorderRegistryKey).c_str(), win32::Widen(name).c_str(),
                   RRF_RT_REG_SZ, nullptr, buffer, &size) != ERROR_SUCCESS)
    return L"<missing>";
  return buffer;
}

TEST_F(RegistryWin32Test, ValuesWrittenAreTheSystemsOwnAndReadBack) {
  std::unique_ptr<RegistryKey> key;
  ASSERT_EQ(CreateUserKey(kRecorderRegistryKey, key), kRegOk);
  // UTF-8 bytes: E9 8C B2 is U+9332 and E7 94 BB is U+753B, the two characters SystemText must
  // return as UTF-16.
  const std::string folder = "C:\\Program Files\\Korvane\\\xE9\x8C\xB2\xE7\x94\xBB";  // "録画"
  EXPECT_EQ(key->SetDword(kTestDword, 3), kRegOk);
  EXPECT_EQ(key->SetString(kTestText, folder), kRegOk);
  EXPECT_EQ(SystemText(kTestText), L"C:\\Program Files\\Korvane\\\u9332\u753B");

  // Replaces the writing key, so the values are read through a newly opened one.
  ASSERT_EQ(OpenUserKeyForRead(kRecorderRegistryKey, key), kRegOk);
  RegValue value;
  ASSERT_EQ(key->Query(kTestDword, value), kRegOk);
  EXPECT_EQ(value.type, RegType::Dword);
  EXPECT_EQ(value.dword, 3u);
  ASSERT_EQ(key->Query(kTestText, value), kRegOk);
  EXPECT_EQ(value.type, RegType::String);
  EXPECT_EQ(value.text, folder);
}

TEST_F(RegistryWin32Test, MissingKeyAndValueAreNotFound) {
  std::unique_ptr<RegistryKey> key;
  EXPECT_EQ(OpenUserKeyForRead("SOFTWARE\\Korvane\\RbTestNoSuchKey", key), kRegNotFound);
  EXPECT_EQ(key, nullptr);
  ASSERT_EQ(CreateUserKey(kRecorderRegistryKey, key), kRegOk);
  RegValue value;
  EXPECT_EQ(key->Query("RbTestNoSuchValue", value), kRegNotFound);
  EXPECT_EQ(value.type, RegType::None);
}

TEST_F(RegistryWin32Test, ValueOfAnotherTypeIsOther) {
  std::unique_ptr<RegistryKey> key;
  ASSERT_EQ(CreateUserKey(kRecorderRegistryKey, key), kRegOk);
  const BYTE bytes[] = {1, 2, 3};
  // Goes past RegistryKey, whose setters used here write only dwords and strings. Query must still
  // succeed and tell the type, so a caller has to check the type before it uses dword.
  ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, win32::Widen(kRecorderRegistryKey).c_str(),
                            win32::Widen(kTestDword).c_str(), REG_BINARY, bytes, sizeof(bytes)),
            ERROR_SUCCESS);
  RegValue value;
  ASSERT_EQ(key->Query(kTestDword, value), kRegOk);
  EXPECT_EQ(value.type, RegType::Other);
}

}  // namespace
