// The local clock, as log lines show it.
#pragma once

#include "base/log.h"

namespace platform {

// The local wall-clock date and time.
base::LocalTime LocalNow();

// Reads the local time zone now, so that later readings of the local time
// touch no file. Linux: the first reading loads TZ or /etc/localtime, a few
// file system calls that a run would otherwise make at its first log line.
// Windows: nothing to load.
void LoadTimeZone();

}  // namespace platform
