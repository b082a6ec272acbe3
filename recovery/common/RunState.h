#pragma once
// The states a recovery run and its database manager share with the dialog,
// each held in one atomic value: set to running before a start, to a cancel
// request by the dialog while the worker runs, and to ended by the worker
// (or by the dialog when no worker runs).
#include <cstdint>

inline constexpr int32_t kRunStateRunning = 0;
inline constexpr int32_t kRunStateCancelRequested = 1;
inline constexpr int32_t kRunStateEnded = 2;
