/*
 * Sums committed minute rows per pair of rec_id and cam_id and hands the sums over sorted by that
 * pair. Start opens the tally, AddCommitted folds in each insertion, and TakeTotals empties it.
 * The index maps a key to a position in m_recordings, and its keys view the texts held there, so
 * the two are filled and cleared together. Once invalid, the tally ignores further rows until the
 * next Start.
 */
#include "recovery/indexdb/NewRowTally.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <numeric>

namespace idxdb {

size_t CNewRowTally::KeyHash::operator()(const Key& key) const {
  // Going through uint32_t keeps a negative cam_id from being sign-extended over the upper half
  // before the multiplication spreads it.
  return std::hash<std::string_view>{}(key.first) ^
         (static_cast<size_t>(static_cast<uint32_t>(key.second)) * 0x9E3779B97F4A7C15ULL);
}

void CNewRowTally::Start(uint32_t counter) {
  m_index.clear();
  m_recordings.clear();
  m_rows = 0;
  m_counter = counter;
  m_valid = true;
}

void CNewRowTally::Invalidate() {
  m_valid = false;
  m_index.clear();
  m_recordings.clear();
  m_rows = 0;
}

void CNewRowTally::AddCommitted(const std::vector<_struct_cnt_info>& rows, uint32_t counter) {
  if (!m_valid) return;
  Recording* last = nullptr;
  const _struct_cnt_info* lastRow = nullptr;
  for (const _struct_cnt_info& row : rows) {
    // Minute rows of one recording usually follow each other.
    if (lastRow == nullptr || lastRow->cam_id != row.cam_id || lastRow->rec_id != row.rec_id) {
      auto found = m_index.find(Key(row.rec_id, row.cam_id));
      if (found == m_index.end()) {
        // The first row supplies the starting bounds, so min and max need no sentinel; the sums
        // start at zero because this row is added below like the others.
        m_recordings.push_back(Recording{row.rec_id, row.cam_id, row.start_time, row.end_time, 0, 0});
        // The key must view the stored copy, not the caller's row, whose text may be gone after
        // the call.
        found = m_index.emplace(Key(m_recordings.back().rec_id, row.cam_id), m_recordings.size() - 1).first;
      }
      // This pointer stays good across later push_back calls, since a deque does not move its
      // elements when it grows at the end.
      last = &m_recordings[found->second];
    }
    lastRow = &row;
    last->start = std::min<int64_t>(last->start, row.start_time);
    last->end = std::max<int64_t>(last->end, row.end_time);
    if (__builtin_add_overflow(last->size, row.size, &last->size) ||
        __builtin_add_overflow(last->img, int64_t{row.img}, &last->img)) {
      // Some rows of this batch are already added by now, so the whole tally is dropped rather
      // than left half updated.
      Invalidate();
      return;
    }
  }
  m_rows += rows.size();
  m_counter = counter;
}

std::vector<size_t> CNewRowTally::OrderByKey() const {
  // ORDER BY rec_id,cam_id: bytes compared as memcmp (BINARY), then the integer.
  const auto less = [this](size_t a, size_t b) {
    return Key(m_recordings[a].rec_id, m_recordings[a].cam_id) <
           Key(m_recordings[b].rec_id, m_recordings[b].cam_id);
  };
  std::vector<size_t> order(m_recordings.size());
  std::iota(order.begin(), order.end(), size_t{0});
  // Bounds of the runs already in order, then pairs of runs merged until one
  // is left.
  std::vector<size_t> bounds{0};
  // A run ends where a key is smaller than the one before it: keys B, C, A, D give the bounds 0,
  // 2, 4. With no recordings the bounds are 0, 0 and the merge loop does not run.
  for (size_t i = 1; i < order.size(); ++i)
    if (less(order[i], order[i - 1])) bounds.push_back(i);
  bounds.push_back(order.size());
  while (bounds.size() > 2) {
    std::vector<size_t> merged{0};
    for (size_t run = 0; run + 1 < bounds.size(); run += 2) {
      if (run + 2 < bounds.size()) {
        std::inplace_merge(order.begin() + static_cast<std::ptrdiff_t>(bounds[run]),
                           order.begin() + static_cast<std::ptrdiff_t>(bounds[run + 1]),
                           order.begin() + static_cast<std::ptrdiff_t>(bounds[run + 2]), less);
        merged.push_back(bounds[run + 2]);
      } else {
        // An odd last run has no partner and is carried over: bounds 0, 2, 5, 9 become 0, 5, 9,
        // and the next pass gives 0, 9.
        merged.push_back(bounds[run + 1]);
      }
    }
    bounds = std::move(merged);
  }
  return order;
}

void CNewRowTally::TakeTotals(std::vector<RecordingTotals>& out) {
  // The order must be complete before the loop moves the texts out, as the comparison reads them.
  const std::vector<size_t> order = OrderByKey();
  out.clear();
  out.reserve(order.size());
  for (size_t position : order) {
    Recording& recording = m_recordings[position];
    // Read back as sqlite3_column_int would: the low 32 bits.
    out.push_back(RecordingTotals{std::move(recording.rec_id), recording.cam_id,
                                  static_cast<int32_t>(recording.start), static_cast<int32_t>(recording.end),
                                  recording.size, static_cast<int32_t>(recording.img)});
  }
  // The texts have moved out.
  Invalidate();
}

}  // namespace idxdb
