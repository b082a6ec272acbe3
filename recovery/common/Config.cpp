// The tool's reader of config4.ini and the configuration table.
#include "recovery/common/Config.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/FileSystem.h"
#include "recovery/common/RecoverCommon.h"

// Loads the configuration file into a table in memory and answers lookups from it; separate
// helpers name camera sections and create the folders along a path. load_config feeds each trimmed
// line to ReadConfigLine, which carries the current section from one line to the next. Lookups see
// only what the last load left in config_table, so g_strConfigPath must be set and load_config
// called before them. No mutex guards the table or the path against other threads.
std::string g_strConfigPath;
config_map config_table;

namespace {

constexpr size_t kLinePiece = 9216;  // a longer line is read as several lines
constexpr const char* kBlanks = " \t\r\n";
constexpr const char* kCameraPrefix = "CAMERA_";

platform::LockRetry g_lockRetry;

struct FileCloser {
  void operator()(FILE* file) const { (void)std::fclose(file); }  // only read: closing loses nothing
};

bool IsStoredKey(const std::string& key) {
  return key == "CameraName" || key == "CamSaveFolder" || key == "SaveFolder";
}

// Applies one trimmed line to the table, moving `section` on at a header.
void ReadConfigLine(const std::string& line, std::string& section) {
  if (line.empty()) return;
  if (line[0] == '[') {
    // A header without its "]" falls through and is treated as a key line, so the current section
    // stays as it was.
    size_t close = line.find(']');
    if (close != std::string::npos) {
      section = line.substr(1, close - 1);
      return;
    }
  }
  if (line == "=") return;
  // The first "=" splits the line, so "SaveFolder = /a=b" stores "/a=b". A key repeated within a
  // section keeps its last value, and an empty value is stored as such.
  size_t equals = line.find('=');
  if (equals == std::string::npos) return;
  std::string key = trim_blanks(line.substr(0, equals));
  if (!IsStoredKey(key)) return;
  config_table[section][key] = trim_blanks(line.substr(equals + 1));
}

}  // namespace

void set_config_lock_retry(const platform::LockRetry& retry) { g_lockRetry = retry; }

std::string trim_blanks(const std::string& text) {
  size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string::npos) return {};
  size_t last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

int load_config() {
  std::unique_ptr<FILE, FileCloser> file(platform::OpenFileForReading(g_strConfigPath));
  if (!file) {
    // Saved at once, because writing the log line can change errno.
    int error = errno;
    g_CommonLog.WriteLog("RecoverCommon", __LINE__, 1, kLogInf, -1, -1,
                         "{1020}load_config() File Open Error. (errno:%d)", error);
    return error == ENOENT ? 0 : -1;
  }
  platform::WholeFileLock lock;
  lock.Acquire(fileno(file.get()), g_lockRetry);  // read on even without the lock

  // Cleared only once the file is open: a failed open leaves the earlier table in place, while a
  // read error leaves the lines read so far.
  config_table.clear();
  // Keys that stand before the first header go to this section.
  std::string section = "MAIN";
  char piece[kLinePiece];
  while (std::fgets(piece, sizeof(piece), file.get()) != nullptr)
    ReadConfigLine(trim_blanks(std::string(piece, std::strlen(piece))), section);
  bool readError = std::ferror(file.get()) != 0;
  lock.Release();
  return readError ? -1 : 0;
}

std::string get_config_value(const std::string& section, const std::string& key,
                             const std::string& defaultValue) {
  auto sectionIt = config_table.find(section);
  if (sectionIt == config_table.end()) return defaultValue;
  auto keyIt = sectionIt->second.find(key);
  return keyIt == sectionIt->second.end() ? defaultValue : keyIt->second;
}

bool is_camera_section(const std::string& name) {
  // The bare prefix passes as well, since the digit loop then has nothing to check.
  if (name.compare(0, std::strlen(kCameraPrefix), kCameraPrefix) != 0) return false;
  for (size_t i = std::strlen(kCameraPrefix); i < name.size(); ++i)
    if (name[i] < '0' || name[i] > '9') return false;
  return true;
}

void get_camera_sections(std::vector<std::string>& list) {
  for (const auto& [name, keys] : config_table) {
    if (!is_camera_section(name)) continue;
    if (name == camera_section_name(0) || name == camera_section_name(65535)) continue;
    list.push_back(name);
  }
}

std::string camera_section_name(int number) {
  if (number < 0) number = 0;
  // Seven prefix characters, five digits and the zero take 13 bytes. The remainder keeps it at
  // five digits: 123456 gives "CAMERA_23456".
  char name[16];
  std::snprintf(name, sizeof(name), "%s%05d", kCameraPrefix, number % 100000);
  return name;
}

std::vector<std::string> path_folders_to_make(const std::string& path, platform::PathStyle style) {
  std::string normalised = path;
  if (style == platform::PathStyle::Windows) {
    // Backslashes after the first character become "/"; UTF-8 never uses the
    // backslash byte inside a character, so no character is split.
    for (size_t i = 1; i < normalised.size(); ++i)
      if (normalised[i] == '\\') normalised[i] = '/';
  }
  std::vector<std::string> folders;
  // Starting at 1 skips a root slash. "/a/b/c.txt" gives "/a" and then "/a/b"; what follows the
  // last slash is left out.
  for (size_t slash = normalised.find('/', 1); slash != std::string::npos;
       slash = normalised.find('/', slash + 1)) {
    std::string prefix = normalised.substr(0, slash);
    bool isDrive = style == platform::PathStyle::Windows && prefix.size() == 2 && prefix[1] == ':' &&
                   ((prefix[0] >= 'A' && prefix[0] <= 'Z') || (prefix[0] >= 'a' && prefix[0] <= 'z'));
    if (!isDrive) folders.push_back(prefix);
  }
  return folders;
}

int make_path_folders(const std::string& path) {
  // Parents come before their children, as creation needs. The first failure ends the loop, and
  // folders made until then stay.
  for (const std::string& folder : path_folders_to_make(path, platform::kPathStyle))
    if (!platform::MakeFolder(folder)) return -1;
  return 0;
}
