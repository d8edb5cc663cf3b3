/*
 * Checks LinkLocalAddress against a table of address lists, each with its expected pick or none.
 * The table covers the edges of fe80::/10, IPv4-mapped addresses, IPv4 look-alikes and odd
 * lengths.
 */
#include <gtest/gtest.h>

#include "base/testing.h"
#include "platform/net.h"

namespace platform {
namespace {

using base::Hex;

// The byte count of the hex becomes the address size, which the 8-byte case below depends on.
InterfaceAddr addr(const char* hex, int prefix_len) { return {utils::IP(Hex(hex)), prefix_len}; }

TEST(LinkLocalAddress, FirstIPv6InsideFe80Slash10) {
  const InterfaceAddr v4 = addr("c0 00 02 01", 24);
  const InterfaceAddr global = addr("2001 0db8 0000 0000 0000 0000 0000 0001", 64);
  const InterfaceAddr ll = addr("fe80 0000 0000 0000 0211 22ff fe33 4455", 64);
  const InterfaceAddr ll2 = addr("fe80 0000 0000 0000 0000 0000 0000 0002", 64);
  // The last address of fe80::/10: its second byte 0xbf masked with 0xc0 gives 0x80, so it counts
  // as link-local.
  const InterfaceAddr top = addr("febf ffff ffff ffff ffff ffff ffff ffff", 10);
  // Masking with 0xc0 turns 0xc0 into 0xc0 here and 0x7f into 0x40 below, so both fall just
  // outside.
  const InterfaceAddr site = addr("fec0 0000 0000 0000 0000 0000 0000 0001", 10);
  const InterfaceAddr below = addr("fe7f ffff ffff ffff ffff ffff ffff ffff", 64);
  const InterfaceAddr loopback = addr("0000 0000 0000 0000 0000 0000 0000 0001", 128);
  // fe80:: written into the last 32 bits of an IPv4-mapped address, and an
  // IPv4 address whose first bytes look like fe80.
  const InterfaceAddr mapped = addr("0000 0000 0000 0000 0000 ffff fe80 0001", 96);
  // This address has size 4, so the size test rejects it before its bytes are looked at.
  const InterfaceAddr v4fe = addr("fe 80 00 01", 16);
  const InterfaceAddr odd = addr("fe80 0000 0000 0000", 64);  // neither 4 nor 16 bytes

  const struct {
    const char* name;
    std::vector<InterfaceAddr> addrs;
    std::optional<InterfaceAddr> want;
  } cases[] = {
      {"no addresses", {}, std::nullopt},
      {"IPv4 only", {v4, v4fe}, std::nullopt},
      {"global IPv6 only", {global, loopback}, std::nullopt},
      {"link-local after a global one", {v4, global, ll}, ll},
      {"first of two link-local", {ll2, ll}, ll2},
      {"febf:: is inside fe80::/10", {site, top}, top},
      {"fec0:: and fe7f:: are outside", {site, below}, std::nullopt},
      {"IPv4-mapped never", {mapped, ll}, ll},
      {"odd lengths never", {odd}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InterfaceInfo ifc;
    ifc.name = "eth0";
    ifc.index = 2;
    ifc.addrs = c.addrs;
    auto got = LinkLocalAddress(ifc);
    // Presence is checked first so that the dereference below never reads an empty result.
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (c.want) {
      EXPECT_EQ(*got, c.want->ip);
    }
  }
}

}  // namespace
}  // namespace platform
