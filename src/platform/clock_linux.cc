// Linux: localtime_r(3), which follows TZ and /etc/localtime.
#include <time.h>

#include <ctime>

#include "platform/clock.h"

namespace platform {

base::LocalTime LocalNow() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  ::localtime_r(&now, &tm);
  return base::LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                         tm.tm_hour,        tm.tm_min,     tm.tm_sec};
}

void LoadTimeZone() { ::tzset(); }

}  // namespace platform
