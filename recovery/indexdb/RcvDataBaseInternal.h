#pragma once
// Shared by the manager's source files only: log labels and the log macro
// that passes the source line.

namespace idxdb {

inline constexpr int kLogInf = 1;
inline constexpr int kLogWrn = 2;
inline constexpr int kLogErr = 3;

}  // namespace idxdb

#define DB_LOG(kind, ...) Log(__LINE__, kind, __VA_ARGS__)
