// The platform's lookups, kept apart from the resolution rules so that those
// link and test without an operating system behind them.
#include "probe/interface.h"

namespace probe {

InterfaceLookup PlatformLookup() {
  return {[](const std::string& n) { return platform::InterfaceByName(n); },
          [](int i) { return platform::InterfaceByIndex(i); }};
}

}  // namespace probe
