/*
 * Drives Summary with hand-built DHCPv6 messages and checks its text report, and checks
 * LatencyStats quantiles. Helpers build addresses, DUID options, IA_PD options and client/server
 * messages, and wrap messages in relay levels. The first test follows a client's exchanges through
 * relays to two servers. The second fills every cap to show the counts stay whole. The third
 * compares exact and histogram quantiles.
 */
#include "decode/summary.h"

#include <gtest/gtest.h>

#include "utils/ip.h"

namespace decode {
namespace {

using dhcp6::ClientServerMessage;
using dhcp6::Option;

// Nanoseconds per millisecond.
constexpr int64_t kMs = 1'000'000;
constexpr int64_t kT0 = 1'700'000'000LL * 1'000'000'000;  // 2023-11-14T22:13:20Z

// Link-local style address whose last byte identifies the host; 2 prints as fe80::2.
capture::Address addr(uint8_t last) {
  capture::Address a{0xfe, 0x80};
  a[15] = last;
  return a;
}

// A DUID-LL whose hardware address ends in `last`; code 1 makes it a Client ID and code 2 a Server
// ID.
Option duid(uint16_t code, uint8_t last) {
  return {code, dhcp6::DuidOption{dhcp6::DuidLl{1, {2, 0, 0, 0, 0, last}}}};
}

// IAID 1. With a prefix, one IA prefix option is added; a status other than 0xffff adds a status
// code, and 6 prints as NoPrefixAvail.
Option iaPd(std::optional<const char*> prefix, uint16_t status = 0xffff) {
  dhcp6::IaPd pd{{0, 0, 0, 1}, base::Seconds(1000), base::Seconds(2000), {}};
  if (prefix) {
    auto p = utils::ParsePrefix(*prefix);
    pd.options.push_back({26, dhcp6::IaPrefix{base::Seconds(3600), base::Seconds(7200),
                                              utils::IPNet{p->ip, utils::MaskOf(p->bits, 16)},
                                              {}}});
  }
  if (status != 0xffff) pd.options.push_back({13, dhcp6::StatusCode{status, "none left"}});
  return {25, pd};
}

// The transaction ID ends in xid, and the client's DUID is the first option.
ClientServerMessage msg(uint8_t type, uint8_t xid, uint8_t client, std::vector<Option> more = {}) {
  ClientServerMessage m{type, {0, 0, xid}, {duid(1, client)}};
  for (Option& o : more) m.options.push_back(std::move(o));
  return m;
}

// Wraps a message in `levels` RELAY-FORW or RELAY-REPL levels.
dhcp6::Message relayed(dhcp6::Message inner, uint8_t type, int levels) {
  // Each pass wraps the previous result, so the first level built ends up innermost.
  for (int i = 0; i < levels; ++i) {
    dhcp6::RelayMessage r;
    r.type = type;
    r.hop_count = static_cast<uint8_t>(i);
    r.link_addr = utils::IP(addr(0x10));
    r.peer_addr = utils::IP(addr(1));
    r.options.push_back({9, dhcp6::RelayMessageOption{std::move(inner)}});
    inner = std::move(r);
  }
  return inner;
}

// Seven frames, all decoded, match the seven messages added in the first test.
Totals totals() {
  Totals t;
  t.frames = t.decoded = 7;
  return t;
}

// Latencies: server 2's ADVERTISE comes 2 ms after the repeated SOLICIT, and server 3's comes 10
// ms after it. Server 2's samples are 2 and 4 ms, so the median is rank ceil(0.5*2) = 1, which is
// 2 ms, and p99 is rank 2, which is 4 ms.
TEST(Summary, ExchangeThroughRelaysAndTwoServers) {
  Summary s;
  // Client 1's SOLICIT is sent twice and reaches the servers two relay
  // levels deep; server 2 offers a prefix, server 3 has none.
  s.Add(kT0, addr(1), msg(1, 1, 1, {iaPd(std::nullopt)}));
  s.Add(kT0 + 1000 * kMs, addr(1), relayed(msg(1, 1, 1, {iaPd(std::nullopt)}), 12, 2));
  s.Add(kT0 + 1002 * kMs, addr(2),
        relayed(msg(2, 1, 1, {duid(2, 2), iaPd("2001:db8:1::/56")}), 13, 2));
  s.Add(kT0 + 1010 * kMs, addr(3), msg(2, 1, 1, {duid(2, 3), iaPd(std::nullopt, 6)}));
  // REQUEST and REPLY from server 2; then a REPLY whose request was not seen.
  s.Add(kT0 + 2000 * kMs, addr(1), msg(3, 2, 1, {duid(2, 2), iaPd("2001:db8:1::/56")}));
  s.Add(kT0 + 2004 * kMs, addr(2), msg(7, 2, 1, {duid(2, 2), iaPd("2001:db8:1::/56")}));
  s.Add(kT0 + 3000 * kMs, addr(2), msg(7, 9, 1, {duid(2, 2), iaPd(std::nullopt)}));

  EXPECT_EQ(s.Text(totals()),
            "summary\n"
            "client DUID-LL{HWType=Ethernet HWAddr=02:00:00:00:00:01} IAID=0x00000001\n"
            "  SOLICIT 0x000001 at 2023-11-14T22:13:20.000000Z (sent 2 times)\n"
            "    ADVERTISE from DUID-LL{HWType=Ethernet HWAddr=02:00:00:00:00:02} [fe80::2] "
            "after 2ms\n"
            "      prefix 2001:db8:1::/56 preferred 1h0m0s valid 2h0m0s\n"
            "    ADVERTISE from DUID-LL{HWType=Ethernet HWAddr=02:00:00:00:00:03} [fe80::3] "
            "after 10ms\n"
            "      status NoPrefixAvail \"none left\"\n"
            "  REQUEST 0x000002 at 2023-11-14T22:13:22.000000Z\n"
            "    REPLY from DUID-LL{HWType=Ethernet HWAddr=02:00:00:00:00:02} [fe80::2] after 4ms\n"
            "      prefix 2001:db8:1::/56 preferred 1h0m0s valid 2h0m0s\n"
            "  (request not seen) 0x000009 at 2023-11-14T22:13:23.000000Z\n"
            "    REPLY from DUID-LL{HWType=Ethernet HWAddr=02:00:00:00:00:02} [fe80::2]\n"
            "server DUID-LL{HWType=Ethernet HWAddr=02:00:00:00:00:02} [fe80::2]\n"
            "  answered 1 SOLICITs: 1 with a prefix, 0 without\n"
            "  latency median 2ms, p99 4ms over 2 answers\n"
            "server DUID-LL{HWType=Ethernet HWAddr=02:00:00:00:00:03} [fe80::3]\n"
            "  answered 1 SOLICITs: 0 with a prefix, 1 without\n"
            "  latency median 10ms, p99 10ms over 1 answers\n"
            "totals\n"
            "  frames 7: 7 unfragmented, 0 fragments\n"
            "  datagrams 7: 7 DHCPv6 messages decoded, 0 undecodable, 0 not DHCPv6\n");
}

// Client 1 holds one transaction, so its second request and that request's answer are not
// itemised. Clients 2 and 3 have four requests and four answers, giving 1 + 8 = 9 not itemised.
// Server 11 is itemised. Server 12 falls to the catch-all, and each server answers three SOLICITs.
TEST(Summary, CapsKeepTheCountsWhole) {
  SummaryLimits limits;
  limits.clients = 1;
  limits.transactions_per_client = 1;
  limits.servers = 1;
  Summary s(limits);
  for (uint8_t c = 1; c <= 3; ++c)
    for (uint8_t x = 1; x <= 2; ++x) {
      s.Add(kT0, addr(c), msg(1, x, c));
      s.Add(kT0 + c * kMs, addr(9), msg(2, x, c, {duid(2, static_cast<uint8_t>(10 + x))}));
    }
  // A message without a Client ID, and a relay message carrying nothing.
  s.Add(kT0, addr(1), ClientServerMessage{1, {}, {}});
  s.Add(kT0, addr(1), dhcp6::Message(dhcp6::RelayMessage{}));
  const std::string text = s.Text(totals());
  EXPECT_NE(text.find("  (1 more transactions not itemised)\n"), std::string::npos) << text;
  EXPECT_NE(text.find("server (other servers) [fe80::9]\n"
                      "  answered 3 SOLICITs: 0 with a prefix, 3 without\n"),
            std::string::npos)
      << text;
  // Every SOLICIT is answered in the per-server figures, itemised or not.
  EXPECT_NE(text.find("  answered 3 SOLICITs"), std::string::npos);
  EXPECT_NE(text.find("  messages of clients or transactions not itemised 9\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("  messages without a client (no Client ID, or not to or from one) 2\n"),
            std::string::npos);
}

TEST(LatencyStats, ExactThenHistogram) {
  LatencyStats exact(100);
  // Added in descending order so the exact path must select the rank, not rely on insertion order.
  for (int i = 100; i >= 1; --i) exact.Add(i * kMs);
  EXPECT_EQ(exact.Quantile(50), 50 * kMs);
  EXPECT_EQ(exact.Quantile(99), 99 * kMs);
  EXPECT_EQ(exact.Quantile(100), 100 * kMs);

  LatencyStats mixed(10);
  // The eleventh sample converts the first ten into the histogram.
  for (int i = 1; i <= 1000; ++i) mixed.Add(i * kMs);
  mixed.Add(-5);  // a clock step backwards counts as no delay
  EXPECT_EQ(mixed.Count(), 1001u);
  // Within the histogram's 1/64 resolution.
  EXPECT_NEAR(static_cast<double>(mixed.Quantile(50)), 500.0 * kMs, 500.0 * kMs / 64);
  EXPECT_NEAR(static_cast<double>(mixed.Quantile(99)), 990.0 * kMs, 990.0 * kMs / 64);
  // An empty set of samples yields 0.
  EXPECT_EQ(LatencyStats(10).Quantile(50), 0);
}

}  // namespace
}  // namespace decode
