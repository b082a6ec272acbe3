/*
 * Wraps a SQLite connection and a prepared statement so that each handle is released exactly once.
 * The three open calls differ only in the flags they pass to Open. A statement is prepared on the
 * connection's raw handle, bound, stepped and read, then finalized before the connection closes.
 * Close and Finalize null their handle, so calling them again, or letting the destructor run
 * afterwards, does nothing.
 */
#include "recovery/indexdb/SqliteHandles.h"

#include "platform/FileError.h"

namespace idxdb {

SqliteConnection::~SqliteConnection() { Close(); }

int SqliteConnection::OpenReadWrite(const std::string& path) {
  return Open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
}

int SqliteConnection::OpenExisting(const std::string& path) { return Open(path, SQLITE_OPEN_READWRITE); }

int SqliteConnection::OpenReadOnly(const std::string& path) { return Open(path, SQLITE_OPEN_READONLY); }

int SqliteConnection::Open(const std::string& path, int flags) {
  // Reopening drops the earlier connection first; the result of that close is not reported.
  Close();
  // A connection lives within one operation on one thread, so SQLite need
  // not lock it around every call (its multi-thread mode).
  int rc = sqlite3_open_v2(path.c_str(), &m_db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    // Only a database being written is worth naming after a failed day; a
    // missing old database is an answer, not a failure.
    if ((flags & SQLITE_OPEN_CREATE) != 0)
      platform::NoteFileError(path, m_db != nullptr ? sqlite3_system_errno(m_db) : 0);
    // SQLite may hand back a handle even when opening failed.
    sqlite3_close(m_db);
    // After a failed open get() returns null and Close has nothing left to do.
    m_db = nullptr;
  }
  return rc;
}

int SqliteConnection::Close() {
  if (m_db == nullptr) return SQLITE_OK;
  int rc = sqlite3_close(m_db);
  // A statement still open makes sqlite3_close return SQLITE_BUSY and keep the connection. The
  // caller still gets that first code, though the handle is given up here.
  if (rc != SQLITE_OK) sqlite3_close_v2(m_db);  // let SQLite free it once unused
  m_db = nullptr;
  return rc;
}

SqliteStatement::~SqliteStatement() { Finalize(); }

int SqliteStatement::Prepare(sqlite3* db, const std::string& sql) {
  Finalize();
  // Only the first statement of the text is compiled, as no tail pointer is taken. On failure
  // SQLite sets the handle to null.
  return sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &m_stmt, nullptr);
}

int SqliteStatement::Finalize() {
  if (m_stmt == nullptr) return SQLITE_OK;
  // Finalizing returns the error of the last failed step, if there was one, so a non-zero code
  // here need not mean a new failure.
  int rc = sqlite3_finalize(m_stmt);
  m_stmt = nullptr;
  return rc;
}

void SqliteStatement::BindText(int index, const std::string& text) {
  // SQLITE_STATIC makes SQLite keep this pointer, so a temporary string must not be passed.
  sqlite3_bind_text(m_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

void SqliteStatement::BindInt(int index, int32_t value) { sqlite3_bind_int(m_stmt, index, value); }

void SqliteStatement::BindNull(int index) { sqlite3_bind_null(m_stmt, index); }

void SqliteStatement::BindInt64(int index, int64_t value) {
  sqlite3_bind_int64(m_stmt, index, static_cast<sqlite3_int64>(value));
}

// Reset keeps the bound values, so a parameter not bound again retains its earlier value.
int SqliteStatement::Reset() { return sqlite3_reset(m_stmt); }

int SqliteStatement::Step() { return sqlite3_step(m_stmt); }

int SqliteStatement::ColumnCount() const { return sqlite3_column_count(m_stmt); }

std::string SqliteStatement::ColumnName(int column) const {
  const char* name = sqlite3_column_name(m_stmt, column);
  return name != nullptr ? name : "";
}

bool SqliteStatement::IsNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }

int SqliteStatement::ColumnType(int column) const { return sqlite3_column_type(m_stmt, column); }

std::string SqliteStatement::ColumnText(int column) const { return std::string(ColumnTextView(column)); }

std::string_view SqliteStatement::ColumnTextView(int column) const {
  const unsigned char* text = sqlite3_column_text(m_stmt, column);
  if (text == nullptr) return {};
  // The length is asked after the text: sqlite3_column_text may convert the value, and the byte
  // count must be that of the converted form.
  int length = sqlite3_column_bytes(m_stmt, column);
  return std::string_view(reinterpret_cast<const char*>(text), static_cast<size_t>(length));
}

int32_t SqliteStatement::ColumnInt(int column) const { return sqlite3_column_int(m_stmt, column); }

int64_t SqliteStatement::ColumnInt64(int column) const { return sqlite3_column_int64(m_stmt, column); }

std::string_view ColumnValue::Text() const {
  // Stored text and blobs skip conversion, while a number is rendered as text, so 42 reads as
  // "42". NULL and an empty blob give a null pointer and read as empty.
  const int type = sqlite3_value_type(m_value);
  const void* bytes = type == SQLITE_TEXT || type == SQLITE_BLOB
                          ? sqlite3_value_blob(m_value)
                          : static_cast<const void*>(sqlite3_value_text(m_value));
  if (bytes == nullptr) return {};
  return std::string_view(static_cast<const char*>(bytes), static_cast<size_t>(sqlite3_value_bytes(m_value)));
}

}  // namespace idxdb
