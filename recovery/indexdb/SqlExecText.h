#pragma once
// The pragmas put in front of every text run through SqlExec.
#include <string>

namespace idxdb {

// Table creation also fixes the page size; COMMIT runs as it is; everything
// else runs with synchronous writes off.
std::string SqlExecText(const std::string& sql);

}  // namespace idxdb
