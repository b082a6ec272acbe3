#pragma once
// Drives a recovery run without a window, as the dialog does: fills the day
// list, starts the worker thread, polls the day records every few
// milliseconds, and records every stored record through the test seam.
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "recovery/indexdb/testing/DayDatabaseFixture.h"
#include "recovery/store/RecoverProcess.h"
#include "recovery/store/StorePaths.h"
#include "tests/recovery/store/ToolFolderFixture.h"
#include "tests/support/TempFolder.h"
#include "tools/tavgen/TavGen.h"

namespace testsupport {

inline constexpr int kDay = 20240105;
inline constexpr int kNextDay = 20240106;

struct Update {
  int index;
  _struct_item_info item;
};

class RunHarness {
 public:
  // `saveName` (UTF-8) names the save folder inside the tool folder.
  explicit RunHarness(const std::string& saveName = "save")
      : m_save(platform::JoinPath(m_tool.Path(), saveName)) {
    std::filesystem::create_directories(FsPath(m_save));
    // Built after the tool folder: its log objects take the program path.
    process = std::make_unique<CRecoverProcess>();
    process->m_strRecoverFolder = m_save;
    process->SetItemObserverForTesting([this](int index, const _struct_item_info& item) {
      m_updates.push_back({index, item});
      if (onUpdate) onUpdate(index, item);
    });
  }

  const ToolFolder& Tool() const { return m_tool; }
  const std::string& Save() const { return m_save; }

  // Writes recordings below the save folder; gives the written paths.
  std::vector<std::string> Write(const std::vector<tavgen::StoreRecording>& recordings) {
    int result = 0;
    std::vector<std::string> paths = tavgen::WriteStore(m_save, recordings, 7, &result);
    EXPECT_EQ(result, 0);
    return paths;
  }

  std::string DayFolder(int day) const { return MakeStorePath(m_save, day, -1, -1, -1, ""); }
  std::string DbPath(int day) const {
    return platform::JoinPath(DayFolder(day), std::to_string(day) + ".db");
  }

  // One record per day, all selected in order.
  void SelectDays(const std::vector<int>& days) {
    process->m_arItemInfo.clear();
    process->m_arSelect.clear();
    for (int day : days) {
      _struct_item_info item;
      item.nDay = day;
      process->m_arSelect.push_back(static_cast<int32_t>(process->m_arItemInfo.size()));
      process->m_arItemInfo.push_back(item);
    }
  }

  // Runs on a worker thread and polls until it has ended.
  void Run() {
    process->ResetPendingItems();
    process->PrepareRunStates();
    m_updates.clear();
    polled.clear();
    std::thread worker(RecoverThreadProc, process.get());
    do {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      for (size_t i = 0; i < process->m_arItemInfo.size(); ++i)
        polled.push_back({static_cast<int>(i), process->GetItemInfo(static_cast<int>(i))});
    } while (process->m_nRunState.load() != kRunStateEnded);
    worker.join();
  }

  _struct_item_info Item(int index) { return process->GetItemInfo(index); }

  // Stored records of one day, in order.
  std::vector<_struct_item_info> UpdatesOf(int index) const {
    std::vector<_struct_item_info> items;
    for (const Update& update : m_updates)
      if (update.index == index) items.push_back(update.item);
    return items;
  }

  std::unique_ptr<CRecoverProcess> process;
  std::function<void(int, const _struct_item_info&)> onUpdate;
  std::vector<Update> polled;

 private:
  ToolFolder m_tool;
  std::string m_save;
  std::vector<Update> m_updates;
};

// A recording of `seconds` seconds at one picture a second.
inline tavgen::StoreRecording Recording(int camera, int hour, int minute, int seconds, int day = kDay) {
  tavgen::StoreRecording r;
  r.day = day;
  r.camera = camera;
  r.hour = hour;
  r.minute = minute;
  r.duration_s = seconds;
  r.width = 160;
  r.height = 120;
  return r;
}

// Damages a written file in place.
inline void Damage(const std::string& path, tavgen::Damage damage, int param = 0) {
  std::vector<uint8_t> bytes = tavgen::ReadBytes(path);
  ASSERT_TRUE(tavgen::ApplyDamage(bytes, damage, param)) << tavgen::DamageName(damage);
  ASSERT_EQ(tavgen::WriteBytes(path, bytes), 0);
}

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline int64_t FileSize(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 ? status.st_size : -1;
}

// Names in a folder, sorted.
inline std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace testsupport
