// The DHCPv6 message types and option codes that the code names (the names
// tables in names.cc hold every code the text forms print).
#pragma once

#include <cstdint>

namespace dhcp6 {

// Message types.
inline constexpr uint8_t kSolicit = 1;
inline constexpr uint8_t kAdvertise = 2;
inline constexpr uint8_t kReply = 7;
inline constexpr uint8_t kRelayForw = 12;
inline constexpr uint8_t kRelayRepl = 13;

// Option codes with a kind of their own (codes not listed decode as
// generic options).
inline constexpr uint16_t kOptionClientId = 1;                  // Client Identifier
inline constexpr uint16_t kOptionServerId = 2;                  // Server Identifier
inline constexpr uint16_t kOptionIaNa = 3;                      // IA_NA
inline constexpr uint16_t kOptionIaTa = 4;                      // IA_TA
inline constexpr uint16_t kOptionIaAddress = 5;                 // IA Address
inline constexpr uint16_t kOptionRequest = 6;                   // Option Request
inline constexpr uint16_t kOptionElapsedTime = 8;               // Elapsed Time
inline constexpr uint16_t kOptionRelayMessage = 9;              // Relay Message
inline constexpr uint16_t kOptionStatusCode = 13;               // Status Code
inline constexpr uint16_t kOptionUserClass = 15;                // User Class
inline constexpr uint16_t kOptionVendorClass = 16;              // Vendor Class
inline constexpr uint16_t kOptionVendorOpts = 17;               // Vendor-specific Information
inline constexpr uint16_t kOptionInterfaceId = 18;              // Interface-Id
inline constexpr uint16_t kOptionDnsServers = 23;               // DNS Recursive Name Servers (RFC 3646)
inline constexpr uint16_t kOptionDomainList = 24;               // Domain Search List (RFC 3646)
inline constexpr uint16_t kOptionIaPd = 25;                     // IA_PD (RFC 8415, first RFC 3633)
inline constexpr uint16_t kOptionIaPrefix = 26;                 // IA Prefix
inline constexpr uint16_t kOptionInfoRefreshTime = 32;          // Information Refresh Time
inline constexpr uint16_t kOptionRemoteId = 37;                 // Remote-ID (RFC 4649)
inline constexpr uint16_t kOptionClientFqdn = 39;               // Client FQDN (RFC 4704)
inline constexpr uint16_t kOptionNtpServer = 56;                // NTP Server (RFC 5908)
inline constexpr uint16_t kOptionBootFileUrl = 59;              // Boot File URL (RFC 5970)
inline constexpr uint16_t kOptionBootFileParams = 60;           // Boot File Parameters (RFC 5970)
inline constexpr uint16_t kOptionClientArchType = 61;           // Client System Architecture Type (RFC 5970)
inline constexpr uint16_t kOptionNetworkInterfaceId = 62;       // Client Network Interface Identifier (RFC 5970)
inline constexpr uint16_t kOptionClientLinkLayerAddr = 79;      // Client Link-Layer Address (RFC 6939)
inline constexpr uint16_t kOptionDhcp4Message = 87;             // DHCPv4 Message (RFC 7341)
inline constexpr uint16_t kOptionDhcp4oDhcp6Server = 88;        // DHCP 4o6 Servers Address (RFC 7341)
inline constexpr uint16_t kOptionFourRd = 97;                   // 4RD (RFC 7600)
inline constexpr uint16_t kOptionFourRdMapRule = 98;            // 4RD Mapping Rule
inline constexpr uint16_t kOptionFourRdNonMapRule = 99;         // 4RD Non-Mapping Rule
inline constexpr uint16_t kOptionRelaySourcePort = 135;         // Relay Source Port (RFC 8357)

// NTP Server suboption codes (RFC 5908).
inline constexpr uint16_t kNtpServerAddress = 1;
inline constexpr uint16_t kNtpMulticastAddress = 2;
inline constexpr uint16_t kNtpServerFqdn = 3;

}  // namespace dhcp6
