#include "platform/process.h"

namespace platform {

// The C runtime's heap is shared by all threads already.
void InitProcess() {}

}  // namespace platform
