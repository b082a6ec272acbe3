#pragma once
// The header regions of the files a scan is about to ask for, read by a small
// pool of threads while the scan works on the file before them, so that a
// cold disk has several reads to do at a time and the scan finds its bytes
// in memory. The scan itself stays one ordered sequence: it takes the regions
// in its own order, and a file that changed since it was read ahead (another
// file, length or modification at the path) is left for the scan to read.
// A reader may still hold a file open, for a read an invalidation has made
// useless, when the scan repairs or deletes that file: the file layer's
// opens must allow that (on Windows, share deletion).
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "recovery/recfile/TavFile.h"
#include "recovery/recfile/TavHeaderRegion.h"

class CTavReadAhead {
 public:
  // Reads in flight at most, enough to keep an SSD or a small RAID busy (a
  // cold day's reads take about a third less time with 8 than with 4, and
  // about an eighth less again with 16: bench/README.md). One reader starts with the
  // read-ahead, another each time the scan has to wait for a file while
  // there is more to read, so a warm disk, or a camera of a few files, keeps
  // to one or two threads.
  static constexpr int kReaders = 16;
  // Regions held at most (read, or being read), whatever the number of
  // files: at most 64 KiB each, mostly 4 KiB.
  static constexpr size_t kWindow = 64;

  // Starts reading `paths`, in this order, the order the scan asks for them;
  // for the files `firstPictureWanted` marks (the first of a recording, whose
  // picture size is probed), the first picture is asked of the disk as well.
  explicit CTavReadAhead(std::vector<std::string> paths, std::vector<bool> firstPictureWanted = {},
                         int readers = kReaders, size_t window = kWindow);
  // Stops the readers; reads in flight end first.
  ~CTavReadAhead();
  CTavReadAhead(const CTavReadAhead&) = delete;
  CTavReadAhead& operator=(const CTavReadAhead&) = delete;

  // The region of `path` as read ahead, waiting for its read if it is under
  // way. False when `path` is not among the next files, was read ahead but
  // could not be read, or has changed since: the caller reads it itself.
  // Files before `path` that were never asked for are dropped.
  bool Take(const std::string& path, CTavHeaderRegion& region);
  // Forgets everything read so far (a file was repaired, deleted or moved
  // aside): the files not yet taken are read anew.
  void Invalidate();

 private:
  struct Slot {
    uint64_t generation = 0;
    bool done = false;
    CTavHeaderRegion region;
  };

  // Starts one more reader unless there are `m_maxReaders`; false when none
  // was started. Called on the scan's thread only.
  bool AddReader();
  void ReadFiles();
  bool FindAhead(const std::string& path, size_t& index) const;
  void DropBefore(size_t index);
  bool HasWork() const;
  void WakeReadersIfRoom();

  const std::vector<std::string> m_paths;
  const std::vector<bool> m_firstPictureWanted;
  const size_t m_window;
  std::mutex m_mutex;
  std::condition_variable m_work;   // a reader waits for a file to read
  std::condition_variable m_ready;  // the scan waits for a region
  std::deque<Slot> m_slots;         // files m_taken .. m_next - 1
  size_t m_taken = 0;               // the first file not yet taken or dropped
  size_t m_next = 0;                // the next file to hand to a reader
  uint64_t m_generation = 0;        // counts Invalidate
  bool m_stop = false;
  // Who waits: the scan is woken only when it waits, the readers (warm,
  // mostly waiting for room) only once half the window is free again, so
  // that a wake-up reads several files.
  bool m_scanWaiting = false;
  int m_readersWaiting = 0;
  // The files of a camera are mostly alike: what the last one needed is the
  // first read of the next.
  std::atomic<int64_t> m_expectedBytes{CTavHeaderRegion::kDefaultFirstRead};
  int m_maxReaders;
  std::vector<std::thread> m_readers;
  // The scan's check of each file as it is now, by name in its hour folder
  // (the scan's thread only).
  TavFileStampReader m_stampsNow;
};
