// Placeholder until the log writer and configuration reader land.
#include "recovery/common/Config.h"
#include "recovery/common/RecoverLog.h"
#include "recovery/common/StartOptions.h"

int g_nSelectDate = 0;
bool g_bAutoMode = false;
bool g_bCoreOnly = false;
std::string g_strRecoverPath;
void* g_hSingleInstanceMutex = nullptr;
std::string g_strConfigPath;
config_map config_table;

CRecoverLog::CRecoverLog() : m_strLogPrefix("recover_log_"), m_strLogExt("txt"), m_nLogLevel(1) {}
void CRecoverLog::WriteLog(const char*, int, int, int, int, int, const char*, ...) {}
void CRecoverLog::WriteLogFile(int, const char*) {}
std::string CRecoverLog::GetLogTimeStamp() { return {}; }
bool IsDigitString(const std::string& t) { for (char c : t) if (c < '0' || c > '9') return false; return true; }
int DigitStringToInt(const std::string& t) { return IsDigitString(t) && !t.empty() ? std::stoi(t) : (t.empty() ? 0 : -1); }
int load_config() { return 0; }
std::string get_config_value(const std::string& s, const std::string& k, const std::string& d) {
  auto it = config_table.find(s); if (it == config_table.end()) return d;
  auto jt = it->second.find(k); return jt == it->second.end() ? d : jt->second; }
void get_camera_sections(std::vector<std::string>&) {}
bool is_camera_section(const std::string&) { return false; }
std::string camera_section_name(int) { return {}; }
std::string trim_blanks(const std::string& t) { return t; }
int make_path_folders(const std::string&) { return -1; }
