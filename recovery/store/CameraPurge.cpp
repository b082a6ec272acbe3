#include "recovery/store/CameraPurge.h"

#include <cstdio>

#include "platform/AtomicFile.h"
#include "platform/Profile.h"
#include "recovery/common/Config.h"
#include "recovery/store/StoreFiles.h"
#include "recovery/store/StorePaths.h"

bool IsCameraRegistered(int cam) {
  char section[32];
  std::snprintf(section, sizeof(section), "CAMERA_%05d", cam);
  std::string address;
  platform::GetPrivateProfileStringA(section, "Address", "", address, g_strConfigPath, 260);
  return !address.empty();
}

int DeleteData(const std::string& folder, int day, int cam,
               const std::vector<_struct_cnt_info>& rows) {
  for (const _struct_cnt_info& row : rows)
    DeleteStoreFile(MakeStorePath(folder, day, cam, row.hour, row.minute, row.rec_id));
  return 0;
}

bool CanTellRegisteredCameras() {
  std::string text;
  return !g_strConfigPath.empty() && platform::ReadWholeFile(g_strConfigPath, text) && !text.empty();
}

std::string RefusePurge(CRecoverLog& log, const char* module) {
  log.WriteLog(module, __LINE__, 1, 3, -1, -1,
               "{3022}DeleteUnregistered refused: no readable configuration [path:%s]",
               g_strConfigPath.c_str());
  return "The recordings of unregistered cameras were not deleted: the configuration file " +
         g_strConfigPath + " is missing, unreadable or empty, so no camera could be told apart. "
         "Nothing was changed.";
}
