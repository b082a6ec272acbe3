// Reading the old idx_tb rows of a day once, for the fast merge.
#include "recovery/indexdb/OldRecordings.h"

#include <algorithm>
#include <limits>
#include <numeric>

#include "recovery/indexdb/IdxSchema.h"
#include "recovery/indexdb/PlainTableCheck.h"
#include "recovery/indexdb/RowBinding.h"
#include "recovery/indexdb/SqliteHandles.h"

namespace idxdb {
namespace {

std::string SelectOldIdxRowsSql() { return std::string("SELECT ") + kIdxColumns + " FROM idx_tb;"; }
constexpr int kOldIdxRecIdColumn = 0;
constexpr int kOldIdxCamIdColumn = 2;

// Only rows a bound text rec_id and a bound 32-bit cam_id can equal: a
// stored text and a stored integer in 32-bit range.
bool HasLookupKey(const SqliteStatement& stmt) {
  const ColumnValue cam = stmt.Column(kOldIdxCamIdColumn);
  if (stmt.Column(kOldIdxRecIdColumn).Type() != SQLITE_TEXT || cam.Type() != SQLITE_INTEGER) return false;
  const int64_t camId = cam.Int64();
  return camId >= std::numeric_limits<int32_t>::min() && camId <= std::numeric_limits<int32_t>::max();
}

}  // namespace

void COldRecordings::OrderByKey() {
  m_order.resize(m_rows.size());
  std::iota(m_order.begin(), m_order.end(), size_t{0});
  const auto less = [this](size_t a, size_t b) { return KeyOf(a) < KeyOf(b); };
  if (!std::is_sorted(m_order.begin(), m_order.end(), less))
    std::stable_sort(m_order.begin(), m_order.end(), less);
  m_next = 0;
}

const _struct_idx_info* COldRecordings::Find(const std::string& recId, int32_t camId) {
  const Key key(recId, camId);
  // Every row before m_next is below the key asked for; a key asked out of
  // order searches afresh.
  if (m_next > 0 && !(KeyOf(m_order[m_next - 1]) < key))
    m_next = static_cast<size_t>(
        std::lower_bound(m_order.begin(), m_order.end(), key,
                         [this](size_t row, const Key& wanted) { return KeyOf(row) < wanted; }) -
        m_order.begin());
  while (m_next < m_order.size() && KeyOf(m_order[m_next]) < key) ++m_next;
  if (m_next == m_order.size() || KeyOf(m_order[m_next]) != key) return nullptr;
  while (m_next + 1 < m_order.size() && KeyOf(m_order[m_next + 1]) == key) ++m_next;
  return &m_rows[m_order[m_next++]];
}

bool ReadOldRecordings(const std::string& bakDbPath, COldRecordings& out) {
  SqliteConnection db;
  if (db.OpenReadOnly(bakDbPath) != SQLITE_OK) return false;
  if (!IsPlainTable(db.get(), kIdxTableName, kCreateIdxTableSql)) return false;
  SqliteStatement stmt;
  if (stmt.Prepare(db.get(), SelectOldIdxRowsSql()) != SQLITE_OK) return false;
  int rc = SQLITE_ROW;
  while ((rc = stmt.Step()) == SQLITE_ROW) {
    if (!HasLookupKey(stmt)) continue;
    out.rows().emplace_back();
    ReadIdxRowValues(stmt, out.rows().back());  // a UTF-8 table (IsPlainTable)
  }
  if (rc != SQLITE_DONE) return false;
  out.OrderByKey();
  return true;
}

}  // namespace idxdb
