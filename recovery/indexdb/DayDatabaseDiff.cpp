/*
 * Compares two day databases by loading each table into a map of rows and walking the two maps
 * against each other. DiffDayDatabases calls ReadTable for both files, one table at a time;
 * ReadTable turns the values into text with ValueText and builds a key from the columns in
 * kTables. Rows under the same key are then compared as lists of names and values. Since whole
 * tables are held in memory, the cost grows with the number of rows.
 */
#include "recovery/indexdb/DayDatabaseDiff.h"

#include <cstdio>
#include <map>

#include "platform/FileSystem.h"
#include "recovery/indexdb/IdxSchema.h"
#include "recovery/indexdb/SqliteHandles.h"

namespace idxdb {
namespace {

// The rows of one table by their key; a key that a damaged database holds
// twice is told apart by a count.
using KeyedRows = std::map<std::string, RowValues>;

struct TableKey {
  const char* table;
  std::vector<std::string> columns;
  const char* rowId;
};

// The order here is also the order of the report: changes to recordings come before those to
// minute rows.
const TableKey kTables[] = {
    {kIdxTableName, {"cam_id", "rec_id"}, "idx_id"},
    {kCntTableName, {"cam_id", "rec_id", "hour", "minute"}, "cnt_id"},
};

// The notation keeps the types apart, so that a change of type counts as a change: the number 1
// gives 1 and the text gives '1', while NULL stays distinct from 'NULL'.
std::string ValueText(const SqliteStatement& statement, int column) {
  char buffer[64];
  switch (statement.ColumnType(column)) {
    case SQLITE_NULL: return "NULL";
    case SQLITE_INTEGER: return statement.ColumnText(column);
    case SQLITE_FLOAT:
      std::snprintf(buffer, sizeof(buffer), "%.17g", std::stod(statement.ColumnText(column)));
      return buffer;
    case SQLITE_BLOB: {
      std::string hex = "x'";
      for (unsigned char byte : statement.ColumnText(column)) {
        std::snprintf(buffer, sizeof(buffer), "%02x", byte);
        hex += buffer;
      }
      return hex + "'";
    }
    default: {
      std::string text = "'";
      // Quotes are doubled as in SQL: it's becomes 'it''s'.
      for (char c : statement.ColumnText(column)) text += c == '\'' ? std::string("''") : std::string(1, c);
      return text + "'";
    }
  }
}

bool TableExists(sqlite3* db, const char* table) {
  SqliteStatement statement;
  if (statement.Prepare(db, "SELECT 1 FROM sqlite_master WHERE type='table' AND name=?1") != SQLITE_OK)
    return false;
  const std::string name = table;
  statement.BindText(1, name);
  return statement.Step() == SQLITE_ROW;
}

// Reads every row of `layout.table` from `path` into `rows`; a missing file or
// table gives none.
bool ReadTable(const std::string& path, const TableKey& layout, KeyedRows& rows) {
  rows.clear();
  if (!platform::EntryExists(path)) return true;
  SqliteConnection db;
  if (db.OpenReadOnly(path) != SQLITE_OK) return false;
  if (!TableExists(db.get(), layout.table)) return true;
  SqliteStatement statement;
  if (statement.Prepare(
          db.get(), std::string("SELECT * FROM ") + layout.table + " ORDER BY " + layout.rowId) != SQLITE_OK)
    return false;
  int step = SQLITE_ROW;
  while ((step = statement.Step()) == SQLITE_ROW) {
    RowValues values;
    std::map<std::string, std::string> byName;
    for (int column = 0; column < statement.ColumnCount(); ++column) {
      const std::string name = statement.ColumnName(column);
      const std::string value = ValueText(statement, column);
      // Stored for the row id too, because the key below is looked up here and not in `values`. A
      // key column that the table lacks reads as NULL.
      byName[name] = value;
      // The row id is the database's own numbering, not the row's content.
      if (name != layout.rowId) values.emplace_back(name, value);
    }
    std::string key;
    for (const std::string& column : layout.columns)
      key += (key.empty() ? "" : " ") + column + "=" + (byName.count(column) ? byName[column] : "NULL");
    std::string unique = key;
    // The second row with a key gets " #2", the third " #3". Reading in row id order makes the
    // numbering repeatable, so copies are paired by their position in each database.
    for (int copy = 2; rows.count(unique) != 0; ++copy) unique = key + " #" + std::to_string(copy);
    rows[unique] = std::move(values);
  }
  // Stepping also ends on an error; only SQLITE_DONE proves that all rows were read, so a partial
  // table is not reported as removed rows.
  return step == SQLITE_DONE;
}

}  // namespace

bool DiffDayDatabases(const std::string& beforePath, const std::string& afterPath,
                      std::vector<RowChange>& changes) {
  changes.clear();
  for (const TableKey& layout : kTables) {
    KeyedRows before, after;
    // A failure at the second table leaves the first table's changes in the list, so use the list
    // only after true.
    if (!ReadTable(beforePath, layout, before) || !ReadTable(afterPath, layout, after)) return false;
    for (const auto& [key, values] : before) {
      const auto found = after.find(key);
      // The comparison covers column names and their order as well, so a column present in just
      // one database marks every matched row as changed.
      if (found == after.end()) changes.push_back({layout.table, RowChangeKind::Removed, key, values, {}});
      else if (found->second != values)
        changes.push_back({layout.table, RowChangeKind::Changed, key, values, found->second});
    }
    for (const auto& [key, values] : after)
      if (before.count(key) == 0) changes.push_back({layout.table, RowChangeKind::Added, key, {}, values});
  }
  return true;
}

const char* RowChangeWord(RowChangeKind kind) {
  switch (kind) {
    case RowChangeKind::Added: return "added";
    case RowChangeKind::Removed: return "removed";
    case RowChangeKind::Changed: return "changed";
  }
  // Reached only by a value outside the enumeration.
  return "changed";
}

}  // namespace idxdb
