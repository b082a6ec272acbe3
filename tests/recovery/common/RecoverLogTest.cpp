#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <thread>

#include "platform/ProgramPath.h"
#include "recovery/common/RecoverLog.h"
#include "tests/support/TempFolder.h"

using testsupport::Exists;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// 5 January 2024 07:03:09.045 in the zone set by the test.
std::chrono::system_clock::time_point FixedMoment() {
  std::tm local{};
  local.tm_year = 2024 - 1900;
  local.tm_mon = 0;
  local.tm_mday = 5;
  local.tm_hour = 7;
  local.tm_min = 3;
  local.tm_sec = 9;
  local.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(mktime(&local)) + std::chrono::milliseconds(45);
}

std::string Hex(unsigned value) {
  char text[16];
  std::snprintf(text, sizeof(text), "%X", value);
  return text;
}

class RecoverLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetZone("JST-9");
    WriteFile(m_folder / "Rebuild4", "");
    platform::SetModuleFilePathForTesting(m_folder / "Rebuild4");
    setenv("TAV4_REGISTRY_FILE", (m_folder / "registry.reg").c_str(), 1);
    SetLogClockForTesting(&FixedMoment);
  }
  void TearDown() override {
    SetLogClockForTesting(nullptr);
    platform::SetModuleFilePathForTesting("");
    unsetenv("TZ");
    tzset();
  }
  static void SetZone(const char* zone) {
    setenv("TZ", zone, 1);
    tzset();
  }
  void SetLogLevel(const std::string& data) {
    WriteFile(m_folder / "registry.reg",
              "Windows Registry Editor Version 5.00\r\n\r\n"
              "[HKEY_CURRENT_USER\\SOFTWARE\\Korvane\\TAV4]\r\n\"LOG_LEVEL\"=" +
                  data + "\r\n");
  }
  std::string LogFolder() const { return m_folder / "logs/recover"; }
  std::string TodaysFile() const { return LogFolder() + "/recover_log_20240105.txt"; }
  std::string Prefix(const char* label) const {
    return "Jan/05/2024 07:03:09.045+09:00," + std::string(label) + ",0x" + Hex(gettid()) + ",";
  }

  testsupport::TempFolder m_folder;
};

TEST_F(RecoverLogTest, WritesCompleteLinesInTheDailyFile) {
  CRecoverLog log;
  log.WriteLog("RecoverDlg", 412, 1, 1, -1, -1, "{1000}Start Recover");
  log.WriteLog("RecoverProcess", 7, 1, 2, 3, 7, "{2001}retry [n:%d][s:%s]", 2, "x");
  log.WriteLog("RecoverProcess", 8, 1, 3, -1, 7, "{3001}no camera piece, no timer piece");
  log.WriteLog("RecoverProcess", 9, 1, 4, 3, -1, "camera only");
  log.WriteLog("M", 1, 1, 5, -1, -1, "dbg");
  for (int kind : {0, 6, -1}) log.WriteLog("M", 2, 1, kind, -1, -1, "odd");

  EXPECT_EQ(ReadFile(TodaysFile()),
            Prefix("INF") + "RecoverDlg(412),{1000}Start Recover\r\n" + Prefix("WRN") +
                "RecoverProcess(7),{2001}retry [n:2][s:x][CAMERA_00003][TIMER_07]\r\n" + Prefix("ERR") +
                "RecoverProcess(8),{3001}no camera piece, no timer piece\r\n" + Prefix("MNT") +
                "RecoverProcess(9),camera only[CAMERA_00003]\r\n" + Prefix("DBG") + "M(1),dbg\r\n" +
                Prefix("---") + "M(2),odd\r\n" + Prefix("---") + "M(2),odd\r\n" + Prefix("---") +
                "M(2),odd\r\n");
}

TEST_F(RecoverLogTest, ZoneOffsetIsTheStandardOffset) {
  struct Case {
    const char* zone;
    const char* offset;
  } cases[] = {{"JST-9", "+09:00"},    {"EST5EDT", "-05:00"}, {"PST8", "-08:00"},
               {"IST-5:30", "+05:30"}, {"UTC0", "+00:00"},    {"NPT-5:45", "+05:45"}};
  for (const Case& c : cases) {
    SetZone(c.zone);
    CRecoverLog log;
    std::filesystem::remove(TodaysFile());
    log.WriteLog("M", 1, 1, 1, -1, -1, "x");
    std::string line = ReadFile(TodaysFile());
    EXPECT_EQ(line.substr(0, 30), std::string("Jan/05/2024 07:03:09.045") + c.offset) << c.zone;
  }
}

