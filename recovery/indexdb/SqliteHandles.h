#pragma once
// Owners of one SQLite connection and one prepared statement. Operations
// finalize and close explicitly to see the result codes; the destructors
// release whatever an early return left open.
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace idxdb {

class SqliteConnection {
 public:
  SqliteConnection() = default;
  ~SqliteConnection();
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  // Opens (and creates when missing) a database for reading and writing.
  int OpenReadWrite(const std::string& path);
  // Opens an existing database for reading only; never creates a file.
  int OpenReadOnly(const std::string& path);
  // Closes the connection; the SQLite result (0 when nothing was open).
  int Close();

  sqlite3* get() const { return m_db; }

 private:
  int Open(const std::string& path, int flags);
  sqlite3* m_db = nullptr;
};

class SqliteStatement {
 public:
  SqliteStatement() = default;
  ~SqliteStatement();
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  int Prepare(sqlite3* db, const std::string& sql);
  int Finalize();

  // Binds without copying: the text must outlive the next step.
  void BindText(int index, const std::string& text);
  void BindInt(int index, int32_t value);
  void BindNull(int index);
  void BindInt64(int index, int64_t value);
  int Reset();
  int Step();

  int ColumnCount() const;
  bool IsNull(int column) const;
  // SQLITE_INTEGER, SQLITE_TEXT, ... of the value as stored; call it before
  // reading the value, which may convert it.
  int ColumnType(int column) const;
  // NULL reads as the empty text; embedded zero bytes are kept.
  std::string ColumnText(int column) const;
  // The same bytes without a copy, valid until the next step or reset.
  std::string_view ColumnTextView(int column) const;
  // For a TEXT or BLOB value, its bytes as stored, valid until the next step
  // or reset; the same bytes ColumnText gives in a UTF-8 database, without
  // the copy SQLite makes to add a terminating zero. Other values as
  // ColumnTextView.
  std::string_view ColumnStoredBytes(int column) const;
  int32_t ColumnInt(int column) const;
  int64_t ColumnInt64(int column) const;

 private:
  sqlite3_stmt* m_stmt = nullptr;
};

}  // namespace idxdb
