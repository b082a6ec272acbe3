/*
 * Sorts SQLite result codes by what a failure concerns: one row, one recording's totals, or a
 * passing state of the file. Each test masks to the primary code first, so extended codes are
 * sorted alike.
 */
#include "recovery/indexdb/RowFailure.h"

#include <sqlite3.h>

namespace idxdb {
namespace {

// Extended result codes carry the primary code in their low byte.
constexpr int kPrimaryCodeMask = 0xff;

}  // namespace

bool IsRowRefusedForItsContent(int sqliteResult) {
  // For example, SQLITE_CONSTRAINT_UNIQUE is 2067, and 2067 & 0xff is 19, SQLITE_CONSTRAINT.
  switch (sqliteResult & kPrimaryCodeMask) {
    case SQLITE_CONSTRAINT:
    case SQLITE_MISMATCH:
    case SQLITE_TOOBIG:
    case SQLITE_RANGE: return true;
    default: return false;
  }
}

bool IsTotalsStepFailureOfTheRecording(int sqliteResult) {
  return IsRowRefusedForItsContent(sqliteResult) || (sqliteResult & kPrimaryCodeMask) == SQLITE_ERROR;
}

bool IsPassingReadFailure(int sqliteResult) {
  switch (sqliteResult & kPrimaryCodeMask) {
    case SQLITE_IOERR:
    case SQLITE_NOMEM:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_INTERRUPT:
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM: return true;
    default: return false;
  }
}

}  // namespace idxdb
