#include "platform/Clock.h"

#include <windows.h>

namespace platform {

bool LocalTime(std::time_t moment, std::tm& local) { return localtime_s(&local, &moment) == 0; }

// The zone's bias, minutes east of UTC negated, without the daylight part.
long StandardOffsetWest() {
  TIME_ZONE_INFORMATION zone{};
  if (GetTimeZoneInformation(&zone) == TIME_ZONE_ID_INVALID) return 0;
  return (zone.Bias + zone.StandardBias) * 60L;
}

unsigned CurrentThreadId() { return static_cast<unsigned>(GetCurrentThreadId()); }

}  // namespace platform
