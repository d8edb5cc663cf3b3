#include <malloc.h>

#include "platform/net.h"

namespace platform {

void InitProcess() { (void)mallopt(M_ARENA_MAX, 1); }

}  // namespace platform
