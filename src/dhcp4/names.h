// Constant names tables of DHCPv4. Every lookup falls back to "unknown (%d)",
// so text forms never fail.
#pragma once

#include <cstdint>
#include <string>

namespace dhcp4 {

// DHCP message types of option 53 (RFC 2132): 1 DISCOVER to 8 INFORM.
std::string MessageTypeName(uint8_t type);
// BOOTP opcodes: 1 BootRequest, 2 BootReply.
std::string OpcodeName(uint8_t opcode);
// Sub-options of the Relay Agent Information option (RFC 3046 and later).
std::string RelayAgentSubOptionName(uint8_t code);
// DHCPv4 option codes (149 entries, Pad and End included).
std::string OptionName(uint8_t code);
// The same names appended to `out`, for texts built in one buffer.
void AppendMessageTypeName(std::string& out, uint8_t type);
void AppendOpcodeName(std::string& out, uint8_t opcode);
void AppendRelayAgentSubOptionName(std::string& out, uint8_t code);
void AppendOptionName(std::string& out, uint8_t code);

}  // namespace dhcp4
