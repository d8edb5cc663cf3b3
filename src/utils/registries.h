// IANA registries that DHCPv6 and DHCPv4 share: hardware types and client
// system architecture types, with their names and the architecture list as
// both protocols carry it. Every name lookup has a fixed fallback.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/result.h"

namespace utils {

// IANA ARP hardware types 1-35; "unknown" otherwise.
std::string HardwareTypeName(uint16_t type);
void AppendHardwareTypeName(std::string& out, uint16_t type);

// Client system architecture types 0-36; "unknown" otherwise.
std::string ArchTypeName(uint16_t type);

// A list of 16-bit architecture types (DHCPv6 option 61, DHCPv4 option 93):
// at least one, nothing left over.
base::Result<std::vector<uint16_t>> DecodeArchTypeList(base::ByteView data);
// The names joined by ", ".
void AppendArchTypeList(std::string& out, std::span<const uint16_t> types);

}  // namespace utils
