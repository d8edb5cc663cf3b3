// Resolving the interface argument: a name wins over an index.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "platform/net.h"

namespace probe {

struct InterfaceLookup {
  std::function<base::Result<platform::InterfaceInfo>(const std::string&)> by_name;
  std::function<base::Result<platform::InterfaceInfo>(int)> by_index;
};

// The platform's own lookups.
InterfaceLookup PlatformLookup();

// The interface named `arg` (exact match); else, when `arg` is a decimal
// integer (optional sign, no spaces), the interface with that index. Errors:
// "interface not found" when `arg` is neither, "interface index not found"
// when no interface has the number, which is always so for zero, negative
// numbers and numbers too large for an int.
base::Result<platform::InterfaceInfo> parseInterface(std::string_view arg,
                                                     const InterfaceLookup& lookup);

}  // namespace probe
