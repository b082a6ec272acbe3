#pragma once
// The local calendar time and the thread's number, as the log writes them.
#include <ctime>

namespace platform {

// The local time of `moment`; false when the system cannot convert it.
bool LocalTime(std::time_t moment, std::tm& local);

// The local zone's standard-time offset, seconds west of UTC (no daylight saving).
long StandardOffsetWest();

// The system's number of the calling thread.
unsigned CurrentThreadId();

}  // namespace platform
