#include "dhcp6/names.h"

#include <string>

namespace dhcp6 {

// Placeholder until the names tables are filled in.
std::string MessageTypeName(uint8_t type) { return "unknown (" + std::to_string(type) + ")"; }
std::string OptionCodeName(uint16_t code) { return "unknown (" + std::to_string(code) + ")"; }

}  // namespace dhcp6
