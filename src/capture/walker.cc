#include "capture/walker.h"

namespace capture {
namespace {

uint16_t be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

// The UDP header over `upper`; `cut` says the capture kept less than the
// IPv6 payload length, so a UDP length past the bytes held is the capture's
// doing rather than a lie.
FrameOutcome udp(base::ByteView upper, bool cut, Datagram& out) {
  if (upper.size() < 8) return FrameOutcome::kMalformed;
  const uint16_t length = be16(upper.data() + 4);
  if (length < 8) return FrameOutcome::kMalformed;
  if (length > upper.size() && !cut) return FrameOutcome::kMalformed;
  out.src_port = be16(upper.data());
  out.dst_port = be16(upper.data() + 2);
  out.length = length - 8u;
  out.payload = upper.subspan(8, std::min<size_t>(length, upper.size()) - 8);
  return FrameOutcome::kDatagram;
}

}  // namespace

FrameOutcome FrameWalker::Walk(uint32_t link_type, int64_t time_ns, base::ByteView frame,
                               Datagram& out) {
  base::ByteView packet;
  switch (LinkPayload(link_type, frame, packet)) {
    case LinkResult::kIpv6:
      break;
    case LinkResult::kOther:
      return FrameOutcome::kNotUdp;
    case LinkResult::kMalformed:
      return FrameOutcome::kMalformed;
  }
  Ipv6Packet ip;
  if (ParseIpv6(packet, ip) != Ipv6Result::kOk) return FrameOutcome::kMalformed;
  out.src = ip.src;
  out.dst = ip.dst;
  out.reassembled = false;
  if (!ip.fragment) {
    if (ip.next_header != kProtoUdp) return FrameOutcome::kNotUdp;
    return udp(ip.upper, ip.cut, out);
  }
  // An atomic fragment (offset 0, no more to come) is a whole datagram and
  // is not held (RFC 6946).
  uint8_t next = ip.next_header;
  base::ByteView bytes = ip.upper;
  if (ip.frag_offset != 0 || ip.more_fragments) {
    if (ip.cut) {
      // A fragment the capture cut short can never complete its datagram.
      reassembler_.CountRefused();
      return FrameOutcome::kFragmentDropped;
    }
    Fragment f{ip.src, ip.dst, ip.frag_id, ip.frag_offset, ip.more_fragments, next, bytes};
    switch (reassembler_.Add(time_ns, f, next, bytes)) {
      case Reassembler::Outcome::kHeld:
        return FrameOutcome::kFragmentHeld;
      case Reassembler::Outcome::kDropped:
        return FrameOutcome::kFragmentDropped;
      case Reassembler::Outcome::kWhole:
        out.reassembled = true;
        break;
    }
  }
  // The fragmentable part may hold extension headers of its own.
  if (!SkipExtensionHeaders(next, bytes) || next == 44) return FrameOutcome::kMalformed;
  if (next != kProtoUdp) return FrameOutcome::kNotUdp;
  return udp(bytes, ip.cut && !out.reassembled, out);
}

}  // namespace capture
