/*
 * Turns DHCPv4 code bytes (message types, BOOTP opcodes, relay agent sub-options and option codes)
 * into printable names, using four constant tables built at compile time. Each public function is
 * a one-line wrapper that pairs one table with one of two helpers. lookup returns a new string,
 * and appendLookup writes into a buffer the caller already holds. Both helpers produce the same
 * text for the same code, so the Append forms can replace the returning forms without changing the
 * output. The tables are read-only constants, so the functions hold no state and need no order of
 * calls.
 */
#include "dhcp4/names.h"

#include <array>
#include <cstddef>
#include <string_view>

#include "base/name_table.h"
#include "base/text.h"

namespace dhcp4 {
namespace {

// The tables hold the codes up to their highest name. A code without a name
// prints as "unknown (%d)".
template <class Table>
std::string lookup(const Table& t, uint8_t code) {
  // Find is called once, and an empty view is taken to mean the code has no row. For example, code
  // 9 in the message-type table yields "unknown (9)".
  const std::string_view name = t.Find(code);
  if (name.empty()) return base::Sprintf("unknown (%d)", code);
  // The name is copied out of the table's string_view into an owned string, so the caller gets a
  // value that does not point into the table.
  return std::string(name);
}

// Writes the same text as lookup onto the end of out. Whatever out already held is kept, and no
// temporary string is built for each name.
template <class Table>
void appendLookup(std::string& out, const Table& t, uint8_t code) {
  // The empty-name test must match the one in lookup, or the two forms would print different text
  // for the same code.
  const std::string_view name = t.Find(code);
  if (!name.empty()) {
    out += name;
    return;
  }
  out += "unknown (";
  // AppendDecimal takes the place of the %d in lookup. So code 0 in the opcode table appends
  // "unknown (0)", the same text OpcodeName returns.
  base::AppendDecimal(out, code);
  out += ')';
}

// The size argument is one more than the highest code listed, 8 + 1 = 9. Code 0 has no row and
// takes the unknown fallback.
constexpr auto kMessageTypeTable = base::MakeNameTable<9>([] {
  return std::to_array<base::NameRow>({
      {1, "DISCOVER"},
      {2, "OFFER"},
      {3, "REQUEST"},
      {4, "DECLINE"},
      {5, "ACK"},
      {6, "NAK"},
      {7, "RELEASE"},
      {8, "INFORM"},
  });
});

// Size 3 covers codes 0 to 2. Only 1 and 2 carry names, so 0 and anything above 2 print as
// unknown.
constexpr auto kOpcodeTable = base::MakeNameTable<3>([] {
  return std::to_array<base::NameRow>({
      {1, "BootRequest"},
      {2, "BootReply"},
  });
});

// Size 153 reaches the highest sub-option, 152. The gaps, such as 3 or 12 to 18, have no name and
// print through the unknown fallback.
constexpr auto kRelayAgentSubOptionTable = base::MakeNameTable<153>([] {
  return std::to_array<base::NameRow>({
      {1, "Agent Circuit ID Sub-option"},
      {2, "Agent Remote ID Sub-option"},
      {4, "DOCSIS Device Class Sub-option"},
      {5, "Link Selection Sub-option"},
      {6, "Subscriber ID Sub-option"},
      {7, "RADIUS Attributes Sub-option"},
      {8, "Authentication Sub-option"},
      {9, "Vendor Specific Sub-option"},
      {10, "Relay Agent Flags Sub-option"},
      {11, "Server Identifier Override Sub-option"},
      {19, "Relay Source Port Sub-option"},
      {151, "Virtual Subnet Selection Sub-option"},
      {152, "Virtual Subnet Selection Control Sub-option"},
  });
});

// Size 256 covers the whole uint8_t range, from 0 Pad to 255 End, so every possible code byte
// falls inside the table. Codes without a row, such as 84 or 96, take the unknown fallback.
constexpr auto kOptionNameTable = base::MakeNameTable<256>([] {
  return std::to_array<base::NameRow>({
      {0, "Pad"},
      {1, "Subnet Mask"},
      {2, "Time Offset"},
      {3, "Router"},
      {4, "Time Server"},
      {5, "Name Server"},
      {6, "Domain Name Server"},
      {7, "Log Server"},
      {8, "Quote Server"},
      {9, "LPR Server"},
      {10, "Impress Server"},
      {11, "Resource Location Server"},
      {12, "Host Name"},
      {13, "Boot File Size"},
      {14, "Merit Dump File"},
      {15, "Domain Name"},
      {16, "Swap Server"},
      {17, "Root Path"},
      {18, "Extensions Path"},
      {19, "IP Forwarding enable/disable"},
      {20, "Non-local Source Routing enable/disable"},
      {21, "Policy Filter"},
      {22, "Maximum Datagram Reassembly Size"},
      {23, "Default IP Time-to-live"},
      {24, "Path MTU Aging Timeout"},
      {25, "Path MTU Plateau Table"},
      {26, "Interface MTU"},
      {27, "All Subnets Are Local"},
      {28, "Broadcast Address"},
      {29, "Perform Mask Discovery"},
      {30, "Mask Supplier"},
      {31, "Perform Router Discovery"},
      {32, "Router Solicitation Address"},
      {33, "Static Routing Table"},
      {34, "Trailer Encapsulation"},
      {35, "ARP Cache Timeout"},
      {36, "Ethernet Encapsulation"},
      {37, "Default TCP TTL"},
      {38, "TCP Keepalive Interval"},
      {39, "TCP Keepalive Garbage"},
      {40, "Network Information Service Domain"},
      {41, "Network Information Servers"},
      {42, "NTP Servers"},
      {43, "Vendor Specific Information"},
      {44, "NetBIOS over TCP/IP Name Server"},
      {45, "NetBIOS over TCP/IP Datagram Distribution Server"},
      {46, "NetBIOS over TCP/IP Node Type"},
      {47, "NetBIOS over TCP/IP Scope"},
      {48, "X Window System Font Server"},
      {49, "X Window System Display Manager"},
      {50, "Requested IP Address"},
      {51, "IP Addresses Lease Time"},
      {52, "Option Overload"},
      {53, "DHCP Message Type"},
      {54, "Server Identifier"},
      {55, "Parameter Request List"},
      {56, "Message"},
      {57, "Maximum DHCP Message Size"},
      {58, "Renew Time Value"},
      {59, "Rebinding Time Value"},
      {60, "Class Identifier"},
      {61, "Client identifier"},
      {62, "NetWare/IP Domain Name"},
      {63, "NetWare/IP Information"},
      {64, "Network Information Service+ Domain"},
      {65, "Network Information Service+ Servers"},
      {66, "TFTP Server Name"},
      {67, "Bootfile Name"},
      {68, "Mobile IP Home Agent"},
      {69, "SMTP Server"},
      {70, "POP Server"},
      {71, "NNTP Server"},
      {72, "Default WWW Server"},
      {73, "Default Finger Server"},
      {74, "Default IRC Server"},
      {75, "StreetTalk Server"},
      {76, "StreetTalk Directory Assistance Server"},
      {77, "User Class Information"},
      {78, "SLP DIrectory Agent"},
      {79, "SLP Service Scope"},
      {80, "Rapid Commit"},
      {81, "FQDN"},
      {82, "Relay Agent Information"},
      {83, "Internet Storage Name Service"},
      {85, "NDS Servers"},
      {86, "NDS Tree Name"},
      {87, "NDS Context"},
      {88, "BCMCS Controller Domain Name List"},
      {89, "BCMCS Controller IPv4 Address List"},
      {90, "Authentication"},
      {91, "Client Last Transaction Time"},
      {92, "Associated IP"},
      {93, "Client System Architecture Type"},
      {94, "Client Network Interface Identifier"},
      {95, "LDAP"},
      {97, "Client Machine Identifier"},
      {98, "OpenGroup's User Authentication"},
      {99, "GEOCONF_CIVIC"},
      {100, "IEEE 1003.1 TZ String"},
      {101, "Reference to the TZ Database"},
      {112, "NetInfo Parent Server Address"},
      {113, "NetInfo Parent Server Tag"},
      {114, "URL"},
      {116, "Auto-Configure"},
      {117, "Name Service Search"},
      {118, "Subnet Selection"},
      {119, "DNS Domain Search List"},
      {120, "SIP Servers"},
      {121, "Classless Static Route"},
      {122, "CCC, CableLabs Client Configuration"},
      {123, "GeoConf"},
      {124, "Vendor-Identifying Vendor Class"},
      {125, "Vendor-Identifying Vendor-Specific"},
      {128, "TFTP Server IP Address"},
      {129, "Call Server IP Address"},
      {130, "Discrimination String"},
      {131, "RemoteStatistics Server IP Address"},
      {132, "802.1P VLAN ID"},
      {133, "802.1Q L2 Priority"},
      {134, "Diffserv Code Point"},
      {135, "HTTP Proxy for phone-specific applications"},
      {136, "PANA Authentication Agent"},
      {137, "LoST Server"},
      {138, "CAPWAP Access Controller Addresses"},
      {139, "OPTION-IPv4_Address-MoS"},
      {140, "OPTION-IPv4_FQDN-MoS"},
      {141, "SIP UA Configuration Service Domains"},
      {142, "OPTION-IPv4_Address-ANDSF"},
      {143, "OPTION-IPv6_Address-ANDSF"},
      {150, "TFTP Server Address"},
      {151, "Status Code"},
      {152, "Base Time"},
      {153, "Start Time of State"},
      {154, "Query Start Time"},
      {155, "Query End Time"},
      {156, "DHCP Staet"},
      {157, "Data Source"},
      {175, "Etherboot"},
      {176, "IP Telephone"},
      {177, "Etherboot / PacketCable and CableHome"},
      {208, "PXELinux Magic String"},
      {209, "PXELinux Config File"},
      {210, "PXELinux Path Prefix"},
      {211, "PXELinux Reboot Time"},
      {212, "OPTION_6RD"},
      {213, "OPTION_V4_ACCESS_DOMAIN"},
      {220, "Subnet Allocation"},
      {221, "Virtual Subnet Selection"},
      {255, "End"},
  });
});

}  // namespace

// The returning forms differ only in the table they pass. Each name function must stay paired with
// the table of its own code space, or it would print names from another table.
std::string MessageTypeName(uint8_t type) { return lookup(kMessageTypeTable, type); }
std::string OpcodeName(uint8_t opcode) { return lookup(kOpcodeTable, opcode); }
std::string RelayAgentSubOptionName(uint8_t code) {
  return lookup(kRelayAgentSubOptionTable, code);
}
std::string OptionName(uint8_t code) { return lookup(kOptionNameTable, code); }

// The Append forms pass the same tables as their returning counterparts. So AppendOptionName(out,
// 53) appends "DHCP Message Type", exactly what OptionName(53) returns.
void AppendMessageTypeName(std::string& out, uint8_t type) {
  appendLookup(out, kMessageTypeTable, type);
}
void AppendOpcodeName(std::string& out, uint8_t opcode) { appendLookup(out, kOpcodeTable, opcode); }
void AppendRelayAgentSubOptionName(std::string& out, uint8_t code) {
  appendLookup(out, kRelayAgentSubOptionTable, code);
}
void AppendOptionName(std::string& out, uint8_t code) { appendLookup(out, kOptionNameTable, code); }

}  // namespace dhcp4