TEST_F(RecoverLogTest, LongMessagesAreCutTo1021Characters) {
  CRecoverLog log;
  log.WriteLog("RecoverDlg", 1, 1, 1, 3, 7, "%s", std::string(2000, 'm').c_str());
  std::string text = ReadFile(TodaysFile());
  ASSERT_EQ(text.size(), 1023u);
  EXPECT_EQ(text.substr(1021), "\r\n");
  EXPECT_EQ(text.find("CAMERA"), std::string::npos);

  // A message that just fits leaves no room for the camera piece, which is cut away.
  std::filesystem::remove(TodaysFile());
  size_t head = Prefix("INF").size() + std::string("RecoverDlg(1),").size();
  log.WriteLog("RecoverDlg", 1, 1, 1, 3, 7, "%s", std::string(1021 - head - 5, 'm').c_str());
  text = ReadFile(TodaysFile());
  EXPECT_EQ(text.size(), 1023u);
  EXPECT_EQ(text.substr(1016), "[CAME\r\n");

  std::filesystem::remove(TodaysFile());
  log.WriteLog(std::string(300, 'M').c_str(), 1, 1, 1, -1, -1, "x");
  EXPECT_EQ(ReadFile(TodaysFile()), Prefix("INF") + std::string(255, 'M') + "(1),x\r\n");
}

TEST_F(RecoverLogTest, ControlCharactersAreEscapedSoANameCannotForgeALine) {
  CRecoverLog log;
  const std::string forged = "Jan/05/2024 07:03:09.045+09:00,INF,0x1,RecoverProcess(1),{1000}Start Recover";
  const std::string name = "/s/05_a\r\n" + forged + "\tb\x01\x1F\x7F\xE3\x81\x82.tav";
  log.WriteLog("RecoverProcess", 5, 1, 3, 3, -1, "{3003}Call: GetCNTInfo() Error [err:%d][path:%s]", -1,
               name.c_str());
  EXPECT_EQ(ReadFile(TodaysFile()),
            Prefix("ERR") +
                "RecoverProcess(5),{3003}Call: GetCNTInfo() Error [err:-1][path:/s/05_a\\x0D\\x0A" + forged +
                "\\x09b\\x01\\x1F\\x7F\xE3\x81\x82.tav][CAMERA_00003]\r\n");

  // Escaped text counts against the room of the line like any other.
  std::filesystem::remove(TodaysFile());
  log.WriteLog("RecoverDlg", 1, 1, 1, 3, -1, "%s", std::string(600, '\n').c_str());
  const std::string text = ReadFile(TodaysFile());
  ASSERT_EQ(text.size(), 1023u);
  EXPECT_EQ(text.find('\n'), 1022u);
}

TEST_F(RecoverLogTest, ThresholdFromTheRegistry) {
  struct Case {
    const char* data;  // nullptr: no registry file
    int threshold;
  } cases[] = {{nullptr, 1},          {"dword:00000000", 0}, {"dword:00000004", 4}, {"dword:00000005", 1},
               {"dword:ffffffff", 1}, {"\"3\"", 1},          {"hex:03,00,00,00", 1}};
  for (const Case& c : cases) {
    std::filesystem::remove(m_folder / "registry.reg");
    if (c.data != nullptr) SetLogLevel(c.data);
    EXPECT_EQ(CRecoverLog().m_nLogLevel, c.threshold) << (c.data ? c.data : "none");
  }
}

TEST_F(RecoverLogTest, LevelZeroTouchesNothingAndHigherLevelsAreFiltered) {
  SetLogLevel("dword:00000000");
  CRecoverLog off;
  off.WriteLog("M", 1, 1, 1, -1, -1, "x");
  EXPECT_FALSE(Exists(m_folder / "logs"));

  SetLogLevel("dword:00000002");
  CRecoverLog two;
  two.WriteLog("M", 1, 3, 1, -1, -1, "filtered");
  EXPECT_FALSE(Exists(m_folder / "logs"));
  two.WriteLog("M", 1, 2, 1, -1, -1, "written");
  EXPECT_NE(ReadFile(TodaysFile()).find("written"), std::string::npos);
}

TEST_F(RecoverLogTest, MissingProgramFileDisablesTheLog) {
  platform::SetModuleFilePathForTesting(m_folder / "gone/Rebuild4");
  CRecoverLog log;
  EXPECT_TRUE(log.m_strModulePath.empty());
  log.WriteLog("M", 1, 1, 1, -1, -1, "x");
  EXPECT_FALSE(Exists(m_folder / "gone"));
}

