/*
 * Loads the non-null reserve01 values of cnt_tb into memory and answers lookups by recording, hour
 * and minute. Load reads the rows in one pass, RecordingFor numbers the recordings, and
 * GroupMinutes then lays out each recording's minutes as one sorted stretch. Find needs that
 * layout: it gets the recording through a hash table and searches its stretch by halves. All texts
 * lie in one string and are referred to by offset and length. RecordingFor and Find share
 * m_lastRecording as a shortcut for repeated keys.
 */
#include "recovery/indexdb/OldMinuteReserves.h"

#include <algorithm>
#include <functional>
#include <limits>

#include "recovery/indexdb/IdxSchema.h"
#include "recovery/indexdb/PlainTableCheck.h"
#include "recovery/indexdb/SqliteHandles.h"
#include "recovery/indexdb/StoredIntegers.h"

namespace idxdb {
namespace {

constexpr const char kSelectOldReservesSql[] =
    "SELECT rec_id,cam_id,hour,minute,reserve01 FROM cnt_tb WHERE reserve01 IS NOT NULL;";

// A lookup binds the key as text and 32-bit integers: only a stored text
// rec_id and stored integers in 32-bit range can ever equal them.
bool ReadKeyInteger(const ColumnValue& column, int32_t& out) { return ReadStoredInt32(column, out); }

template <typename T>
bool KeyLess(const T& a, const T& b) {
  // Hour decides before minute, so 9:59 sorts before 10:00.
  return a.hour != b.hour ? a.hour < b.hour : a.minute < b.minute;
}

}  // namespace

void COldMinuteReserves::Clear() {
  m_texts.clear();
  m_recordings.clear();
  // The slots are zeroed but keep their number, so a later load starts with the table already
  // grown. Index 0 marks a free slot.
  std::fill(m_slots.begin(), m_slots.end(), Slot{0, 0});
  m_minutes.clear();
  m_rowMinutes.clear();
  m_rowRecordings.clear();
  m_lastRecording = kNone;
}

bool COldMinuteReserves::Load(sqlite3* db) {
  Clear();
  if (!IsPlainTable(db, kCntTableName, kCreateCntTableSql)) return false;
  SqliteStatement stmt;
  if (stmt.Prepare(db, kSelectOldReservesSql) != SQLITE_OK) return false;
  int rc = SQLITE_ROW;
  while ((rc = stmt.Step()) == SQLITE_ROW) {
    Minute m{};
    int32_t camId = 0;
    const ColumnValue recId = stmt.Column(0);
    // Such a row is skipped without failing the load.
    if (recId.Type() != SQLITE_TEXT || !ReadKeyInteger(stmt.Column(1), camId) ||
        !ReadKeyInteger(stmt.Column(2), m.hour) || !ReadKeyInteger(stmt.Column(3), m.minute))
      continue;
    // The table is a UTF-8 one (IsPlainTable), so stored bytes are the texts.
    const uint32_t recording = RecordingFor(recId.Text(), camId);
    const std::string_view value = stmt.Column(4).Text();
    m.valueLength = static_cast<uint32_t>(value.size());
    // Row numbers, recording numbers and text offsets are kept in 32 bits. When one would not fit,
    // everything is dropped, so that no partial set of values can answer a lookup.
    if (recording == kNone || m_rowMinutes.size() >= kNone || !StoreText(value, m.valueOffset)) {
      Clear();
      return false;
    }
    m_rowMinutes.push_back(m);
    m_rowRecordings.push_back(recording);
  }
  // The loop also ends on an SQLite error, and the rows read until then are not a complete set.
  if (rc != SQLITE_DONE) {
    Clear();
    return false;
  }
  GroupMinutes();
  return true;
}

void COldMinuteReserves::GroupMinutes() {
  // A stable counting sort by recording keeps each recording's rows in
  // table order.
  for (Recording& r : m_recordings) r.count = 0;
  for (uint32_t recording : m_rowRecordings) ++m_recordings[recording].count;
  uint32_t next = 0;
  for (Recording& r : m_recordings) {
    // Running sums turn counts into start positions: counts 2, 1, 3 give 0, 2, 5.
    r.first = next;
    next += r.count;
  }
  m_minutes.resize(m_rowMinutes.size());
  std::vector<uint32_t>& fill = m_rowRecordings;  // reused: row -> position
  std::vector<uint32_t> cursor(m_recordings.size());
  for (size_t i = 0; i < m_recordings.size(); ++i) cursor[i] = m_recordings[i].first;
  // Each row goes to its recording's next free position, and the cursor moves on by one.
  for (size_t row = 0; row < m_rowMinutes.size(); ++row) m_minutes[cursor[fill[row]]++] = m_rowMinutes[row];
  m_rowMinutes.clear();
  m_rowRecordings.clear();

  // Sort each recording's minutes (stable: the first row of a key stays
  // first), drop later rows of the same key, and close the gaps.
  uint32_t write = 0;
  // Compacting in place works because write never passes the position being read: rows are only
  // dropped. The old first and count must be read before they are replaced below.
  for (Recording& r : m_recordings) {
    auto begin = m_minutes.begin() + r.first, end = begin + r.count;
    if (!std::is_sorted(begin, end, KeyLess<Minute>)) std::stable_sort(begin, end, KeyLess<Minute>);
    const uint32_t first = write;
    for (auto it = begin; it != end; ++it) {
      // In sorted order "not less" means equal. The test against first keeps a recording's first
      // minute from being compared with the previous recording's last one. With 10:05, 10:05,
      // 10:06 the second row is dropped.
      if (write > first && !KeyLess(m_minutes[write - 1], *it)) continue;  // same key as the one kept
      m_minutes[write++] = *it;
    }
    r.first = first;
    r.count = write - first;
  }
  m_minutes.resize(write);
}

uint64_t COldMinuteReserves::Hash(std::string_view recId, int32_t camId) {
  const uint64_t h =
      (std::hash<std::string_view>{}(recId) ^ static_cast<uint32_t>(camId)) * 0x9E3779B97F4A7C15ULL;
  // The slot comes from the low bits and the tag from the high ones; folding the high half down
  // lets it influence the slot too.
  return h ^ (h >> 32);
}

bool COldMinuteReserves::IsRecording(uint32_t index, std::string_view recId, int32_t camId) const {
  const Recording& r = m_recordings[index];
  return r.camId == camId && std::string_view(m_texts).substr(r.recOffset, r.recLength) == recId;
}

uint32_t COldMinuteReserves::FindRecording(std::string_view recId, int32_t camId) const {
  if (m_slots.empty()) return kNone;
  const uint64_t hash = Hash(recId, camId);
  const uint32_t tag = static_cast<uint32_t>(hash >> 32);
  // The number of slots is a power of two, so the mask replaces a division.
  const size_t mask = m_slots.size() - 1;
  // Linear probing stops at a free slot, which exists because at most half the slots are used. The
  // tag avoids most text comparisons, but only IsRecording decides.
  for (size_t slot = hash & mask; m_slots[slot].index != 0; slot = (slot + 1) & mask) {
    if (m_slots[slot].tag == tag && IsRecording(m_slots[slot].index - 1, recId, camId))
      return m_slots[slot].index - 1;
  }
  return kNone;
}

uint32_t COldMinuteReserves::RecordingFor(std::string_view recId, int32_t camId) {
  // Consecutive rows of the same recording need no hashing here.
  if (m_lastRecording != kNone && IsRecording(m_lastRecording, recId, camId)) return m_lastRecording;
  uint32_t found = FindRecording(recId, camId);
  if (found == kNone) {
    // Slots hold the index plus one, and that must stay below kNone.
    if (m_recordings.size() + 1 >= kNone) return kNone;
    Recording r{Hash(recId, camId), 0, static_cast<uint32_t>(recId.size()), camId, 0, 0};
    if (!StoreText(recId, r.recOffset)) return kNone;
    m_recordings.push_back(r);
    found = static_cast<uint32_t>(m_recordings.size() - 1);
    // The table is kept at most half full: the first recording creates 1024 slots, and the 513th
    // doubles them, as 1026 exceeds 1024.
    if (m_recordings.size() * 2 > m_slots.size()) {
      GrowSlots();  // places every recording, the new one included
    } else {
      const size_t mask = m_slots.size() - 1;
      size_t slot = r.hash & mask;
      while (m_slots[slot].index != 0) slot = (slot + 1) & mask;
      m_slots[slot] = Slot{found + 1, static_cast<uint32_t>(r.hash >> 32)};
    }
  }
  m_lastRecording = found;
  return found;
}

bool COldMinuteReserves::Find(std::string_view recId, int32_t camId, int32_t hour, int32_t minute,
                              std::string& value) {
  // Lookups that stay within one recording skip the hash table. A miss resets the shortcut to
  // kNone.
  if (m_lastRecording == kNone || !IsRecording(m_lastRecording, recId, camId)) {
    m_lastRecording = FindRecording(recId, camId);
    if (m_lastRecording == kNone) return false;
  }
  const Recording& r = m_recordings[m_lastRecording];
  const auto begin = m_minutes.begin() + r.first, end = begin + r.count;
  const Minute key{hour, minute, 0, 0};
  // Needs the hour and minute order made by GroupMinutes. It yields the first minute not before
  // the key, so the next line must still check for equality.
  const auto it = std::lower_bound(begin, end, key, KeyLess<Minute>);
  if (it == end || it->hour != hour || it->minute != minute) return false;
  value.assign(m_texts, it->valueOffset, it->valueLength);
  return true;
}

bool COldMinuteReserves::StoreText(std::string_view text, uint32_t& offset) {
  // Checked before appending, so each stored offset and length fits in 32 bits.
  if (m_texts.size() + text.size() > std::numeric_limits<uint32_t>::max()) return false;
  if (m_texts.capacity() == 0) m_texts.reserve(size_t{64} * 1024);
  offset = static_cast<uint32_t>(m_texts.size());
  m_texts.append(text);
  return true;
}

void COldMinuteReserves::GrowSlots() {
  size_t size = m_slots.empty() ? 1024 : m_slots.size();
  while (m_recordings.size() * 2 > size) size *= 2;
  std::vector<Slot> slots(size, Slot{0, 0});
  const size_t mask = size - 1;
  // Recordings are distinct, so a free slot is all that is sought, and the saved hash spares
  // reading the texts again.
  for (size_t i = 0; i < m_recordings.size(); ++i) {
    size_t slot = m_recordings[i].hash & mask;
    while (slots[slot].index != 0) slot = (slot + 1) & mask;
    slots[slot] = Slot{static_cast<uint32_t>(i + 1), static_cast<uint32_t>(m_recordings[i].hash >> 32)};
  }
  m_slots.swap(slots);
}

// Counts reserved capacity rather than used size, so the cleared row lists still count.
size_t COldMinuteReserves::MemoryBytes() const {
  return m_texts.capacity() + m_recordings.capacity() * sizeof(Recording) +
         m_slots.capacity() * sizeof(Slot) + m_minutes.capacity() * sizeof(Minute) +
         m_rowMinutes.capacity() * sizeof(Minute) + m_rowRecordings.capacity() * sizeof(uint32_t);
}

}  // namespace idxdb
