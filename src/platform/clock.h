// The local clock, as log lines show it.
#pragma once

#include "base/log.h"

namespace platform {

// The local wall-clock date and time.
base::LocalTime LocalNow();

}  // namespace platform
