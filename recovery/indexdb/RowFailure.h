#pragma once
// Which SQLite failures concern one row alone. A row that SQLite refuses for
// its own values may be skipped and logged: only that row is missing. Any
// other failure means the database could not take or give what it should
// have (SQLite may even have rolled the whole transaction back), so the
// operation fails and the day keeps its old database.
namespace idxdb {

// True for a refusal of the row's own values: SQLITE_CONSTRAINT (a trigger's
// refusal included), SQLITE_MISMATCH, SQLITE_TOOBIG and SQLITE_RANGE.
// False for everything else: SQLITE_IOERR, SQLITE_FULL, SQLITE_CANTOPEN,
// SQLITE_NOMEM, SQLITE_READONLY, SQLITE_CORRUPT, SQLITE_NOTADB, SQLITE_BUSY,
// SQLITE_LOCKED, SQLITE_PERM, SQLITE_ABORT, SQLITE_INTERRUPT, SQLITE_SCHEMA
// and SQLITE_ERROR, which on a statement that prepared without fault means
// a changed or broken database rather than the row.
bool IsRowRefusedForItsContent(int sqliteResult);

// A step of the totals query of one recording that failed for that
// recording's own minute rows: the refusals above, and SQLITE_ERROR, which is
// how SQLite reports a SUM of sizes that overflows 64 bits.
bool IsTotalsStepFailureOfTheRecording(int sqliteResult);

// A read of a database file that exists and failed for the moment, not for
// what the file holds: SQLITE_IOERR, SQLITE_NOMEM, SQLITE_BUSY, SQLITE_LOCKED,
// SQLITE_INTERRUPT, SQLITE_FULL, SQLITE_CANTOPEN and SQLITE_PERM. A damaged
// or foreign file (SQLITE_CORRUPT, SQLITE_NOTADB, SQLITE_ERROR for a missing
// table or column, ...) simply holds no usable values.
bool IsPassingReadFailure(int sqliteResult);

}  // namespace idxdb
