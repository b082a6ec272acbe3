#pragma once
// Shared by the manager's source files only: the log macro that passes the
// source line.

#define DB_LOG(kind, ...) Log(__LINE__, kind, __VA_ARGS__)
