/*
 * Thin POSIX wrappers for local time, time zone and thread number.
 */
#include "platform/Clock.h"

#include <unistd.h>

namespace platform {

bool LocalTime(std::time_t moment, std::tm& local) { return localtime_r(&moment, &local) != nullptr; }

long StandardOffsetWest() {
  // tzset fills in `timezone`, the seconds west of UTC without daylight saving time.
  tzset();
  return timezone;
}

unsigned CurrentThreadId() { return static_cast<unsigned>(gettid()); }

}  // namespace platform
