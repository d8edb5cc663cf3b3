#include <windows.h>

#include "platform/clock.h"

namespace platform {

// The clock Windows shows its user (its own time zone setting); the C
// runtime's localtime would follow a TZ variable instead when one is set.
base::LocalTime LocalNow() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

void LoadTimeZone() {}

}  // namespace platform
