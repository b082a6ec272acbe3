// The log writer and the configuration reader under Windows: backslash
// paths and a program folder with Japanese characters.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "platform/ProgramPath.h"
#include "platform/win32/WideText.h"
#include "recovery/common/Config.h"
#include "recovery/common/RecoverLog.h"
#include "tests/support/TempFolder.h"

using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

const std::string kJapanese = "\xE9\x8C\xB2\xE7\x94\xBB";  // "録画"

std::chrono::system_clock::time_point FixedMoment() {
  std::tm local{};
  local.tm_year = 2024 - 1900;
  local.tm_mday = 5;
  local.tm_hour = 7;
  local.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

bool IsFolder(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(platform::win32::Widen(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

TEST(CommonWin32Test, LogLinesLandBelowAProgramFolderWithJapaneseCharacters) {
  testsupport::TempFolder temp;
  const std::string program = temp / kJapanese + "\\Rebuild4.exe";
  WriteFile(program, "");
  platform::SetModuleFilePathForTesting(program);
  SetLogClockForTesting(&FixedMoment);
  {
    CRecoverLog log;
    log.WriteLog("RecoverDlg", 412, 1, 1, -1, -1, "{1000}Start Recover %s", kJapanese.c_str());
  }
  SetLogClockForTesting(nullptr);
  platform::SetModuleFilePathForTesting("");

  const std::string text = ReadFile(temp / kJapanese + "\\logs\\recover\\recover_log_20240105.txt");
  char thread[32];
  std::snprintf(thread, sizeof(thread), ",INF,0x%lX,", GetCurrentThreadId());
  EXPECT_EQ(text.rfind("Jan/05/2024 07:00:00.000", 0), 0u) << text;
  EXPECT_NE(text.find(thread), std::string::npos) << text;
  EXPECT_NE(text.find("RecoverDlg(412),{1000}Start Recover " + kJapanese + "\r\n"), std::string::npos)
      << text;
}

TEST(CommonWin32Test, ConfigIsReadByteForByteFromAJapanesePath) {
  testsupport::TempFolder temp;
  g_strConfigPath = temp / kJapanese + "\\etc\\config4.ini";
  // A Ctrl-Z would end a file read in text mode; the recorder's file is bytes.
  WriteFile(g_strConfigPath, "[MAIN]\r\nSaveFolder=D:\\" + kJapanese +
                                 "\x1A"
                                 "x\r\n[CAMERA_00001]\r\nCamSaveFolder=E:\\c\r\n");
  config_table.clear();
  ASSERT_EQ(load_config(), 0);
  EXPECT_EQ(get_config_value("MAIN", "SaveFolder", ""), "D:\\" + kJapanese +
                                                            "\x1A"
                                                            "x");
  EXPECT_EQ(get_config_value("CAMERA_00001", "CamSaveFolder", ""), "E:\\c");
  config_table.clear();
}

TEST(CommonWin32Test, MakesTheFoldersAlongABackslashPath) {
  testsupport::TempFolder temp;
  const std::string file = temp / kJapanese + "\\index\\D\\Rec\\20240105.db";
  EXPECT_EQ(make_path_folders(file), 0);
  EXPECT_TRUE(IsFolder(temp / kJapanese + "\\index\\D\\Rec"));
  EXPECT_EQ(make_path_folders(file), 0);  // already there
  WriteFile(temp / "plain", "");
  EXPECT_EQ(make_path_folders(temp / "plain\\x\\y.db"), -1);
}

}  // namespace
