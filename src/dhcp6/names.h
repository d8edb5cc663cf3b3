// Constant names tables. Every lookup has a fixed fallback, so text forms
// never fail.
#pragma once

#include <cstdint>
#include <string>

namespace dhcp6 {

// DHCPv6 message types; "unknown (%d)" otherwise.
std::string MessageTypeName(uint8_t type);
// DHCPv6 option codes (136 entries); "unknown (%d)" otherwise.
std::string OptionCodeName(uint16_t code);
// The same names appended to `out`, for text forms that build one long text.
void AppendOptionCodeName(std::string& out, uint16_t code);
void AppendMessageTypeName(std::string& out, uint8_t type);
// DHCPv6 status codes 0-22; "Unknown" otherwise.
std::string StatusCodeName(uint16_t code);
void AppendStatusCodeName(std::string& out, uint16_t code);
// Network interface types 0-5; "NetworkInterfaceType(%d, unknown)" otherwise.
std::string NetworkInterfaceTypeName(uint8_t type);

}  // namespace dhcp6
