#pragma once
// The read-ahead of the camera the run reads next, begun while the run still
// reads the camera before it: its files are listed on a thread of its own,
// without a log line or a change, and once the run is at the last files of
// the camera before, their header regions are read ahead (CTavReadAhead).
// The run takes that read-ahead only when its own listing, after the unite
// and leftover checks, gives exactly the same files; each region is then
// still checked against the file at its turn.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "recovery/common/IdxRecords.h"
#include "recovery/recfile/TavReadAhead.h"

// For each of `rows` (a camera's files in the run's order): whether it is the
// first file of a recording, whose picture size the run probes.
std::vector<bool> FirstFilesOfRecordings(const std::vector<_struct_cnt_info>& rows);

class CNextCameraReadAhead {
 public:
  // Starts listing camera `cam` of `day` below the save folder `folder`.
  CNextCameraReadAhead(std::string folder, int day, int cam);
  // Stops the listing and the reads; reads in flight end first.
  ~CNextCameraReadAhead();
  CNextCameraReadAhead(const CNextCameraReadAhead&) = delete;
  CNextCameraReadAhead& operator=(const CNextCameraReadAhead&) = delete;

  // The run is at the last files of the camera before: the reads may begin.
  void Release();
  // The read-ahead of `paths` when the listing found exactly these files, in
  // this order; nullptr otherwise. Waits for the listing to end.
  std::unique_ptr<CTavReadAhead> Adopt(const std::vector<std::string>& paths);

 private:
  void ListAndRead(const std::string& folder, int day, int cam);

  std::mutex m_mutex;
  std::condition_variable m_go;
  bool m_released = false;
  bool m_stopped = false;
  // Written by the listing thread, read once it has ended.
  std::vector<std::string> m_paths;
  std::unique_ptr<CTavReadAhead> m_readAhead;
  std::thread m_thread;
};
