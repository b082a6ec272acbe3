// CTavReadAhead: header regions read by a pool of threads ahead of the scan.
#include "recovery/recfile/TavReadAhead.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "platform/FileFaults.h"
#include "recovery/recfile/TavFile.h"

CTavReadAhead::CTavReadAhead(std::vector<std::string> paths, std::vector<bool> firstPictureWanted,
                             int readers, size_t window)
    : m_paths(std::move(paths)),
      m_firstPictureWanted(std::move(firstPictureWanted)),
      m_window(std::max<size_t>(window, 1)),
      m_maxReaders(std::max(readers, 0)) {
  AddReader();
}

bool CTavReadAhead::AddReader() {
  if (m_readers.size() >= static_cast<size_t>(m_maxReaders)) return false;
  // A thread that cannot be started leaves fewer reads in flight; with none
  // at all, the scan reads every file itself.
  try {
    m_readers.emplace_back([this] { ReadFiles(); });
  } catch (const std::system_error&) {
    m_maxReaders = static_cast<int>(m_readers.size());
    return false;
  }
  return true;
}

CTavReadAhead::~CTavReadAhead() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stop = true;
  }
  m_work.notify_all();
  for (std::thread& reader : m_readers) reader.join();
}

void CTavReadAhead::ReadFiles() {
  // Reads ahead only spare the scan work; a test's injected faults are meant
  // for the scan's own operations.
  const platform::ScopedFaultExemptThread exempt;
  std::unique_lock<std::mutex> lock(m_mutex);
  for (;;) {
    if (!m_stop && !HasWork()) {
      ++m_readersWaiting;
      m_work.wait(lock, [this] { return m_stop || HasWork(); });
      --m_readersWaiting;
    }
    if (m_stop) return;
    const size_t index = m_next++;
    const uint64_t generation = m_generation;
    m_slots.push_back(Slot{generation, false, CTavHeaderRegion()});
    lock.unlock();
    CTavHeaderRegion region;
    const bool warm = index < m_firstPictureWanted.size() && m_firstPictureWanted[index];
    region.Read(m_paths[index], m_expectedBytes.load(std::memory_order_relaxed), warm);
    if (region.GetState() == CTavHeaderRegion::State::Read)
      m_expectedBytes.store(region.UsedBytes(), std::memory_order_relaxed);
    lock.lock();
    // A read that began before an Invalidate, or of a file dropped since, is
    // not used.
    if (generation != m_generation || index < m_taken) continue;
    Slot& slot = m_slots[index - m_taken];
    slot.region = std::move(region);
    slot.done = true;
    if (m_scanWaiting) m_ready.notify_one();
  }
}

bool CTavReadAhead::HasWork() const { return m_next < m_paths.size() && m_next - m_taken < m_window; }

void CTavReadAhead::WakeReadersIfRoom() {
  if (m_readersWaiting > 0 && HasWork() && m_next - m_taken <= m_window / 2) m_work.notify_all();
}

bool CTavReadAhead::FindAhead(const std::string& path, size_t& index) const {
  const size_t end = std::min(m_paths.size(), m_taken + m_window);
  for (size_t i = m_taken; i < end; ++i) {
    if (m_paths[i] == path) {
      index = i;
      return true;
    }
  }
  return false;
}

void CTavReadAhead::DropBefore(size_t index) {
  while (m_taken < index) {
    if (!m_slots.empty()) m_slots.pop_front();
    ++m_taken;
  }
  m_next = std::max(m_next, m_taken);
}

bool CTavReadAhead::Take(const std::string& path, CTavHeaderRegion& region) {
  CTavHeaderRegion taken;
  {
    std::unique_lock<std::mutex> lock(m_mutex);
    size_t index = 0;
    if (m_readers.empty() || !FindAhead(path, index)) return false;
    DropBefore(index);
    // The file the scan waits for is always given to a reader.
    if (m_slots.empty()) m_work.notify_all();
    if (m_slots.empty() || !m_slots.front().done) {
      // The readers do not keep up (a cold disk): one more read in flight.
      if (HasWork()) AddReader();
      m_scanWaiting = true;
      m_ready.wait(lock, [this] { return !m_slots.empty() && m_slots.front().done; });
      m_scanWaiting = false;
    }
    taken = std::move(m_slots.front().region);
    m_slots.pop_front();
    ++m_taken;
    WakeReadersIfRoom();
  }
  if (taken.GetState() != CTavHeaderRegion::State::Read) return false;
  // The file as it is now must be the file that was read.
  TavFileStamp now;
  if (!m_stampsNow.StampOf(path, now) || !(now == taken.Stamp())) return false;
  region = std::move(taken);
  return true;
}

void CTavReadAhead::Invalidate() {
  // A repair or move may have changed folders too: each is opened anew.
  m_stampsNow.Forget();
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_generation;
    m_slots.clear();
    m_next = m_taken;
    if (m_readersWaiting > 0) m_work.notify_all();
  }
}
