#include "probe/interface.h"

namespace probe {

InterfaceLookup PlatformLookup() {
  return {[](const std::string& n) { return platform::InterfaceByName(n); },
          [](int i) { return platform::InterfaceByIndex(i); }};
}

// Placeholder until interface resolution is built.
base::Result<platform::InterfaceInfo> parseInterface(std::string_view arg,
                                                     const InterfaceLookup& lookup) {
  return lookup.by_name(std::string(arg));
}

}  // namespace probe
