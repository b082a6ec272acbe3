#pragma once
// Reading integers of a day database the recorder wrote: a value counts only
// when SQLite stores it as an integer that fits the field, which is also all
// a bound 32-bit key can ever equal.
#include <cstdint>
#include <limits>

#include "recovery/indexdb/SqliteHandles.h"

namespace idxdb {

inline bool ReadStoredInt32(const ColumnValue& column, int32_t& out) {
  if (column.Type() != SQLITE_INTEGER) return false;
  const int64_t value = column.Int64();
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
    return false;
  out = static_cast<int32_t>(value);
  return true;
}

inline bool ReadStoredInt64(const ColumnValue& column, int64_t& out) {
  if (column.Type() != SQLITE_INTEGER) return false;
  out = column.Int64();
  return true;
}

}  // namespace idxdb
