// CNextCameraReadAhead: the next camera's files listed and read ahead.
#include "recovery/store/CameraReadAhead.h"

#include <system_error>
#include <utility>

#include "platform/FileFaults.h"
#include "recovery/store/CameraScan.h"
#include "recovery/store/StorePaths.h"

std::vector<bool> FirstFilesOfRecordings(const std::vector<_struct_cnt_info>& rows) {
  std::vector<bool> first(rows.size());
  for (size_t i = 0; i < rows.size(); ++i)
    first[i] = i == 0 || rows[i].rec_id != rows[i - 1].rec_id || rows[i].cam_id != rows[i - 1].cam_id;
  return first;
}

CNextCameraReadAhead::CNextCameraReadAhead(std::string folder, int day, int cam) {
  // Without a thread nothing is read ahead: the run reads the files itself.
  try {
    m_thread = std::thread([this, folder = std::move(folder), day, cam] { ListAndRead(folder, day, cam); });
  } catch (const std::system_error&) {
  }
}

CNextCameraReadAhead::~CNextCameraReadAhead() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stopped = true;
  }
  m_go.notify_all();
  if (m_thread.joinable()) m_thread.join();
}

void CNextCameraReadAhead::Release() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_released) return;
    m_released = true;
  }
  m_go.notify_all();
}

std::unique_ptr<CTavReadAhead> CNextCameraReadAhead::Adopt(const std::vector<std::string>& paths) {
  Release();
  if (m_thread.joinable()) m_thread.join();
  if (paths != m_paths) return nullptr;
  return std::move(m_readAhead);
}

void CNextCameraReadAhead::ListAndRead(const std::string& folder, int day, int cam) {
  // Like the reads ahead, the listing only spares the run work; a test's
  // injected faults are meant for the run's own operations.
  const platform::ScopedFaultExemptThread exempt;
  std::vector<_struct_cnt_info> rows;
  // A single file has nothing to read ahead of.
  if (!PeekRecordedList(folder, day, cam, rows) || rows.size() < 2) return;
  std::vector<std::string> paths;
  paths.reserve(rows.size());
  for (const _struct_cnt_info& row : rows)
    paths.push_back(MakeStorePath(folder, day, row.cam_id, row.hour, row.minute, row.rec_id));
  {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_go.wait(lock, [this] { return m_released || m_stopped; });
    if (m_stopped) return;
  }
  m_readAhead = std::make_unique<CTavReadAhead>(paths, FirstFilesOfRecordings(rows));
  m_paths = std::move(paths);
}
