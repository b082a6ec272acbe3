#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/ProgramPath.h"
#include "recovery/common/Config.h"
#include "tests/support/TempFolder.h"

using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

class ConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_strConfigPath = m_folder / "etc/config4.ini";
    config_table.clear();
    set_config_lock_retry({3, std::chrono::milliseconds(1)});
  }
  void TearDown() override { config_table.clear(); }
  std::vector<std::string> CameraSections() {
    std::vector<std::string> list;
    get_camera_sections(list);
    return list;
  }

  testsupport::TempFolder m_folder;
};

TEST_F(ConfigTest, ReadsTheStoredKeysLikeTheRecorderWritesThem) {
  WriteFile(g_strConfigPath,
            "SaveFolder=/srv/rec/main\r\n"
            "  [CAMERA_00001]  trailing text\r\n"
            "  CameraName  =  Front door  \r\n"
            "cameraname=ignored\r\n"
            ";CameraName=commented\r\n"
            "CamSaveFolder = /srv/a=b \r\n"
            "SaveFolder=/in/camera/section\r\n"
            "=\r\n"
            "no equals sign\r\n"
            "[unclosed\r\n"
            "[ MAIN ]\r\n"
            "SaveFolder=/blank/main\r\n"
            "[CAMERA_00002]\r\n"
            "Address=10.0.0.2\r\n"
            "[CAMERA_00003]\r\n"
            "CamSaveFolder=\r\n"
            "[CAMERA_00001]\r\n"
            "CameraName=Back door\r\n");
  ASSERT_EQ(load_config(), 0);
  struct Case {
    const char* section;
    const char* key;
    const char* expected;
  } cases[] = {
      {"MAIN", "SaveFolder", "/srv/rec/main"},
      {"CAMERA_00001", "CameraName", "Back door"},  // two blocks merge, the later value wins
      {"CAMERA_00001", "CamSaveFolder", "/srv/a=b"},
      {"CAMERA_00001", "SaveFolder", "/in/camera/section"},
      {" MAIN ", "SaveFolder", "/blank/main"},
      {"CAMERA_00002", "Address", "dflt"},
      {"CAMERA_00003", "CamSaveFolder", ""},
      {"CAMERA_00003", "CameraName", "dflt"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(get_config_value(c.section, c.key, "dflt"), c.expected) << c.section << "/" << c.key;
  EXPECT_EQ(config_table.count("CAMERA_00002"), 0u);  // no stored key: no entry
  EXPECT_EQ(config_table["CAMERA_00001"].size(), 3u);
}

TEST_F(ConfigTest, CameraSectionsAndNames) {
  for (const char* name : {"CAMERA_00003", "CAMERA_00000", "CAMERA_65535", "CAMERA_0001X", "camera_00004",
                           "CAMERA_12", "CAMERA_", "CAMERA_00001", "MAIN"})
    config_table[name]["CameraName"] = "x";
  EXPECT_EQ(CameraSections(),
            (std::vector<std::string>{"CAMERA_", "CAMERA_00001", "CAMERA_00003", "CAMERA_12"}));

  struct Case {
    int number;
    const char* name;
  } names[] = {{3, "CAMERA_00003"},
               {0, "CAMERA_00000"},
               {-5, "CAMERA_00000"},
               {65535, "CAMERA_65535"},
               {123456, "CAMERA_23456"}};
  for (const Case& c : names) EXPECT_EQ(camera_section_name(c.number), c.name);
}

TEST_F(ConfigTest, TrimsOnlySpacesTabsAndLineEnds) {
  EXPECT_EQ(trim_blanks(" \t\r\n a b \r\n\t "), "a b");
  EXPECT_EQ(trim_blanks(" \t "), "");
  EXPECT_EQ(trim_blanks("\va\v"), "\va\v");
}

TEST_F(ConfigTest, MissingAndUnopenableFiles) {
  config_table["MAIN"]["SaveFolder"] = "kept";
  EXPECT_EQ(load_config(), 0);  // missing: the table stays
  EXPECT_EQ(get_config_value("MAIN", "SaveFolder", ""), "kept");
  char today[16];
  std::time_t now = std::time(nullptr);
  std::strftime(today, sizeof(today), "%Y%m%d", std::localtime(&now));
  std::string log = ReadFile(platform::GetModuleFolder() + "logs/recover/recover_log_" + today + ".txt");
  EXPECT_NE(log.find(",INF,"), std::string::npos);
  EXPECT_NE(log.find(",RecoverCommon("), std::string::npos);
  EXPECT_NE(log.find("),{1020}load_config() File Open Error. (errno:2)\r\n"), std::string::npos);

  WriteFile(m_folder / "file", "");
  g_strConfigPath = m_folder / "file/config4.ini";
  EXPECT_EQ(load_config(), -1);
  EXPECT_EQ(get_config_value("MAIN", "SaveFolder", ""), "kept");

  g_strConfigPath = m_folder.path();  // a folder opens but cannot be read
  EXPECT_EQ(load_config(), -1);
}

TEST_F(ConfigTest, HostileContentIsReadWithoutHarm) {
  std::string binary =
      std::string("SaveFolder=/a") + '\0' + "b\r\n\xff\xfe\x01\r\n[\x80]\r\nCameraName=\xe3\x81\x82\r\n";
  WriteFile(g_strConfigPath, binary);
  ASSERT_EQ(load_config(), 0);
  EXPECT_EQ(get_config_value("MAIN", "SaveFolder", ""), "/a");
  EXPECT_EQ(get_config_value("\x80", "CameraName", ""), "\xe3\x81\x82");

  // A physical line longer than 9215 bytes is read as several lines.
  WriteFile(g_strConfigPath,
            "SaveFolder=" + std::string(9300, 'a') + "\n" + std::string(9215, 'x') + "CamSaveFolder=/tail\n");
  ASSERT_EQ(load_config(), 0);
  EXPECT_EQ(get_config_value("MAIN", "SaveFolder", ""), std::string(9215 - 11, 'a'));
  EXPECT_EQ(get_config_value("MAIN", "CamSaveFolder", ""), "/tail");

  WriteFile(g_strConfigPath, "");
  EXPECT_EQ(load_config(), 0);
  EXPECT_TRUE(config_table.empty());
}

TEST_F(ConfigTest, ReadsOnWhenTheLockIsHeldElsewhere) {
  WriteFile(g_strConfigPath, "SaveFolder=/srv\n");
  int other = open(g_strConfigPath.c_str(), O_RDWR);
  struct flock lock {};
  lock.l_type = F_WRLCK;
  ASSERT_EQ(fcntl(other, F_OFD_SETLK, &lock), 0);

  platform::WholeFileLock blocked;
  int mine = open(g_strConfigPath.c_str(), O_RDONLY);
  EXPECT_FALSE(blocked.Acquire(mine, {2, std::chrono::milliseconds(1)}));
  EXPECT_EQ(load_config(), 0);
  EXPECT_EQ(get_config_value("MAIN", "SaveFolder", ""), "/srv");

  close(other);
  EXPECT_TRUE(blocked.Acquire(mine, {2, std::chrono::milliseconds(1)}));
  blocked.Release();
  close(mine);
  EXPECT_EQ(ReadFile(g_strConfigPath), "SaveFolder=/srv\n");
}

TEST_F(ConfigTest, MakesTheFoldersAlongAFilePath) {
  std::string file = m_folder / "a/b/c/20240105.db";
  EXPECT_EQ(make_path_folders(file), 0);
  EXPECT_TRUE(std::filesystem::is_directory(m_folder / "a/b/c"));
  EXPECT_FALSE(testsupport::Exists(file));
  EXPECT_EQ(make_path_folders(file), 0);  // already there

  WriteFile(m_folder / "plain", "");
  EXPECT_EQ(make_path_folders(m_folder / "plain/x/y.db"), -1);

  using platform::PathStyle;
  EXPECT_EQ(path_folders_to_make("C:\\Tool\\index\\D\\day.db", PathStyle::Windows),
            (std::vector<std::string>{"C:/Tool", "C:/Tool/index", "C:/Tool/index/D"}));
  EXPECT_EQ(path_folders_to_make("/srv/rec/a\\b/day.db", PathStyle::Posix),
            (std::vector<std::string>{"/srv", "/srv/rec", "/srv/rec/a\\b"}));
}

}  // namespace
