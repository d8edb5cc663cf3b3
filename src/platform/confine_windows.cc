// Windows: no confinement. The program runs with the rights it was started
// with for the whole run.
#include "platform/confine.h"

namespace platform {

Confinement Confine() { return {}; }

Confinement ConfineCaptureReader(int) { return {}; }

bool ConfineFilterBuilt() { return false; }

}  // namespace platform
