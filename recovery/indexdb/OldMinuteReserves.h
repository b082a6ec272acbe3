#pragma once
// The reserve01 values of an old cnt_tb, read in one pass: for each minute
// key (rec_id, cam_id, hour, minute) the first non-NULL value in the table's
// row order, which is what a lookup by key that stops at its first value
// finds. Held compactly because a day of 64 cameras has about 92,000 minute
// rows: one text store, one small record per recording (rec_id, cam_id) and
// one 16-byte record per minute, the minutes of a recording side by side and
// sorted, so that looking up a recording's minutes one after the other stays
// within a few cache lines.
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
  bool Find(std::string_view recId, int32_t camId, int32_t hour, int32_t minute, std::string& value);

  size_t size() const { return m_minutes.size(); }
  // Bytes held, for the memory figures of the benchmarks.
  size_t MemoryBytes() const;

 private:
  struct Recording {
    uint64_t hash;
    uint32_t recOffset, recLength;
    int32_t camId;
    uint32_t first, count;  // range of m_minutes
  };
  struct Minute {
    int32_t hour, minute;
    uint32_t valueOffset, valueLength;
  };
  // Recording index + 1 (0 is a free slot) and hash bits, so that a probe
  // rarely has to look at a recording that is not the one sought.
  struct Slot {
    uint32_t index;
    uint32_t tag;
  };
  static constexpr uint32_t kNone = UINT32_MAX;

  static uint64_t Hash(std::string_view recId, int32_t camId);
  bool IsRecording(uint32_t index, std::string_view recId, int32_t camId) const;
  uint32_t FindRecording(std::string_view recId, int32_t camId) const;
  // The recording's index, added when new; kNone when the text store would
  // outgrow its 32-bit offsets.
  uint32_t RecordingFor(std::string_view recId, int32_t camId);
  bool StoreText(std::string_view text, uint32_t& offset);
  void GrowSlots();
  // Puts the minutes read in row order side by side per recording, sorted
  // by hour and minute, keeping the first of equal keys.
  void GroupMinutes();

  std::string m_texts;
  std::vector<Recording> m_recordings;
  std::vector<Slot> m_slots;
  std::vector<Minute> m_minutes;
  // While reading: each row's minute and recording, in row order.
  std::vector<Minute> m_rowMinutes;
  std::vector<uint32_t> m_rowRecordings;
  // The recording of the previous row read or looked up: minute rows of one
  // recording usually come one after the other.
  uint32_t m_lastRecording = kNone;
};

}  // namespace idxdb
