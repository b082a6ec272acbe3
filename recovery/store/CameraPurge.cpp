#include "recovery/store/CameraPurge.h"

#include <cstdio>

#include "platform/AtomicFile.h"
#include "platform/Profile.h"
#include "platform/ProfileText.h"
#include "recovery/common/Config.h"
#include "recovery/store/FileDisposal.h"
#include "recovery/store/StoreFiles.h"
#include "recovery/store/StorePaths.h"

bool IsCameraRegistered(int cam) {
  char section[32];
  std::snprintf(section, sizeof(section), "CAMERA_%05d", cam);
  std::string address;
  platform::GetPrivateProfileStringA(section, "Address", "", address, g_strConfigPath, 260);
  return !address.empty();
}

int DeleteData(const std::string& folder, int day, int cam, const std::vector<_struct_cnt_info>& rows) {
  for (const _struct_cnt_info& row : rows)
    DeleteStoreFile(MakeStorePath(folder, day, cam, row.hour, row.minute, row.rec_id));
  return 0;
}

int DeleteData(const std::string& folder, int day, int cam, const std::vector<_struct_cnt_info>& rows,
               const CFileDisposal& disposal, CRecoverLog& log) {
  for (const _struct_cnt_info& row : rows)
    disposal.Remove(MakeStorePath(folder, day, cam, row.hour, row.minute, row.rec_id),
                    DisposalReason::Unregistered, 0, cam, log);
  return 0;
}

namespace {

// The camera sections ("[CAMERA_…]" lines) of a profile text.
std::vector<std::string> CameraSectionNames(const std::string& text) {
  std::vector<std::string> names;
  size_t begin = 0;
  while (begin < text.size()) {
    size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    const size_t open = text.find_first_not_of(" \t", begin);
    if (open < end && text[open] == '[') {
      const size_t close = text.find(']', open);
      if (close < end) {
        const std::string name = text.substr(open + 1, close - open - 1);
        if (is_camera_section(name)) names.push_back(name);
      }
    }
    begin = end + 1;
  }
  return names;
}

}  // namespace

bool CanTellRegisteredCameras() {
  std::string text;
  if (g_strConfigPath.empty() || !platform::ReadWholeFile(g_strConfigPath, text)) return false;
  // The repair keys that the tool writes make a file of their own where
  // none was: only a file that registers a camera is the recorder's.
  const platform::ProfileText profile(text);
  for (const std::string& section : CameraSectionNames(text)) {
    std::string address;
    if (profile.Find(section, "Address", address) && !address.empty()) return true;
  }
  return false;
}

std::string RefusePurge(CRecoverLog& log, const char* module) {
  log.WriteLog(module, __LINE__, 1, kLogErr, -1, -1,
               "{3022}DeleteUnregistered refused: config4.ini missing, unreadable or without a "
               "registered camera [path:%s]",
               g_strConfigPath.c_str());
  return "The recordings of unregistered cameras were not deleted: the configuration file " +
         g_strConfigPath +
         " is missing, unreadable or registers no camera, so registered cameras cannot be told "
         "from others. Nothing was changed.";
}
