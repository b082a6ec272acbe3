#pragma once
// What the scan and the run do with a recording file whose minute row
// GetCNTInfo could not read.
#include <string>

#include "recovery/common/IdxRecords.h"

class CFileDisposal;
class CRecoverLog;

// `result` is GetCNTInfo's non-zero result for the file at `path` of camera
// `cam`. A file found unreadable is deleted and logged ({3003}; ", file not
// deleted" when the deletion failed, and the file then stays). A file that
// could not be read or repaired because a file operation failed is unchanged
// and says nothing about its state: it is kept and logged ({3007}), so a
// later run tries again. True when the file was kept.
bool DisposeOfUnreadableFile(int result, const std::string& path, int cam, CRecoverLog& log);
// The same, where a file found unreadable leaves through `disposal` (deleted
// or quarantined).
bool DisposeOfUnreadableFile(int result, const std::string& path, int cam, CRecoverLog& log,
                             const CFileDisposal& disposal);

// True when GetCNTInfo's `result` says the file is unreadable (and so would
// go), false when a file operation failed and the file is kept.
bool IsUnreadableResult(int result);
// Logs an unreadable file ({3003}), as DisposeOfUnreadableFile does after
// it removed the file (or, with `removed` false, failed to); for a run that
// decides later whether the file goes.
void LogUnreadableFile(int result, const std::string& path, int cam, CRecoverLog& log, bool removed = true);

// A kept file's minute as the day's old database (the backup at `bakDbPath`)
// lists it, so that the rebuilt day does not lose it until a later run reads
// the file: true, with `row` (the file's listed row) filled from the old row
// and logged ({1025}), when the old database has a usable row for it.
bool CarryOverKeptMinute(const std::string& bakDbPath, const std::string& path, _struct_cnt_info& row,
                         CRecoverLog& log);
