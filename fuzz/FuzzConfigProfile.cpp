// The configuration reader and the profile functions on an arbitrary
// config4.ini. A single-key write must read back as written and must not
// change what the reader sees in the other sections.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/Profile.h"
#include "recovery/common/Config.h"

namespace {

// Clears the global table first, so that no entry of an earlier load can remain. The result is a
// copy without MAIN, the section this target writes to, so two results can be compared whole.
config_map LoadTable() {
  config_table.clear();
  load_config();
  config_map table = config_table;
  table.erase("MAIN");
  return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The static's initialiser runs once per process, so the lock setting is in place before the
  // first load and stays for later inputs.
  static const bool shortLock = [] {
    set_config_lock_retry(platform::LockRetry{1, std::chrono::milliseconds(0)});
    return true;
  }();
  (void)shortLock;

  fuzz::ScratchFolder folder;
  g_strConfigPath = folder.Write("config4.ini", data, size);
  if (g_strConfigPath.empty()) return 0;

  const config_map before = LoadTable();
  std::vector<std::string> cameras;
  get_camera_sections(cameras);
  std::string value;
  for (const std::string& section : cameras) {
    // The section names come from the input and the results are dropped: these reads only have to
    // return.
    get_config_value(section, "CamSaveFolder", "");
    platform::GetPrivateProfileStringA(section, "CameraName", "", value, g_strConfigPath);
    platform::GetPrivateProfileStringA(section, "CamSaveFolder", "", value, g_strConfigPath, 8);
  }
  platform::GetPrivateProfileIntA("MAIN", "RepairDate", -1, g_strConfigPath);
  platform::GetPrivateProfileIntA("MAIN", "AutoRepairFailCounter", 0, g_strConfigPath);
  platform::GetPrivateProfileStringA("MAIN", "RepairFolder", "", value, g_strConfigPath);

  fuzz::Expect(platform::WritePrivateProfileStringA("MAIN", "RepairDate", "20240105", g_strConfigPath),
               "a plain key can be written");
  platform::GetPrivateProfileStringA("MAIN", "RepairDate", "", value, g_strConfigPath);
  fuzz::Expect(value == "20240105", "the written value reads back");
  fuzz::Expect(platform::GetPrivateProfileIntA("MAIN", "RepairDate", -1, g_strConfigPath) == 20240105,
               "the written number reads back");
  // The second load has to follow the write, as it reads the changed file. The new RepairDate is
  // no difference here, because MAIN is erased from both tables.
  fuzz::Expect(LoadTable() == before, "other sections unchanged by a single-key write");
  return 0;
}
