#pragma once
// Whether a day database's table is exactly the tool's own: only then does a
// lookup by key scan it in row order and compare bytes, which a copy of its
// rows in memory can repeat.
#include <sqlite3.h>

namespace idxdb {

// True when `table` is a plain table declared as `createSql` declares it,
// with no index, trigger or view on it, in a UTF-8 database.
bool IsPlainTable(sqlite3* db, const char* table, const char* createSql);

}  // namespace idxdb
