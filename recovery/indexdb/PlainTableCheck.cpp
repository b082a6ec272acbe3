/*
 * Compares the table's rows in sqlite_master with the expected CREATE statement, once the encoding
 * is known to be UTF-8. Both texts are normalized the same way, so layout and letter case don't
 * count. One deviating row for the table ends the check with false.
 */
#include "recovery/indexdb/PlainTableCheck.h"

#include <cctype>
#include <string>

#include "recovery/indexdb/SqliteHandles.h"

namespace idxdb {
namespace {

// Lower case, one blank for each run of white space, none next to
// punctuation, no trailing semicolon: two texts equal after this declare the
// same table.
std::string NormalizedSchema(const std::string& sql) {
  std::string out;
  bool pendingBlank = false;
  for (char c : sql) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      pendingBlank = !out.empty();
      continue;
    }
    const bool punct = c == '(' || c == ')' || c == ',' || c == ';';
    // For example, "T ( a INT ) ;" ends up as "t(a int)".
    if (pendingBlank && !punct && out.back() != '(' && out.back() != ',') out += ' ';
    pendingBlank = false;
    out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  while (!out.empty() && out.back() == ';') out.pop_back();
  return out;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

bool IsPlainTable(sqlite3* db, const char* table, const char* createSql) {
  SqliteStatement encoding;
  if (encoding.Prepare(db, "PRAGMA encoding;") != SQLITE_OK || encoding.Step() != SQLITE_ROW ||
      encoding.ColumnText(0) != "UTF-8")
    return false;
  SqliteStatement master;
  if (master.Prepare(db, "SELECT type,tbl_name,sql FROM sqlite_master;") != SQLITE_OK) return false;
  int tables = 0;
  int rc = SQLITE_ROW;
  while ((rc = master.Step()) == SQLITE_ROW) {
    // An index or trigger has its table's name in tbl_name, so it passes here and fails the type
    // test below. The caller's table name must be lower case.
    if (Lower(master.ColumnText(1)) != table) continue;
    if (master.ColumnText(0) != "table" ||
        NormalizedSchema(master.ColumnText(2)) != NormalizedSchema(createSql))
      return false;
    ++tables;
  }
  // A read that broke off could have missed an index, so it counts as a no.
  return rc == SQLITE_DONE && tables == 1;
}

}  // namespace idxdb
