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

// The interface named `arg`; else, when `arg` is a decimal integer (optional
// sign), the interface with that index. Errors: "interface not found",
// "interface index not found".
base::Result<platform::InterfaceInfo> parseInterface(std::string_view arg,
                                                     const InterfaceLookup& lookup);

}  // namespace probe
