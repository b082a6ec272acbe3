#include "recovery/indexdb/NewRowTally.h"

#include <algorithm>
#include <functional>

namespace idxdb {

size_t CNewRowTally::KeyHash::operator()(const std::pair<std::string, int32_t>& key) const {
  return std::hash<std::string>{}(key.first) ^ (static_cast<size_t>(static_cast<uint32_t>(key.second)) * 0x9E3779B97F4A7C15ULL);
}

void CNewRowTally::Start(uint32_t counter) {
  m_sums.clear();
  m_rows = 0;
  m_counter = counter;
  m_valid = true;
}

void CNewRowTally::Invalidate() {
  m_valid = false;
  m_sums.clear();
  m_rows = 0;
}

void CNewRowTally::AddCommitted(const std::vector<_struct_cnt_info>& rows, uint32_t counter) {
  if (!m_valid) return;
  Sums* last = nullptr;
  const _struct_cnt_info* lastRow = nullptr;
  for (const _struct_cnt_info& row : rows) {
    // Minute rows of one recording usually follow each other.
    if (lastRow == nullptr || lastRow->cam_id != row.cam_id || lastRow->rec_id != row.rec_id) {
      auto [it, fresh] = m_sums.try_emplace(std::make_pair(row.rec_id, row.cam_id),
                                            Sums{row.start_time, row.end_time, 0, 0});
      last = &it->second;
    }
    lastRow = &row;
    last->start = std::min<int64_t>(last->start, row.start_time);
    last->end = std::max<int64_t>(last->end, row.end_time);
    if (__builtin_add_overflow(last->size, row.size, &last->size) ||
        __builtin_add_overflow(last->img, int64_t{row.img}, &last->img)) {
      Invalidate();
      return;
    }
  }
  m_rows += rows.size();
  m_counter = counter;
}

void CNewRowTally::Totals(std::vector<RecordingTotals>& out) const {
  // ORDER BY rec_id,cam_id: bytes compared as memcmp (BINARY), then the integer.
  std::vector<const std::pair<const std::pair<std::string, int32_t>, Sums>*> order;
  order.reserve(m_sums.size());
  for (const auto& entry : m_sums) order.push_back(&entry);
  std::sort(order.begin(), order.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
  out.clear();
  out.reserve(order.size());
  for (const auto* entry : order) {
    const Sums& sums = entry->second;
    // Read back as sqlite3_column_int would: the low 32 bits.
    out.push_back(RecordingTotals{entry->first.first, entry->first.second, static_cast<int32_t>(sums.start),
                                  static_cast<int32_t>(sums.end), sums.size, static_cast<int32_t>(sums.img)});
  }
}

}  // namespace idxdb
