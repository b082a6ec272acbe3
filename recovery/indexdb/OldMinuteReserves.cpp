#include "recovery/indexdb/OldMinuteReserves.h"

#include <algorithm>
#include <functional>
#include <limits>

#include "recovery/indexdb/IdxSchema.h"
#include "recovery/indexdb/PlainTableCheck.h"
#include "recovery/indexdb/SqliteHandles.h"

namespace idxdb {
namespace {

constexpr const char kSelectOldReservesSql[] =
    "SELECT rec_id,cam_id,hour,minute,reserve01 FROM cnt_tb WHERE reserve01 IS NOT NULL;";

// A lookup binds the key as text and 32-bit integers: only a stored text
// rec_id and stored integers in 32-bit range can ever equal them.
bool ReadKeyInteger(const SqliteStatement& stmt, int column, int32_t& out) {
  if (stmt.ColumnType(column) != SQLITE_INTEGER) return false;
  const int64_t value = stmt.ColumnInt64(column);
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) return false;
  out = static_cast<int32_t>(value);
  return true;
}

}  // namespace

void COldMinuteReserves::Clear() {
  m_texts.clear();
  m_entries.clear();
  std::fill(m_slots.begin(), m_slots.end(), Slot{0, 0});
  m_hasLastRec = false;
}

bool COldMinuteReserves::Load(sqlite3* db) {
  Clear();
  if (!IsPlainTable(db, kCntTableName, kCreateCntTableSql)) return false;
  SqliteStatement stmt;
  if (stmt.Prepare(db, kSelectOldReservesSql) != SQLITE_OK) return false;
  int rc;
  while ((rc = stmt.Step()) == SQLITE_ROW) {
    int32_t camId, hour, minute;
    if (stmt.ColumnType(0) != SQLITE_TEXT || !ReadKeyInteger(stmt, 1, camId) || !ReadKeyInteger(stmt, 2, hour) ||
        !ReadKeyInteger(stmt, 3, minute))
      continue;
    if (!AddIfAbsent(stmt.ColumnTextView(0), camId, hour, minute, stmt.ColumnTextView(4))) {
      Clear();
      return false;
    }
  }
  if (rc != SQLITE_DONE) Clear();
  return rc == SQLITE_DONE;
}

uint64_t COldMinuteReserves::Hash(std::string_view recId, int32_t camId, int32_t hour, int32_t minute) {
  uint64_t h = std::hash<std::string_view>{}(recId);
  for (int32_t part : {camId, hour, minute}) h = (h ^ static_cast<uint32_t>(part)) * 0x100000001b3ULL;
  return h ^ (h >> 29);
}

bool COldMinuteReserves::Matches(const Entry& entry, std::string_view recId, int32_t camId, int32_t hour,
                                 int32_t minute) const {
  return entry.camId == camId && entry.hour == hour && entry.minute == minute &&
         std::string_view(m_texts).substr(entry.recOffset, entry.recLength) == recId;
}

bool COldMinuteReserves::Find(std::string_view recId, int32_t camId, int32_t hour, int32_t minute,
                              std::string& value) const {
  if (m_slots.empty()) return false;
  const uint64_t hash = Hash(recId, camId, hour, minute);
  const uint32_t tag = static_cast<uint32_t>(hash >> 32);
  const size_t mask = m_slots.size() - 1;
  for (size_t slot = hash & mask; m_slots[slot].index != 0; slot = (slot + 1) & mask) {
    if (m_slots[slot].tag != tag) continue;
    const Entry& entry = m_entries[m_slots[slot].index - 1];
    if (entry.hash == hash && Matches(entry, recId, camId, hour, minute)) {
      value.assign(m_texts, entry.valueOffset, entry.valueLength);
      return true;
    }
  }
  return false;
}

bool COldMinuteReserves::StoreText(std::string_view text, uint32_t& offset) {
  if (m_texts.size() + text.size() > std::numeric_limits<uint32_t>::max()) return false;
  offset = static_cast<uint32_t>(m_texts.size());
  m_texts.append(text);
  return true;
}

bool COldMinuteReserves::AddIfAbsent(std::string_view recId, int32_t camId, int32_t hour, int32_t minute,
                                     std::string_view value) {
  if (m_entries.size() + 1 >= std::numeric_limits<uint32_t>::max()) return false;
  if ((m_entries.size() + 1) * 2 > m_slots.size()) Grow();
  if (m_texts.capacity() == 0) m_texts.reserve(64 * 1024);
  const uint64_t hash = Hash(recId, camId, hour, minute);
  const uint32_t tag = static_cast<uint32_t>(hash >> 32);
  const size_t mask = m_slots.size() - 1;
  size_t slot = hash & mask;
  for (; m_slots[slot].index != 0; slot = (slot + 1) & mask) {
    if (m_slots[slot].tag != tag) continue;
    const Entry& entry = m_entries[m_slots[slot].index - 1];
    if (entry.hash == hash && Matches(entry, recId, camId, hour, minute)) return true;
  }
  Entry entry{hash, 0, static_cast<uint32_t>(recId.size()), 0, static_cast<uint32_t>(value.size()), camId, hour, minute};
  if (m_hasLastRec && std::string_view(m_texts).substr(m_lastRecOffset, m_lastRecLength) == recId) {
    entry.recOffset = m_lastRecOffset;
  } else {
    if (!StoreText(recId, entry.recOffset)) return false;
    m_lastRecOffset = entry.recOffset;
    m_lastRecLength = entry.recLength;
    m_hasLastRec = true;
  }
  if (!StoreText(value, entry.valueOffset)) return false;
  m_entries.push_back(entry);
  m_slots[slot] = Slot{static_cast<uint32_t>(m_entries.size()), tag};
  return true;
}

void COldMinuteReserves::Grow() {
  std::vector<Slot> slots(m_slots.empty() ? 1024 : m_slots.size() * 2, Slot{0, 0});
  const size_t mask = slots.size() - 1;
  for (size_t i = 0; i < m_entries.size(); ++i) {
    size_t slot = m_entries[i].hash & mask;
    while (slots[slot].index != 0) slot = (slot + 1) & mask;
    slots[slot] = Slot{static_cast<uint32_t>(i + 1), static_cast<uint32_t>(m_entries[i].hash >> 32)};
  }
  m_slots.swap(slots);
}

size_t COldMinuteReserves::MemoryBytes() const {
  return m_texts.capacity() + m_entries.capacity() * sizeof(Entry) + m_slots.capacity() * sizeof(Slot);
}

}  // namespace idxdb
