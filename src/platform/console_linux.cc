#include "platform/net.h"

namespace platform {

// Linux terminals take the bytes as they are; nothing to prepare.
void InitConsole() {}

}  // namespace platform
