#include "capture/frame.h"

#include <algorithm>
#include <cstring>

namespace capture {
namespace {

constexpr uint16_t kEtherIpv6 = 0x86dd;
// 802.1Q, 802.1ad (QinQ outer tag) and the older 0x9100 outer tag.
bool isVlanTag(uint16_t type) { return type == 0x8100 || type == 0x88a8 || type == 0x9100; }
// Each tag costs four bytes; a frame cannot hold more than a few hundred,
// but real stacks have two. More than this is not worth walking.
constexpr int kMaxTags = 8;

uint16_t be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
uint32_t be32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

// From an EtherType on: VLAN tags (tag control and the next type, four bytes
// each), then the network protocol.
LinkResult fromEtherType(uint16_t type, base::ByteView rest, base::ByteView& packet) {
  for (int tags = 0; isVlanTag(type); ++tags) {
    if (tags == kMaxTags || rest.size() < 4) return LinkResult::kMalformed;
    type = be16(rest.data() + 2);
    rest = rest.subspan(4);
  }
  if (type != kEtherIpv6) return LinkResult::kOther;
  packet = rest;
  return LinkResult::kIpv6;
}

LinkResult byVersion(base::ByteView rest, base::ByteView& packet) {
  if (rest.empty()) return LinkResult::kMalformed;
  if (rest[0] >> 4 != 6) return LinkResult::kOther;
  packet = rest;
  return LinkResult::kIpv6;
}

// The address-family values that mean IPv6 in loopback headers: Linux,
// NetBSD/OpenBSD, FreeBSD, macOS.
bool isInet6Family(uint32_t family) {
  return family == 10 || family == 24 || family == 28 || family == 30;
}
uint32_t byteSwap(uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0xff00) | ((v << 8) & 0xff0000) | (v << 24);
}

}  // namespace

bool SupportedLinkType(uint32_t link_type) {
  switch (link_type) {
    case kLinkNull:
    case kLinkEthernet:
    case kLinkRawBsd:
    case kLinkRawOpenBsd:
    case kLinkRaw:
    case kLinkLoop:
    case kLinkLinuxSll:
    case kLinkIpv6:
    case kLinkLinuxSll2:
      return true;
    default:
      return false;
  }
}

LinkResult LinkPayload(uint32_t link_type, base::ByteView frame, base::ByteView& packet) {
  switch (link_type) {
    case kLinkEthernet:
      // Destination, source, EtherType; a type below 0x600 is an 802.3 length.
      if (frame.size() < 14) return LinkResult::kMalformed;
      return fromEtherType(be16(frame.data() + 12), frame.subspan(14), packet);
    case kLinkLinuxSll:
      // Packet type, ARPHRD type, address length, 8 address bytes, protocol.
      if (frame.size() < 16) return LinkResult::kMalformed;
      return fromEtherType(be16(frame.data() + 14), frame.subspan(16), packet);
    case kLinkLinuxSll2:
      // Protocol, reserved, interface index, ARPHRD type, packet type,
      // address length, 8 address bytes.
      if (frame.size() < 20) return LinkResult::kMalformed;
      return fromEtherType(be16(frame.data()), frame.subspan(20), packet);
    case kLinkRaw:
    case kLinkRawBsd:
    case kLinkRawOpenBsd:
    case kLinkIpv6:
      return byVersion(frame, packet);
    case kLinkNull:
    case kLinkLoop: {
      if (frame.size() < 4) return LinkResult::kMalformed;
      // DLT_NULL is in the writer's byte order, which the file does not say:
      // both orders are tried (no IPv6 value is another value swapped).
      uint32_t family = be32(frame.data());
      if (!isInet6Family(family) && !(link_type == kLinkNull && isInet6Family(byteSwap(family))))
        return LinkResult::kOther;
      packet = frame.subspan(4);
      return LinkResult::kIpv6;
    }
    default:
      return LinkResult::kMalformed;
  }
}

bool SkipExtensionHeaders(uint8_t& next_header, base::ByteView& bytes) {
  for (;;) {
    size_t len = 0;
    switch (next_header) {
      case 0:    // hop-by-hop options
      case 43:   // routing
      case 60:   // destination options
      case 135:  // mobility
      case 139:  // HIP
      case 140:  // shim6
        if (bytes.size() < 2) return false;
        len = (size_t{bytes[1]} + 1) * 8;
        break;
      case 51:  // authentication header: length in 4-byte units, less two
        if (bytes.size() < 2) return false;
        len = (size_t{bytes[1]} + 2) * 4;
        break;
      default:
        return true;  // a fragment header, an upper layer, or none (59)
    }
    if (bytes.size() < len) return false;
    next_header = bytes[0];
    bytes = bytes.subspan(len);
  }
}

Ipv6Result ParseIpv6(base::ByteView packet, Ipv6Packet& out) {
  if (packet.size() < 40 || packet[0] >> 4 != 6) return Ipv6Result::kMalformed;
  const size_t payload_length = be16(packet.data() + 4);
  // A zero payload length is a jumbogram (its length in a hop-by-hop
  // option); DHCPv6 never travels in one.
  if (payload_length == 0 && packet[6] == 0) return Ipv6Result::kMalformed;
  std::memcpy(out.src.data(), packet.data() + 8, 16);
  std::memcpy(out.dst.data(), packet.data() + 24, 16);
  base::ByteView bytes = packet.subspan(40);
  // Bytes past the payload length are link padding (short Ethernet frames).
  out.cut = bytes.size() < payload_length;
  if (!out.cut) bytes = bytes.first(payload_length);
  uint8_t next = packet[6];
  if (!SkipExtensionHeaders(next, bytes)) return Ipv6Result::kMalformed;
  out.fragment = next == 44;
  if (!out.fragment) {
    out.next_header = next;
    out.upper = bytes;
    return Ipv6Result::kOk;
  }
  // The fragment header ends the unfragmentable part: next header, reserved,
  // offset (13 bits, in 8-byte units) and the more-fragments flag,
  // identification.
  if (bytes.size() < 8) return Ipv6Result::kMalformed;
  out.next_header = bytes[0];
  const uint16_t offset_flags = be16(bytes.data() + 2);
  out.frag_offset = static_cast<uint16_t>(offset_flags & 0xfff8);
  out.more_fragments = (offset_flags & 1) != 0;
  out.frag_id = be32(bytes.data() + 4);
  out.upper = bytes.subspan(8);
  return Ipv6Result::kOk;
}

}  // namespace capture
