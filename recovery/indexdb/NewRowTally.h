#pragma once
// The totals of the minute rows this manager has committed to the day's new
// database, kept while it inserts them, so that the merge need not read them
// back. It vouches for the database only while every change to the file was
// one of its own clean insertions: each commit moves SQLite's file change
// counter by exactly one, so any other writer, a failed row or a failed
// commit makes the tally step aside and the merge reads the database.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "recovery/indexdb/FileStamp.h"
#include "recovery/indexdb/IdxRecords.h"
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

  // Every recording with its totals in the order of the recording list
  // (rec_id, then cam_id).
  void Totals(std::vector<RecordingTotals>& out) const;

 private:
  struct Sums {
    int64_t start, end, size, img;
  };
  struct KeyHash {
    size_t operator()(const std::pair<std::string, int32_t>& key) const;
  };

  bool m_valid = false;
  uint32_t m_counter = 0;
  uint64_t m_rows = 0;
  std::unordered_map<std::pair<std::string, int32_t>, Sums, KeyHash> m_sums;
};

}  // namespace idxdb
