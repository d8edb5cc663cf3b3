// One captured frame down to its IPv6 packet, and the IPv6 header chain down
// to UDP. Every read is bounds-checked: a frame is untrusted input.
#pragma once

#include <array>
#include <cstdint>

#include "base/bytes.h"

namespace capture {

// Link-layer header types, by the numbers capture files carry.
enum LinkType : uint32_t {
  kLinkNull = 0,       // BSD loopback: 4-byte address family, writer's byte order
  kLinkEthernet = 1,   // Ethernet II, 802.1Q and QinQ tags
  kLinkRawBsd = 12,    // raw IP as some systems number it in memory
  kLinkRawOpenBsd = 14,
  kLinkRaw = 101,      // raw IP: the packet starts with its IP header
  kLinkLoop = 108,     // OpenBSD loopback: 4-byte address family, network order
  kLinkLinuxSll = 113,   // Linux cooked capture, version 1
  kLinkIpv6 = 229,     // raw IPv6 only
  kLinkLinuxSll2 = 276,  // Linux cooked capture, version 2 (tcpdump -i any)
};

// Whether frames of this link type can be walked.
bool SupportedLinkType(uint32_t link_type);

using Address = std::array<uint8_t, 16>;

// What a frame's link layer holds.
enum class LinkResult {
  kIpv6,       // `packet` is the IPv6 packet, from its fixed header on
  kOther,      // another network protocol (IPv4, ARP, ...)
  kMalformed,  // the link header is cut short or unknown
};

// Strips the link-layer header (and any VLAN tags) from a frame.
LinkResult LinkPayload(uint32_t link_type, base::ByteView frame, base::ByteView& packet);

// The fixed IPv6 header and the extension-header chain.
struct Ipv6Packet {
  Address src{}, dst{};
  // The upper-layer protocol and its bytes when the chain ended (no fragment
  // header), or the fragment header's fields and the fragment's data.
  uint8_t next_header = 0;
  base::ByteView upper;  // up to the payload length, or what the capture kept
  bool cut = false;      // the capture kept fewer bytes than the payload length
  bool fragment = false;
  uint32_t frag_id = 0;
  uint16_t frag_offset = 0;  // in bytes
  bool more_fragments = false;
};

enum class Ipv6Result {
  kOk,
  kMalformed,  // not version 6, header or an extension header cut short, jumbogram
};

// The fixed header, then extension headers (hop-by-hop, routing, destination
// options, authentication, mobility, HIP, shim6) until an upper-layer
// protocol or a fragment header.
Ipv6Result ParseIpv6(base::ByteView packet, Ipv6Packet& out);

// Walks extension headers from `next_header` over `bytes` and stops at a
// fragment header (44), an upper-layer protocol or "no next header" (59),
// leaving `next_header` and `bytes` at it. False when a header is cut short.
bool SkipExtensionHeaders(uint8_t& next_header, base::ByteView& bytes);

inline constexpr uint8_t kProtoUdp = 17;

}  // namespace capture
