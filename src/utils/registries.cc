/*
 * Turns IANA hardware-type and client-architecture codes into display names, and decodes the
 * architecture-type list that DHCP options carry. Each lookup reads a constant table whose
 * position is the code, built once as a function-local static, and any empty result becomes
 * "unknown". The public functions either copy the name into a new string or append it to a
 * caller's buffer. The list helpers pair a decoder of 16-bit codes with a formatter that joins
 * their names.
 */
#include "utils/registries.h"

#include <array>
#include <string_view>

#include "base/name_table.h"

namespace utils {

namespace {

// IANA ARP hardware types (hrd), as DUID-LLT, DUID-LL, RFC 6939 and the
// DHCPv4 htype field carry them.
std::string_view hardwareTypeName(uint16_t type) {
  // Entry 0 is blank so that code 0 reads as "unknown" through the empty-name check below, like
  // any code past 35.
  static constexpr auto kNames = base::MakeNameTable<36>([] {
    return std::to_array<std::string_view>({
        "",
        "Ethernet",
        "Experimental Ethernet",
        "Amateur Radio AX.25",
        "Proteon ProNET Token Ring",
        "Chaos",
        "IEEE 802",
        "ARCNET",
        "Hyperchannel",
        "Lanstar",
        "Autonet Short Address",
        "LocalTalk",
        "LocalNet",
        "Ultra link",
        "SMDS",
        "Frame Relay",
        "ATM",
        "HDLC",
        "Fibre Channel",
        "ATM 2",
        "Serial Line",
        "ATM 3",
        "MIL-STD-188-220",
        "Metricom",
        "IEEE 1394.1995",
        "MAPOS",
        "Twinaxial",
        "EUI-64",
        "HIPARP",
        "IP and ARP over ISO 7816-3",
        "ARPSec",
        "IPsec tunnel",
        "Infiniband",
        "CAI, TIA-102 Project 125 Common Air Interface",
        "Wiegand Interface",
        "Pure IP",
    });
  });
  const std::string_view name = kNames.Find(type);
  return name.empty() ? "unknown" : name;
}

// Processor architecture types (RFC 4578 section 2.1 and the IANA registry).
// Codes 7 and 9 follow the registry, which swapped them against the RFC's
// own list.
std::string_view archTypeName(uint16_t type) {
  // Here code 0 is a real entry, so the table covers 0-36 with no blank slot.
  static constexpr auto kNames = base::MakeNameTable<37>([] {
    return std::to_array<std::string_view>({
        "Intel x86PC",
        "NEC/PC98",
        "EFI Itanium",
        "DEC Alpha",
        "Arc x86",
        "Intel Lean Client",
        "EFI IA32",
        "EFI x86-64",
        "EFI Xscale",
        "EFI BC",
        "EFI ARM32",
        "EFI ARM64",
        "PowerPC Open Firmware",
        "PowerPC ePAPR",
        "POWER OPAL v3",
        "EFI x86 boot from HTTP",
        "EFI x86-64 boot from HTTP",
        "EFI BC boot from HTTP",
        "EFI ARM32 boot from HTTP",
        "EFI ARM64 boot from HTTP",
        "Intel x86PC boot from HTTP",
        "U-Boot ARM32",
        "U-Boot ARM64",
        "U-boot ARM32 boot from HTTP",
        "U-Boot ARM64 boot from HTTP",
        "EFI RISC-V 32-bit",
        "EFI RISC-V 32-bit boot from HTTP",
        "EFI RISC-V 64-bit",
        "EFI RISC-V 64-bit boot from HTTP",
        "EFI RISC-V 128-bit",
        "EFI RISC-V 128-bit boot from HTTP",
        "s390 Basic",
        "s390 Extended",
        "EFI MIPS32",
        "EFI MIPS64",
        "EFI Sunway 32-bit",
        "EFI Sunway 64-bit",
    });
  });
  const std::string_view name = kNames.Find(type);
  return name.empty() ? "unknown" : name;
}

}  // namespace

std::string HardwareTypeName(uint16_t type) { return std::string(hardwareTypeName(type)); }

void AppendHardwareTypeName(std::string& out, uint16_t type) { out += hardwareTypeName(type); }

std::string ArchTypeName(uint16_t type) { return std::string(archTypeName(type)); }

base::Result<std::vector<uint16_t>> DecodeArchTypeList(base::ByteView data) {
  // An empty option is rejected before any reading, since the list must hold at least one type.
  if (data.empty()) return base::Error{"must have at least one archtype if option is present"};
  base::Reader r(data);
  std::vector<uint16_t> types;
  // Each code takes two bytes, so half the length is the most codes the loop can push.
  types.reserve(data.size() / 2);
  while (r.Remaining() >= 2) types.push_back(*r.U16());
  // The loop stops when fewer than two bytes remain. With 5 bytes, for example, it reads two codes
  // and leaves Finish to judge the one remaining byte; a failure there is returned as the result.
  if (auto done = r.Finish(); !done) return done.error();
  return types;
}

void AppendArchTypeList(std::string& out, std::span<const uint16_t> types) {
  for (size_t i = 0; i < types.size(); ++i) {
    // The separator goes before every name but the first, and an empty span appends nothing.
    if (i) out += ", ";
    out += archTypeName(types[i]);
  }
}

}  // namespace utils
