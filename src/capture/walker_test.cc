/*
 * Runs whole frames through FrameWalker::Walk and checks the outcome and the Datagram it fills.
 * The frames come from the byte builders in capture/testing.h: every supported link header around
 * one UDP packet, IPv6 extension-header chains, frames the walker must turn away, a packet the
 * capture cut short, and fragments that pass through the walker's Reassembler. Most cases build a
 * fresh FrameWalker, so no reassembly state carries from one case to the next.
 */
#include "capture/walker.h"

#include <gtest/gtest.h>

#include "capture/testing.h"

namespace capture {
namespace {

using namespace capture::testing;

// The UDP payload used throughout; its four bytes are what `d.length` and `d.payload` are compared
// against.
const Bytes kPayload = {1, 0xaa, 0xbb, 0xcc};

TEST(FrameWalker, LinkLayers) {
  const Bytes packet = ipv6(kProtoUdp, udp(546, 547, kPayload));
  // The SLL header is 16 bytes with the protocol in its last two, so 14 zero bytes come before
  // 0x86dd.
  Bytes sll(14, 0);
  put16(sll, 0x86dd);
  sll.insert(sll.end(), packet.begin(), packet.end());
  Bytes sll2;
  // SLL2 carries the protocol in its first two bytes, and the header is padded out to 20 bytes.
  put16(sll2, 0x86dd);
  sll2.resize(20, 0);
  sll2.insert(sll2.end(), packet.begin(), packet.end());
  // Puts a 4-byte family word in front of the packet; the null cases write it in little-endian
  // order and the loop case in network order.
  auto loop = [&](Bytes family) {
    family.insert(family.end(), packet.begin(), packet.end());
    return family;
  };
  struct Case {
    const char* name;
    uint32_t link;
    Bytes frame;
  } cases[] = {
      {"ethernet", kLinkEthernet, ethernet({0x86dd}, packet)},
      {"802.1Q", kLinkEthernet, ethernet({0x8100, 0x86dd}, packet)},
      {"QinQ", kLinkEthernet, ethernet({0x88a8, 0x8100, 0x86dd}, packet)},
      {"SLL", kLinkLinuxSll, sll},
      {"SLL2", kLinkLinuxSll2, sll2},
      {"raw", kLinkRaw, packet},
      {"raw as numbered in memory", kLinkRawBsd, packet},
      {"IPv6 link type", kLinkIpv6, packet},
      {"null, little-endian writer", kLinkNull, loop({30, 0, 0, 0})},
      {"null, Linux family", kLinkNull, loop({10, 0, 0, 0})},
      {"loop, network order", kLinkLoop, loop({0, 0, 0, 24})},
      // Ethernet padding past the payload length is ignored.
      {"padded", kLinkEthernet, [&] {
         Bytes b = ethernet({0x86dd}, packet);
         // The six zero bytes after the packet are outside the IPv6 payload length, so the payload
         // must still come out as exactly kPayload.
         b.resize(b.size() + 6, 0);
         return b;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FrameWalker w;
    Datagram d;
    ASSERT_EQ(w.Walk(c.link, 0, c.frame, d), FrameOutcome::kDatagram);
    EXPECT_EQ(d.src, addr(1));
    EXPECT_EQ(d.dst, addr(2));
    EXPECT_EQ(d.src_port, 546);
    EXPECT_EQ(d.dst_port, 547);
    EXPECT_EQ(Bytes(d.payload.begin(), d.payload.end()), kPayload);
    EXPECT_EQ(d.length, kPayload.size());
    EXPECT_FALSE(d.reassembled);
  }
}

TEST(FrameWalker, ExtensionHeaders) {
  // Hop-by-hop (8 bytes), destination options (16), then UDP.
  Bytes chain = {60, 0, 1, 4, 0, 0, 0, 0};
  // Length 1 gives (1 + 1) * 8 = 16 bytes, which matches the resize that follows.
  Bytes dest = {kProtoUdp, 1};
  dest.resize(16, 0);
  chain.insert(chain.end(), dest.begin(), dest.end());
  const Bytes u = udp(547, 547, kPayload);
  chain.insert(chain.end(), u.begin(), u.end());
  FrameWalker w;
  Datagram d;
  // The payload points into the frame, which must outlive it.
  const Bytes frame = ipv6(0, chain);
  ASSERT_EQ(w.Walk(kLinkRaw, 0, frame, d), FrameOutcome::kDatagram);
  EXPECT_EQ(Bytes(d.payload.begin(), d.payload.end()), kPayload);

  // An authentication header counts its length in 4-byte units, less two.
  Bytes ah = {kProtoUdp, 2, 0, 0};
  ah.resize(16, 0);
  ah.insert(ah.end(), u.begin(), u.end());
  const Bytes with_ah = ipv6(51, ah);
  ASSERT_EQ(w.Walk(kLinkRaw, 0, with_ah, d), FrameOutcome::kDatagram);
  EXPECT_EQ(d.length, kPayload.size());
}

TEST(FrameWalker, OtherAndMalformed) {
  const Bytes packet = ipv6(kProtoUdp, udp(546, 547, kPayload));
  Bytes cut_udp = ipv6(kProtoUdp, Bytes{0x02, 0x22, 0x02});
  Bytes lying_udp = ipv6(kProtoUdp, udp(546, 547, kPayload));
  // Byte 40 is where the UDP header starts, and offset 5 is the low byte of its length. A length
  // of 200 against the 12 bytes held, with no capture cut, is rejected.
  lying_udp[40 + 5] = 200;  // UDP length past the IPv6 payload
  // Length 3 announces (3 + 1) * 8 = 32 bytes, but the payload holds only 8.
  Bytes short_ext = ipv6(0, Bytes{kProtoUdp, 3, 0, 0, 0, 0, 0, 0});  // says 32 bytes, has 8
  // The IPv6 payload length is set to 0 explicitly, with a hop-by-hop jumbo option behind it; the
  // walker counts this as malformed, not as another protocol.
  Bytes jumbo = ipv6(0, Bytes{kProtoUdp, 0, 0xc2, 4, 0, 1, 0, 0}, 1, 2, 0);
  // Nine 0x8100 tags come before the IPv6 EtherType.
  Bytes deep_tags = ethernet({0x8100, 0x8100, 0x8100, 0x8100, 0x8100, 0x8100, 0x8100, 0x8100,
                              0x8100, 0x86dd},
                             packet);
  struct Case {
    const char* name;
    uint32_t link;
    Bytes frame;
    FrameOutcome want;
  } cases[] = {
      {"IPv4", kLinkEthernet, ethernet({0x0800}, Bytes(20, 0x45)), FrameOutcome::kNotUdp},
      {"IPv4 raw", kLinkRaw, Bytes(20, 0x45), FrameOutcome::kNotUdp},
      {"ICMPv6", kLinkRaw, ipv6(58, Bytes(8, 0)), FrameOutcome::kNotUdp},
      {"no next header", kLinkRaw, ipv6(59, Bytes{}), FrameOutcome::kNotUdp},
      {"loopback IPv4", kLinkNull, Bytes{2, 0, 0, 0, 0x45}, FrameOutcome::kNotUdp},
      {"empty", kLinkEthernet, Bytes{}, FrameOutcome::kMalformed},
      {"tag cut short", kLinkEthernet, Bytes{2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 0x81, 0, 0},
       FrameOutcome::kMalformed},
      {"too many tags", kLinkEthernet, deep_tags, FrameOutcome::kMalformed},
      {"IPv6 header cut", kLinkRaw, Bytes(packet.begin(), packet.begin() + 39),
       FrameOutcome::kMalformed},
      {"version 4 on the IPv6 link", kLinkIpv6, Bytes(40, 0x45), FrameOutcome::kNotUdp},
      {"UDP header cut", kLinkRaw, cut_udp, FrameOutcome::kMalformed},
      {"UDP length lies", kLinkRaw, lying_udp, FrameOutcome::kMalformed},
      {"extension header cut", kLinkRaw, short_ext, FrameOutcome::kMalformed},
      {"jumbogram", kLinkRaw, jumbo, FrameOutcome::kMalformed},
      {"unknown link type", 9999, packet, FrameOutcome::kMalformed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FrameWalker w;
    Datagram d;
    EXPECT_EQ(w.Walk(c.link, 0, c.frame, d), c.want);
  }
}

TEST(FrameWalker, SnapLengthCut) {
  // The capture kept 3 bytes of an 8-byte payload: a datagram whose payload
  // is shorter than its length, for the caller to report.
  Bytes packet = ipv6(kProtoUdp, udp(546, 547, Bytes(8, 7)));
  // The header says 40 + 8 + 8 bytes, and 5 are dropped. The IPv6 payload length still says 16, so
  // the packet counts as cut: the UDP length of 16 is accepted against the 11 bytes held, `length`
  // is 16 - 8 = 8, and the payload is min(16, 11) - 8 = 3 bytes.
  packet.resize(packet.size() - 5);
  FrameWalker w;
  Datagram d;
  ASSERT_EQ(w.Walk(kLinkRaw, 0, packet, d), FrameOutcome::kDatagram);
  EXPECT_EQ(d.length, 8u);
  EXPECT_EQ(d.payload.size(), 3u);
}

TEST(FrameWalker, FragmentsReassembleIntoADatagram) {
  Bytes whole = udp(547, 547, Bytes(100, 0x5a));  // 108 bytes
  // Destination options inside the fragmentable part, before UDP.
  Bytes part = {kProtoUdp, 0, 0, 0, 0, 0, 0, 0};
  // The fragmentable part is 8 + 108 = 116 bytes, split 64 + 52. The first piece is a multiple of
  // 8 because more fragments follow it.
  part.insert(part.end(), whole.begin(), whole.end());  // 116 bytes
  Bytes first(part.begin(), part.begin() + 64), second(part.begin() + 64, part.end());
  FrameWalker w;
  Datagram d;
  // The last piece comes first and is held. The frame is a temporary, yet the checks after the
  // second Walk still read `d.payload`, because a reassembled payload points into the
  // reassembler's buffer.
  EXPECT_EQ(w.Walk(kLinkRaw, 10, ipv6(44, fragment(60, 64, false, 7, second)), d),
            FrameOutcome::kFragmentHeld);
  ASSERT_EQ(w.Walk(kLinkRaw, 20, ipv6(44, fragment(60, 0, true, 7, first)), d),
            FrameOutcome::kDatagram);
  EXPECT_TRUE(d.reassembled);
  // After the 8-byte destination options are skipped, UDP's 108 bytes leave a payload of 100.
  EXPECT_EQ(d.length, 100u);
  EXPECT_EQ(Bytes(d.payload.begin(), d.payload.end()), Bytes(100, 0x5a));
  EXPECT_EQ(w.Reassembly().Stats().used, 2u);

  // An atomic fragment is a datagram at once.
  ASSERT_EQ(w.Walk(kLinkRaw, 30, ipv6(44, fragment(kProtoUdp, 0, false, 8, whole)), d),
            FrameOutcome::kDatagram);
  EXPECT_FALSE(d.reassembled);
  // An atomic fragment never reaches the reassembler, so the fragment count stays at the two
  // offered above.
  EXPECT_EQ(w.Reassembly().Stats().fragments, 2u);
}

}  // namespace
}  // namespace capture
