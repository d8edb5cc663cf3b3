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
// IANA ARP hardware types 1-35; "unknown" otherwise.
std::string HardwareTypeName(uint16_t type);
void AppendHardwareTypeName(std::string& out, uint16_t type);
// DHCPv6 status codes 0-22; "Unknown" otherwise.
std::string StatusCodeName(uint16_t code);
// Client system architecture types 0-36; "unknown" otherwise.
std::string ArchTypeName(uint16_t type);
// Network interface types 0-5; "NetworkInterfaceType(%d, unknown)" otherwise.
std::string NetworkInterfaceTypeName(uint8_t type);

}  // namespace dhcp6
