#pragma once
// What the scan and the run do with a recording file whose minute row
// GetCNTInfo could not read.
#include <string>

class CRecoverLog;

// `result` is GetCNTInfo's non-zero result for the file at `path` of camera
// `cam`. A file found unreadable is deleted and logged ({3003}). A file that
// could not be read or repaired because a file operation failed is unchanged
// and says nothing about its state: it is kept and logged ({3007}), so a
// later run tries again. True when the file was kept.
bool DisposeOfUnreadableFile(int result, const std::string& path, int cam, CRecoverLog& log);
