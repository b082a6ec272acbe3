#pragma once
// A temporary tool folder for tests of the recovery run: the program path
// points into it, so logs/ and index/ land there, and etc/config4.ini is the
// configuration file of every profile call.
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/PathSeparator.h"
#include "platform/Profile.h"
#include "platform/ProgramPath.h"
#include "recovery/common/Config.h"
#include "recovery/common/StartOptions.h"
#include "tests/support/TempFolder.h"

namespace testsupport {

class ToolFolder {
 public:
  ToolFolder() {
    m_path = MakeTempFolder("rbrun.").string();
    if (m_path.empty()) ADD_FAILURE() << "no temporary folder";
    std::filesystem::create_directories(FsPath(platform::JoinPath(m_path, "etc")));
    std::ofstream(FsPath(ProgramPath()), std::ios::binary) << "program";
    std::ofstream(FsPath(ConfigPath()), std::ios::binary) << "[MAIN]\r\nLogFileMax=30\r\n";
    platform::SetModuleFilePathForTesting(ProgramPath());
    g_strConfigPath = ConfigPath();
    g_bAutoMode = false;
  }
  ~ToolFolder() {
    platform::SetModuleFilePathForTesting("");
    g_strConfigPath.clear();
    g_bAutoMode = false;
    std::error_code ignored;
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(m_path, ignored);
  }
  ToolFolder(const ToolFolder&) = delete;
  ToolFolder& operator=(const ToolFolder&) = delete;

  const std::string& Path() const { return m_path; }
  std::string ConfigPath() const {
    return platform::JoinPath(platform::JoinPath(m_path, "etc"), "config4.ini");
  }
  std::string ProgramPath() const { return platform::JoinPath(m_path, "Rebuild4"); }

  void AppendConfig(const std::string& text) const {
    std::ofstream(FsPath(ConfigPath()), std::ios::app | std::ios::binary) << text;
  }

  // A key of section MAIN, or "<absent>".
  std::string MainKey(const std::string& key) const {
    std::string value;
    platform::GetPrivateProfileStringA("MAIN", key, "<absent>", value, ConfigPath(), 1024);
    return value;
  }

  // Every line of every log file, in file order.
  std::vector<std::string> LogLines() const {
    std::vector<std::string> lines;
    const std::filesystem::path folder =
        FsPath(platform::JoinPath(platform::JoinPath(m_path, "logs"), "recover"));
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
      std::ifstream in(entry.path());
      for (std::string line; std::getline(in, line);) lines.push_back(line);
    }
    return lines;
  }

  // The log lines that contain `text`.
  std::vector<std::string> LogLinesWith(const std::string& text) const {
    std::vector<std::string> found;
    for (const std::string& line : LogLines())
      if (line.find(text) != std::string::npos) found.push_back(line);
    return found;
  }

 private:
  std::string m_path;
};

}  // namespace testsupport
