#pragma once
// The reserve01 values of an old cnt_tb, read in one pass: for each minute
// key (rec_id, cam_id, hour, minute) the first non-NULL value in the table's
// row order, which is what a lookup by key that stops at its first value
// finds. Held compactly (one text store, an open-addressed hash of small
// entries) because a day of 64 cameras has about 92,000 minute rows.
#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace idxdb {

class COldMinuteReserves {
 public:
  // Reads the old cnt_tb on `db`. False when the table is not one whose
  // lookups memory can answer exactly (see IsPlainTable) or a read failed;
  // the object is then empty.
  bool Load(sqlite3* db);
  // Empties the object but keeps its memory for the next day's rows: the
  // largest day's table stays allocated instead of being faulted in anew
  // for every day.
  void Clear();

  // The value for a key, or false when no old row of the key has one.
  bool Find(std::string_view recId, int32_t camId, int32_t hour, int32_t minute, std::string& value) const;

  size_t size() const { return m_entries.size(); }
  // Bytes held, for the memory figures of the benchmarks.
  size_t MemoryBytes() const;

 private:
  struct Entry {
    uint64_t hash;
    uint32_t recOffset, recLength;
    uint32_t valueOffset, valueLength;
    int32_t camId, hour, minute;
  };

  static uint64_t Hash(std::string_view recId, int32_t camId, int32_t hour, int32_t minute);
  bool Matches(const Entry& entry, std::string_view recId, int32_t camId, int32_t hour, int32_t minute) const;
  // Adds the key unless it is already there (the first value wins); false
  // when the text store would outgrow its 32-bit offsets.
  bool AddIfAbsent(std::string_view recId, int32_t camId, int32_t hour, int32_t minute, std::string_view value);
  bool StoreText(std::string_view text, uint32_t& offset);
  void Grow();

  std::string m_texts;
  std::vector<Entry> m_entries;
  // Entry index + 1 (0 is a free slot) and the entry's hash bits, so that a
  // probe rarely has to look at an entry that is not the one sought.
  struct Slot {
    uint32_t index;
    uint32_t tag;
  };
  std::vector<Slot> m_slots;
  // The last stored rec_id: consecutive minute rows of one recording share it.
  uint32_t m_lastRecOffset = 0, m_lastRecLength = 0;
  bool m_hasLastRec = false;
};

}  // namespace idxdb
