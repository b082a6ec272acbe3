#pragma once
// Process-wide start options, set while the command line is parsed and only
// read afterwards.
#include <string>

extern int g_nSelectDate;
extern bool g_bAutoMode;
extern bool g_bCoreOnly;
extern std::string g_strRecoverPath;
// Handle of the single-instance lock; null until start-up takes the lock.
extern void* g_hSingleInstanceMutex;
// The single-instance lock's name, shared by every program that runs a recovery.
inline constexpr const char* kSingleInstanceLockName = "Global\\KorvaneRebuild4Mutex";
