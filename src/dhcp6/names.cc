// Message-type and option-code names as the trace prints them. Values
// without an entry print "unknown (%d)".
#include "dhcp6/names.h"

#include <array>
#include <string>
#include <string_view>

#include "base/name_table.h"
#include "base/text.h"

namespace dhcp6 {

namespace {

// RFC 8415 and later message types. 0, 18, 19 and 22 up have no name.
constexpr auto kMessageTypeNames = base::MakeNameTable<256>([] {
  // Each row pairs a wire value with its name. Values without a row get an empty name, and every
  // lookup below treats an empty name as the cue for its fallback text.
  return std::to_array<base::NameRow>({
      {1, "SOLICIT"},
      {2, "ADVERTISE"},
      {3, "REQUEST"},
      {4, "CONFIRM"},
      {5, "RENEW"},
      {6, "REBIND"},
      {7, "REPLY"},
      {8, "RELEASE"},
      {9, "DECLINE"},
      {10, "RECONFIGURE"},
      {11, "INFORMATION-REQUEST"},
      {12, "RELAY-FORW"},
      {13, "RELAY-REPL"},
      {14, "LEASEQUERY"},
      {15, "LEASEQUERY-REPLY"},
      {16, "LEASEQUERY-DONE"},
      {17, "LEASEQUERY-DATA"},
      {20, "DHCPv4-QUERY"},
      {21, "DHCPv4-RESPONSE"},
  });
});

// IANA DHCPv6 option codes as this program names them (the names are not
// all IANA's own). 0, 10, 35, 138 to 142 and 144 up have no name.
constexpr auto kOptionCodeNames = base::MakeNameTable<144>([] {
  // The size 144 is one above the highest code listed, 143. The header and NamesExactly136Codes in
  // names_test.cc both count 136 rows, so adding or removing a row changes what they state.
  return std::to_array<base::NameRow>({
      {1, "Client ID"},
      {2, "Server ID"},
      {3, "IANA"},
      {4, "IATA"},
      {5, "IA IP Address"},
      {6, "Requested Options"},
      {7, "Preference"},
      {8, "Elapsed Time"},
      {9, "Relay Message"},
      {11, "Auth"},
      {12, "Unicast"},
      {13, "Status Code"},
      {14, "Rapid Commit"},
      {15, "User Class"},
      {16, "Vendor Class"},
      {17, "Vendor Options"},
      {18, "Interface ID"},
      {19, "Reconfig Message"},
      {20, "Reconfig Accept"},
      {21, "SIP Servers Domain Name List"},
      {22, "SIP Servers IPv6 Address List"},
      {23, "DNS"},
      {24, "Domain Search List"},
      {25, "IAPD"},
      {26, "IA Prefix"},
      {27, "NIS Servers"},
      {28, "NISP Servers"},
      {29, "NIS Domain Name"},
      {30, "NISP Domain Name"},
      {31, "SNTP Server List"},
      {32, "Information Refresh Time"},
      {33, "BCMCS Controller Domain Name List"},
      {34, "BCMCS Controller IPv6 Address List"},
      {36, "Geoconf"},
      {37, "Remote ID"},
      {38, "Relay-Agent Subscriber ID"},
      {39, "FQDN"},
      {40, "PANA Authentication Agent"},
      {41, "New POSIX Timezone"},
      {42, "New TZDB Timezone"},
      {43, "Echo Request"},
      {44, "OPTION_LQ_QUERY"},
      {45, "OPTION_CLIENT_DATA"},
      {46, "OPTION_CLT_TIME"},
      {47, "OPTION_LQ_RELAY_DATA"},
      {48, "OPTION_LQ_CLIENT_LINK"},
      {49, "MIPv6 Home Network ID FQDN"},
      {50, "MIPv6 Visited Home Network Information"},
      {51, "LoST Server"},
      {52, "CAPWAP Access Controller Addresses"},
      {53, "Relay ID"},
      {54, "OPTION-IPv6_Address-MoS"},
      {55, "OPTION-IPv6-FQDN-MoS"},
      {56, "NTP Server"},
      {57, "OPTION_V6_ACCESS_DOMAIN"},
      {58, "OPTION_SIP_UA_CS_LIST"},
      {59, "Boot File URL"},
      {60, "Boot File Parameters"},
      {61, "Client Architecture"},
      {62, "Network Interface ID"},
      {63, "OPTION_GEOLOCATION"},
      {64, "OPTION_AFTR_NAME"},
      {65, "OPTION_ERP_LOCAL_DOMAIN_NAME"},
      {66, "OPTION_RSOO"},
      {67, "OPTION_PD_EXCLUDE"},
      {68, "Virtual Subnet Selection"},
      {69, "MIPv6 Identified Home Network Information"},
      {70, "MIPv6 Unrestricted Home Network Information"},
      {71, "MIPv6 Home Network Prefix"},
      {72, "MIPv6 Home Agent Address"},
      {73, "MIPv6 Home Agent FQDN"},
      {74, "RDNSS Selection"},
      {75, "Kerberos Principal Name"},
      {76, "Kerberos Realm Name"},
      {77, "Kerberos Default Realm Name"},
      {78, "Kerberos KDC"},
      {79, "Client Link-Layer Address"},
      {80, "Link Address"},
      {81, "OPTION_RADIUS"},
      {82, "Max Solicit Timeout Value"},
      {83, "Max Information-Request Timeout Value"},
      {84, "Address Selection"},
      {85, "Address Selection Policy Table"},
      {86, "Port Control Protocol Server"},
      {87, "Encapsulated DHCPv4 Message"},
      {88, "DHCPv4-over-DHCPv6 Server"},
      {89, "Softwire46 Rule"},
      {90, "Softwire46 Border Relay"},
      {91, "Softwire46 Default Mapping Rule"},
      {92, "Softwire46 IPv4/IPv6 Address Binding"},
      {93, "Softwire46 Port Parameters"},
      {94, "Softwire46 MAP-E Container"},
      {95, "Softwire46 MAP-T Container"},
      {96, "Softwire46 Lightweight 4over6 Container"},
      {97, "4RD"},
      {98, "4RD Mapping Rule"},
      {99, "4RD Non-Mapping Rule"},
      {100, "Leasequery Server Base time"},
      {101, "Leasequery Server Query Start Time"},
      {102, "Leasequery Server Query End Time"},
      {103, "Captive Portal URI"},
      {104, "MPL Parameters"},
      {105, "Access-Network-Information Access-Technology-Type"},
      {106, "Access-Network-Information Network-Name"},
      {107, "Access-Network-Information Access-Point-Name"},
      {108, "Access-Network-Information Access-Point-BSSID"},
      {109, "Access-Network-Information Operator-Identifier"},
      {110, "Access-Network-Information Operator-Realm"},
      {111, "Softwire46 Priority"},
      {112, "Manufacturer Usage Description URL"},
      {113, "OPTION_V6_PREFIX64"},
      {114, "Failover Binding Status"},
      {115, "Failover Connection Flags"},
      {116, "Failover DNS Removal Info"},
      {117, "Failover DNS Removal Host Name"},
      {118, "Failover DNS Removal Zone Name"},
      {119, "Failover DNS Removal Flags"},
      {120, "Failover Maximum Expiration Time"},
      {121, "Failover Maximum Unacked BNDUPD Messages"},
      {122, "Failover Maximum Client Lead Time"},
      {123, "Failover Partner Lifetime"},
      {124, "Failover Received Partner Lifetime"},
      {125, "Failover Last Partner Down Time"},
      {126, "Failover Last Client Time"},
      {127, "Failover Protocol Version"},
      {128, "Failover Keepalive Time"},
      {129, "Failover Reconfigure Data"},
      {130, "Failover Relationship Name"},
      {131, "Failover Server Flags"},
      {132, "Failover Server State"},
      {133, "Failover State Start Time"},
      {134, "Failover State Expiration Time"},
      {135, "Relay Source Port"},
      {136, "IPv6 Secure Zerotouch Provisioning Redirect"},
      {137, "Softwire46 Source Binding Prefix Hint"},
      {143, "IPv6 Access Network Discovery and Selection Function Address"},
  });
});

// This is the fallback for the functions that return a fresh string. appendName writes the same
// text straight into the caller's buffer, so the two must stay in step: 18 gives "unknown (18)"
// either way.
std::string unknown(int value) { return base::Sprintf("unknown (%d)", value); }

// Shared by the two Append functions. An empty name means no entry, so a table row with an empty
// name would also print the fallback.
void appendName(std::string& out, std::string_view name, int value) {
  if (!name.empty()) {
    out += name;
  } else {
    out += "unknown (";
    // value comes from a uint8_t or uint16_t, so it is never negative and the widening cast keeps
    // its digits: code 138 appends "unknown (138)".
    base::AppendDecimal(out, static_cast<uint64_t>(value));
    out += ')';
  }
}

}  // namespace

std::string MessageTypeName(uint8_t type) {
  // The table holds 256 slots and type is a byte, so indexing reaches every value without a range
  // check. Types 22 and up find empty slots.
  const std::string_view name = kMessageTypeNames[type];
  // An empty view picks the fallback. Otherwise the name is copied out of the table into the
  // returned string.
  return name.empty() ? unknown(type) : std::string(name);
}

std::string OptionCodeName(uint16_t code) {
  // Find is used rather than indexing because codes run to 65535 while the table stops at 144. The
  // tests show that 256 and 65535 both come back empty and print as unknown.
  const std::string_view name = kOptionCodeNames.Find(code);
  return name.empty() ? unknown(code) : std::string(name);
}

void AppendOptionCodeName(std::string& out, uint16_t code) {
  // The same lookup as OptionCodeName, but the text lands at the end of out without a temporary
  // string.
  appendName(out, kOptionCodeNames.Find(code), code);
}

void AppendMessageTypeName(std::string& out, uint8_t type) {
  // Indexed like MessageTypeName, since every byte value has a slot.
  appendName(out, kMessageTypeNames[type], type);
}

namespace {

// RFC 8415 section 21.13 and the IANA status code registry.
std::string_view statusCodeName(uint16_t code) {
  // The names are listed without codes, so each one's position is its code: "Success" is 0 and
  // "ExcessiveTimeSkew" is 22, which is why the size is 23. Being static constexpr, the table is
  // built at compile time and is visible only here.
  static constexpr auto kNames = base::MakeNameTable<23>([] {
    return std::to_array<std::string_view>({
        "Success",
        "UnspecFail",
        "NoAddrsAvail",
        "NoBinding",
        "NotOnLink",
        "UseMulticast",
        "NoPrefixAvail",
        "UnknownQueryType",
        "MalformedQuery",
        "NotConfigured",
        "NotAllowed",
        "QueryTerminated",
        "DataMissing",
        "CatchUpComplete",
        "NotSupported",
        "TLSConnectionRefused",
        "AddressInUse",
        "ConfigurationConflict",
        "MissingBindingInformation",
        "OutdatedBindingInformation",
        "ServerShuttingDown",
        "DNSUpdateNotSupported",
        "ExcessiveTimeSkew",
    });
  });
  // code is 16-bit while the table has 23 slots, so codes 23 and up come back empty from Find.
  const std::string_view name = kNames.Find(code);
  // The fallback is the bare word "Unknown" with no number, unlike the other lookups. It is a
  // literal, so the returned view outlives the call.
  return name.empty() ? "Unknown" : name;
}

}  // namespace

// Both this and AppendStatusCodeName go through statusCodeName, so code 40 gives "Unknown" in
// either. Only this one copies the view into a new string.
std::string StatusCodeName(uint16_t code) { return std::string(statusCodeName(code)); }

void AppendStatusCodeName(std::string& out, uint16_t code) { out += statusCodeName(code); }

// Network interface types of RFC 5970 section 3.4 (UNDI revisions).
std::string NetworkInterfaceTypeName(uint8_t type) {
  // Six names listed by position, so types 0 to 5 each have a name. Any other byte, such as 6 or
  // 255, takes the fallback.
  static constexpr auto kNames = base::MakeNameTable<6>([] {
    return std::to_array<std::string_view>({
        "LANDesk service agent boot ROMs. No PXE",
        "First gen. PXE boot ROMs",
        "Second gen. PXE boot ROMs",
        "UNDI 32/64 bit. UEFI drivers, no UEFI runtime",
        "UNDI 32/64 bit. UEFI runtime 1st gen",
        "UNDI 32/64 bit. UEFI runtime 2nd gen",
    });
  });
  const std::string_view name = kNames.Find(type);
  // The fallback prints the number with %u after widening to unsigned, so type 9 gives
  // "NetworkInterfaceType(9, unknown)".
  return name.empty() ? base::Sprintf("NetworkInterfaceType(%u, unknown)", unsigned{type})
                      : std::string(name);
}

}  // namespace dhcp6
