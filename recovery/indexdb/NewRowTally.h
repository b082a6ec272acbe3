#pragma once
// The totals of the minute rows this manager has committed to the day's new
// database, kept while it inserts them, so that the merge need not read them
// back. It vouches for the database only while every change to the file was
// one of its own clean insertions: each commit moves SQLite's file change
// counter by exactly one, so any other writer, a failed row or a failed
// commit makes the tally step aside and the merge reads the database.
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "recovery/common/IdxRecords.h"
#include "recovery/indexdb/FileStamp.h"
#include "recovery/indexdb/RecordingTotals.h"

namespace idxdb {

class CNewRowTally {
 public:
  // A fresh new database with both tables and no rows, at `counter`.
  void Start(uint32_t counter);
  void Invalidate();
  bool valid() const { return m_valid; }
  uint32_t counter() const { return m_counter; }
  uint64_t rowCount() const { return m_rows; }

  // Adds the rows of an insertion that committed every one of them; the
  // database is now at `counter`. Steps aside when a sum would overflow,
  // which SQLite reports as an error the merge must see.
  void AddCommitted(const std::vector<_struct_cnt_info>& rows, uint32_t counter);

  // Hands every recording with its totals over in the order of the
  // recording list (rec_id, then cam_id); the tally is then used up.
  void TakeTotals(std::vector<RecordingTotals>& out);

 private:
  struct Recording {
    std::string rec_id;
    int32_t cam_id;
    int64_t start, end, size, img;
  };
  using Key = std::pair<std::string_view, int32_t>;
  struct KeyHash {
    size_t operator()(const Key& key) const;
  };
  // Recording positions in key order: each insertion's rows come in key
  // order already, so sorted runs are merged rather than sorted anew.
  std::vector<size_t> OrderByKey() const;

  bool m_valid = false;
  uint32_t m_counter = 0;
  uint64_t m_rows = 0;
  // A deque keeps each recording where it is, so the keys can view its text.
  std::deque<Recording> m_recordings;
  std::unordered_map<Key, size_t, KeyHash> m_index;
};

}  // namespace idxdb
