/*
 * Checks Decoder end to end, building Ethernet, IPv6 and UDP frames with the capture testing
 * helpers and collecting everything the sink receives in one string. The tests cover the text form
 * with its final summary, a datagram cut by the capture together with the JSON form, and
 * summary-only mode.
 */
#include "decode/decoder.h"

#include <gtest/gtest.h>

#include "capture/testing.h"
#include "dhcp6/message.h"

namespace decode {
namespace {

using namespace capture::testing;

constexpr int64_t kT0 = 1'700'000'000'000'001'000;  // 2023-11-14T22:13:20.000001Z

// The helpers fill in the addresses, which the expected output shows as fe80::1 to fe80::2.
Bytes frame(uint16_t sport, uint16_t dport, const Bytes& payload) {
  return ethernet({0x86dd}, ipv6(capture::kProtoUdp, udp(sport, dport, payload)));
}

// out is declared first, so it exists before the decoder whose sink appends to it.
struct Output {
  std::string out;
  Decoder decoder;
  explicit Output(DecoderOptions o = {})
      : decoder(o, [this](std::string_view text) { out += text; }) {}
};

// Message type 1, a three-byte transaction ID and one option with code 14 and an empty body. Its
// four-byte header plus a four-byte option header give the "length 8" the tests expect.
const Bytes kSolicit = [] {
  dhcp6::ClientServerMessage m{1, {0x1a, 0x2b, 0x3c}, {{14, dhcp6::GenericOption{}}}};
  base::Bytes b = dhcp6::EncodeToBytes(m);
  return Bytes(b.begin(), b.end());
}();

// Six frames go in: two decoded messages (the Solicit and the relay), one undecodable, and three
// not DHCPv6, as the final totals line shows.
TEST(Decoder, TextPerDatagramAndTotals) {
  Output r;
  EXPECT_EQ(r.decoder.Frame(capture::kLinkEthernet, kT0, frame(546, 547, kSolicit)), 1);
  // The codec's own reason for a datagram the probe would drop.
  EXPECT_EQ(r.decoder.Frame(capture::kLinkEthernet, kT0, frame(546, 547, {1, 0, 0})), 1);
  // Not DHCPv6: another port, another protocol, a broken frame.
  EXPECT_EQ(r.decoder.Frame(capture::kLinkEthernet, kT0, frame(53, 53, kSolicit)), 0);
  // A frame whose EtherType is not IPv6 is counted as not DHCPv6.
  EXPECT_EQ(r.decoder.Frame(capture::kLinkEthernet, kT0, ethernet({0x0806}, Bytes(28, 0))), 0);
  // Five bytes cannot hold an Ethernet header, so the walker reports the frame as malformed.
  EXPECT_EQ(r.decoder.Frame(capture::kLinkEthernet, kT0, Bytes(5, 0)), 0);
  // A relay message (server to server, port 547 both ways) is decoded too.
  dhcp6::RelayMessage relay;
  relay.hop_count = 1;
  relay.link_addr = utils::IP(addr(9));
  relay.peer_addr = utils::IP(addr(1));
  base::Writer w;
  dhcp6::Encode(relay, w);
  // The relay's return value is not checked; its 34 bytes are a two-byte header and two 16-byte
  // addresses, with no options.
  r.decoder.Frame(capture::kLinkEthernet, kT0 + 1, frame(547, 547, Bytes(w.Data().begin(), w.Data().end())));
  // Finish alone is enough: it writes the summary and then flushes everything buffered.
  r.decoder.Finish();
  EXPECT_EQ(r.out,
            "2023-11-14T22:13:20.000001Z [fe80::1]:546 > [fe80::2]:547 length 8\n"
            "Message{\n"
            "  MessageType=SOLICIT\n"
            "  TransactionID=0x1a2b3c\n"
            "  Options: [\n"
            "    Rapid Commit\n"
            "  ]\n"
            "}\n"
            "2023-11-14T22:13:20.000001Z [fe80::1]:546 > [fe80::2]:547 length 3\n"
            "undecodable: failed to parse DHCPv6 header: buffer too short at position 1: have 2 "
            "bytes, want 3 bytes\n"
            "2023-11-14T22:13:20.000001Z [fe80::1]:547 > [fe80::2]:547 length 34\n"
            "RelayMessage{\n"
            "  MessageType=RELAY-FORW\n"
            "  HopCount=1\n"
            "  LinkAddr=fe80::9\n"
            "  PeerAddr=fe80::1\n"
            "  Options: []\n"
            "}\n"
            "\n"
            "summary\n"
            "totals\n"
            "  messages without a client (no Client ID, or not to or from one) 2\n"
            "  frames 6: 6 unfragmented, 0 fragments\n"
            "  datagrams 6: 2 DHCPv6 messages decoded, 1 undecodable, 3 not DHCPv6\n");
}

// Dropping the last three bytes of the frame leaves 5 of the 8 payload bytes the UDP length
// states, so the decoder reports the cut instead of running the codec.
TEST(Decoder, CutDatagramAndJson) {
  Bytes cut = frame(547, 546, kSolicit);
  cut.resize(cut.size() - 3);
  DecoderOptions o;
  o.format = Format::kJson;
  Output r(o);
  r.decoder.Frame(capture::kLinkEthernet, kT0, cut);
  r.decoder.Frame(capture::kLinkEthernet, kT0, frame(546, 547, kSolicit));
  // Flush rather than Finish, so the output holds the two JSON lines and no summary.
  r.decoder.Flush();
  EXPECT_EQ(r.out,
            R"({"time":"2023-11-14T22:13:20.000001Z","src":"fe80::1","src_port":547,)"
            R"("dst":"fe80::2","dst_port":546,"length":8,"reassembled":false,)"
            R"("undecodable":"datagram cut short by the capture: have 5 bytes, want 8 bytes"})"
            "\n"
            R"({"time":"2023-11-14T22:13:20.000001Z","src":"fe80::1","src_port":546,)"
            R"("dst":"fe80::2","dst_port":547,"length":8,"reassembled":false,)"
            R"("message":{"type":1,"type_name":"SOLICIT","xid":"0x1a2b3c",)"
            R"("options":[{"code":14,"name":"Rapid Commit","data":""}]}})"
            "\n");
}

// In summary-only mode nothing reaches the sink before Finish, even after an explicit Flush.
TEST(Decoder, SummaryOnlyWritesNothingPerDatagram) {
  DecoderOptions o;
  o.summary_only = true;
  Output r(o);
  r.decoder.Frame(capture::kLinkEthernet, kT0, frame(546, 547, kSolicit));
  r.decoder.Flush();
  EXPECT_EQ(r.out, "");
  r.decoder.Finish();
  EXPECT_TRUE(r.out.starts_with("summary\n")) << r.out;
}

}  // namespace
}  // namespace decode
