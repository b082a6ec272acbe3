#pragma once
// Owners of one SQLite connection and one prepared statement. Operations
// finalize and close explicitly to see the result codes; the destructors
// release whatever an early return left open.
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace idxdb {

// Used by one thread at a time: opened without SQLite's per-call locking.
class SqliteConnection {
 public:
  SqliteConnection() = default;
  ~SqliteConnection();
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  // Opens (and creates when missing) a database for reading and writing.
  int OpenReadWrite(const std::string& path);
  // Opens an existing database for reading and writing; never creates a file.
  int OpenExisting(const std::string& path);
  // Opens an existing database for reading only; never creates a file.
  int OpenReadOnly(const std::string& path);
  // Closes the connection; the SQLite result (0 when nothing was open).
  int Close();

  sqlite3* get() const { return m_db; }

 private:
  int Open(const std::string& path, int flags);
  sqlite3* m_db = nullptr;
};

// One column of the current result row as SQLite holds it, read with the
// sqlite3_value functions: what the sqlite3_column functions give, without
// their per-call checks. Valid until the next step or reset; only for a
// statement used by one thread (which every statement here is).
class ColumnValue {
 public:
  explicit ColumnValue(sqlite3_value* value) : m_value(value) {}
  int Type() const { return sqlite3_value_type(m_value); }
  int32_t Int() const { return sqlite3_value_int(m_value); }
  int64_t Int64() const { return sqlite3_value_int64(m_value); }
  // The text as ColumnText gives it; a TEXT or BLOB value's bytes are taken
  // as stored, which is the same text in a UTF-8 database.
  std::string_view Text() const;

 private:
  sqlite3_value* m_value;
};

class SqliteStatement {
 public:
  SqliteStatement() = default;
  ~SqliteStatement();
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  int Prepare(sqlite3* db, const std::string& sql);
  int Finalize();
  bool IsPrepared() const { return m_stmt != nullptr; }

  // Binds without copying: the text must outlive the next step.
  void BindText(int index, const std::string& text);
  void BindInt(int index, int32_t value);
  void BindNull(int index);
  void BindInt64(int index, int64_t value);
  int Reset();
  int Step();

  int ColumnCount() const;
  // The name of a result column as the statement gives it.
  std::string ColumnName(int column) const;
  bool IsNull(int column) const;
  // SQLITE_INTEGER, SQLITE_TEXT, ... of the value as stored; call it before
  // reading the value, which may convert it.
  int ColumnType(int column) const;
  // NULL reads as the empty text; embedded zero bytes are kept.
  std::string ColumnText(int column) const;
  // The same bytes without a copy, valid until the next step or reset.
  std::string_view ColumnTextView(int column) const;
  ColumnValue Column(int column) const { return ColumnValue(sqlite3_column_value(m_stmt, column)); }
  int32_t ColumnInt(int column) const;
  int64_t ColumnInt64(int column) const;

 private:
  sqlite3_stmt* m_stmt = nullptr;
};

}  // namespace idxdb
