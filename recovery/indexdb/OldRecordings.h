#pragma once
// The old idx_tb rows of a day read once for the fast merge: the rows a
// lookup by (rec_id, cam_id) can find, ordered by key, and the lookup that
// gives the row the lookup per recording would end with.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "recovery/common/IdxRecords.h"

namespace idxdb {

// The old idx_tb rows that a lookup by key can find, ordered by key (equal
// keys in table order), and for each key the last of them (the one the
// lookup per recording ends with). The merge asks in the recording list's
// order, which is key order, so the lookups walk the rows once.
class COldRecordings {
 public:
  std::vector<_struct_idx_info>& rows() { return m_rows; }
  // Orders the rows once all are read; a table written in key order, as the
  // recorder writes it, needs no sorting.
  void OrderByKey();
  // The last row of the key, or null.
  const _struct_idx_info* Find(const std::string& recId, int32_t camId);

 private:
  // rec_id bytes as memcmp orders them, then cam_id.
  using Key = std::pair<std::string_view, int32_t>;
  Key KeyOf(size_t row) const { return Key(m_rows[row].rec_id, m_rows[row].cam_id); }

  std::vector<_struct_idx_info> m_rows;
  std::vector<size_t> m_order;
  size_t m_next = 0;
};

// The old idx_tb rows of the backup at `bakDbPath`, read once. False when
// memory cannot answer the lookups exactly or a read failed.
bool ReadOldRecordings(const std::string& bakDbPath, COldRecordings& out);

}  // namespace idxdb