class LogPruningTest : public RecoverLogTest {
 protected:
  // Daily files for the 30 days before 5 January 2024 and an undated one.
  void MakeOlderFiles() {
    for (int day = 1; day <= 31; ++day) MakeFile(20231200 + day);
    MakeFile(20240101);
    std::filesystem::remove(LogFolder() + "/recover_log_20231201.txt");
    std::filesystem::remove(LogFolder() + "/recover_log_20231202.txt");  // 30 dated files left
  }
  void MakeFile(int day) {
    WriteFile(LogFolder() + "/recover_log_" + std::to_string(day) + ".txt", "old\r\n");
  }
  size_t CountFiles() const {
    size_t n = 0;
    for (auto& e : std::filesystem::directory_iterator(LogFolder())) n += e.is_regular_file();
    return n;
  }
};

TEST_F(LogPruningTest, FirstLineOfADayDeletesTheOldestBeyondLogFileMax) {
  MakeOlderFiles();
  CRecoverLog log;
  log.WriteLog("M", 1, 1, 1, -1, -1, "first");
  EXPECT_FALSE(Exists(LogFolder() + "/recover_log_20231203.txt"));
  EXPECT_TRUE(Exists(LogFolder() + "/recover_log_20231204.txt"));
  EXPECT_EQ(CountFiles(), 30u);
  log.WriteLog("M", 1, 1, 1, -1, -1, "second");
  EXPECT_EQ(CountFiles(), 30u);
  EXPECT_TRUE(Exists(LogFolder() + "/recover_log_20231204.txt"));
}

TEST_F(LogPruningTest, LogFileMaxFromTheConfigurationAndUndatedFilesStay) {
  MakeOlderFiles();
  WriteFile(LogFolder() + "/recover_log_old.txt", "");
  WriteFile(m_folder / "etc/config4.ini", "[MAIN]\r\nLogFileMax=3\r\n");
  CRecoverLog log;
  log.WriteLog("M", 1, 1, 1, -1, -1, "x");
  // Kept: today and the two newest older files; recover_log_old.txt is
  // listed last, and the name rebuilt from its number -1 matches no file.
  EXPECT_EQ(CountFiles(), 4u);
  EXPECT_TRUE(Exists(LogFolder() + "/recover_log_20231231.txt"));
  EXPECT_FALSE(Exists(LogFolder() + "/recover_log_20231230.txt"));
  EXPECT_TRUE(Exists(LogFolder() + "/recover_log_old.txt"));

  WriteFile(m_folder / "etc/config4.ini", "[MAIN]\r\nLogFileMax=0\r\n");
  log.WriteLog("M", 1, 1, 1, -1, -1, "y");
  EXPECT_TRUE(Exists(TodaysFile()));
  EXPECT_EQ(CountFiles(), 2u);
  EXPECT_TRUE(Exists(LogFolder() + "/recover_log_old.txt"));
}

TEST_F(LogPruningTest, LogFileMaxOfZeroOrLessKeepsTodaysFileWhole) {
  for (const char* max : {"0", "-3"}) {
    MakeOlderFiles();
    MakeFile(20240107);  // dated after today by a clock set back
    std::filesystem::remove(TodaysFile());
    WriteFile(m_folder / "etc/config4.ini", std::string("[MAIN]\r\nLogFileMax=") + max + "\r\n");
    CRecoverLog log;
    log.WriteLog("M", 1, 1, 1, -1, -1, "x");
    log.WriteLog("M", 2, 1, 1, -1, -1, "y");
    EXPECT_EQ(ReadFile(TodaysFile()), Prefix("INF") + "M(1),x\r\n" + Prefix("INF") + "M(2),y\r\n") << max;
    EXPECT_EQ(CountFiles(), 1u) << max;
  }
}

TEST_F(RecoverLogTest, TwoThreadsDoNotLoseEachOthersLines) {
  constexpr int kLines = 300;
  auto writer = [](const char* module) {
    CRecoverLog log;
    for (int i = 0; i < kLines; ++i) log.WriteLog(module, i, 1, 1, -1, -1, "line %d", i);
  };
  std::thread a(writer, "A"), b(writer, "B");
  a.join();
  b.join();
  std::string text = ReadFile(TodaysFile());
  size_t lines = 0;
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++lines;
  EXPECT_EQ(lines, 2u * kLines);
}

TEST(DigitString, Conversions) {
  struct Case {
    const char* text;
    bool digits;
    int value;
  } cases[] = {{"", true, 0},      {"0", true, 0},    {"007", true, 7},  {"20240105", true, 20240105},
               {"12a", false, -1}, {"-1", false, -1}, {" 1", false, -1}, {"99999999999", true, 2147483647}};
  for (const Case& c : cases) {
    EXPECT_EQ(IsDigitString(c.text), c.digits) << c.text;
    EXPECT_EQ(DigitStringToInt(c.text), c.value) << c.text;
  }
}

}  // namespace
