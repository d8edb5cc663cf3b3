#include <gtest/gtest.h>

#include <string>

#include "base/testing.h"
#include "dhcp6/message.h"
#include "dhcp6/option.h"
#include "dhcp6/testing.h"

namespace dhcp6 {
namespace {

using base::Hex;

// n zero bytes in the notation Hex reads.
std::string zeros(size_t n) { return std::string(2 * n, '0'); }

// One whole option (code, length, data) through the option dispatch.
Option decodeOption(const base::Bytes& bytes) {
  auto list = DecodeOptionList(bytes, kOptionDispatch);
  EXPECT_TRUE(list) << list.error().message;
  if (!list || list->size() != 1) {
    ADD_FAILURE() << "want exactly one option";
    return Option{};
  }
  return (*list)[0];
}

// Short form and long form at indent 4 (the column of a message's own
// options). Kinds without a long form print their short form there.
TEST(IaOptionText, ShortAndLongForms) {
  const std::string kAddr = "20010db8000000000000000000000001";
  struct Case {
    std::string option;
    const char* short_text;
    const char* long_text;  // nullptr: the short form
  } cases[] = {
      {"0003 000c  00000000 ffffffff 00000000",
       "IANA: {IAID=0x00000000 T1=1193046h28m15s T2=0s Options={[]}}",
       "IANA: IAID=0x00000000 T1=1193046h28m15s T2=0s Options=[]"},
      {"0003 0011  01000000 00000708 00000b40  0007 0001 ff",
       "IANA: {IAID=0x01000000 T1=30m0s T2=48m0s Options={[Preference: [255]]}}",
       "IANA: IAID=0x01000000 T1=30m0s T2=48m0s Options=[\n"
       "      Preference: [255]\n"
       "    ]"},
      {"0004 0004  01020304", "IATA: {IAID=0x01020304, Options={[]}}",
       "IATA: IAID=0x01020304 Options=[]"},
      {"0004 0008  00000001  000e 0000", "IATA: {IAID=0x00000001, Options={[Rapid Commit]}}",
       "IATA: IAID=0x00000001 Options=[\n"
       "      Rapid Commit\n"
       "    ]"},
      {"0005 0018 " + kAddr + " 00000e10 00001c20",
       "IA IP Address: {IP=2001:db8::1 PreferredLifetime=1h0m0s ValidLifetime=2h0m0s "
       "Options={[]}}",
       "IA IP Address: {IP=2001:db8::1 PreferredLifetime=1h0m0s ValidLifetime=2h0m0s "
       "Options=[]}"},
      {"0005 0021 " + kAddr + " 00000000 0000003c  000e 0000  0007 0001 05",
       "IA IP Address: {IP=2001:db8::1 PreferredLifetime=0s ValidLifetime=1m0s "
       "Options={[Rapid Commit Preference: [5]]}}",
       "IA IP Address: {IP=2001:db8::1 PreferredLifetime=0s ValidLifetime=1m0s Options=[\n"
       "      Rapid Commit\n"
       "      Preference: [5]\n"
       "    ]}"},
      // An IA Address inside an IA_NA: every nested long form lays out its
      // list at its own indent.
      {"0003 002d  01000000 00000000 00000000"
       "  0005 001d " +
           kAddr + " 00000000 00000000  0007 0001 05",
       "IANA: {IAID=0x01000000 T1=0s T2=0s Options={[IA IP Address: {IP=2001:db8::1 "
       "PreferredLifetime=0s ValidLifetime=0s Options={[Preference: [5]]}}]}}",
       "IANA: IAID=0x01000000 T1=0s T2=0s Options=[\n"
       "      IA IP Address: {IP=2001:db8::1 PreferredLifetime=0s ValidLifetime=0s Options=[\n"
       "        Preference: [5]\n"
       "      ]}\n"
       "    ]"},
      // A Status Code keeps to its one-line form on a line of its own.
      {"0005 0020 " + kAddr + " 00000000 00000000  000d 0004 0000 6f6b",
       "IA IP Address: {IP=2001:db8::1 PreferredLifetime=0s ValidLifetime=0s "
       "Options={[Status Code: {Code=Success (0); Message=ok}]}}",
       "IA IP Address: {IP=2001:db8::1 PreferredLifetime=0s ValidLifetime=0s Options=[\n"
       "      Status Code: {Code=Success (0); Message=ok}\n"
       "    ]}"},
      // An IA_PD in an IA_TA: its list one level further in.
      {"0004 0031  00000001"
       "  0019 0029  01000000 00000000 00000000"
       "  001a 0019  00000000 00000000 40 " +
           zeros(16),
       "IATA: {IAID=0x00000001, Options={[IAPD: {IAID=0x01000000 T1=0s T2=0s Options={[IA Prefix: "
       "{PreferredLifetime=0s, ValidLifetime=0s, Prefix=::/64, Options={[]}}]}}]}}",
       "IATA: IAID=0x00000001 Options=[\n"
       "      IAPD: IAID=0x01000000 T1=0s T2=0s Options=[\n"
       "        IA Prefix: {PreferredLifetime=0s, ValidLifetime=0s, Prefix=::/64, Options={[]}}\n"
       "      ]\n"
       "    ]"},
      {"0061 0000", "4RD: {Options=[]}", "4RD: Options=[]"},
      {"0061 0024"
       "  0062 0018  18 30 10 80  c0000200  20010db8000000000000000000000000"
       "  0063 0004  81 05 05dc",
       "4RD: {Options=[4RD Mapping Rule: {Prefix4=192.0.2.0/24, Prefix6=2001:db8::/48, "
       "EA-Bits=16, WKPAuthorized=true} 4RD Non-Mapping Rule: {HubAndSpoke=true, "
       "TrafficClass=5, DomainPMTU=1500}]}",
       "4RD: Options=[\n"
       "      4RD Mapping Rule: {Prefix4=192.0.2.0/24, Prefix6=2001:db8::/48, EA-Bits=16, "
       "WKPAuthorized=true}\n"
       "      4RD Non-Mapping Rule: {HubAndSpoke=true, TrafficClass=5, DomainPMTU=1500}\n"
       "    ]"},
      // Prefix lengths above the address width give no mask; 0 keeps the
      // network; the flag bits other than the first are ignored.
      {"0062 0018  21 81 00 7f  c0000200  20010db8000000000000000000000000",
       "4RD Mapping Rule: {Prefix4=<nil>, Prefix6=<nil>, EA-Bits=0, WKPAuthorized=false}", nullptr},
      {"0062 0018  00 00 ff 01  c0000200  20010db8000000000000000000000000",
       "4RD Mapping Rule: {Prefix4=192.0.2.0/0, Prefix6=2001:db8::/0, EA-Bits=255, "
       "WKPAuthorized=false}",
       nullptr},
      // An IPv4-mapped IPv6 rule prefix counts its length over the last 32
      // mask bits.
      {"0062 0018  20 78 08 ff  0a000001  00000000000000000000ffff0a000000",
       "4RD Mapping Rule: {Prefix4=10.0.0.1/32, Prefix6=10.0.0.0/24, EA-Bits=8, "
       "WKPAuthorized=true}",
       nullptr},
      {"0063 0004  80 05 05dc",
       "4RD Non-Mapping Rule: {HubAndSpoke=true, TrafficClass=false, DomainPMTU=1500}", nullptr},
      {"0063 0004  01 00 ffff",
       "4RD Non-Mapping Rule: {HubAndSpoke=false, TrafficClass=0, DomainPMTU=65535}", nullptr},
      {"0063 0004  7e 2a 0000",
       "4RD Non-Mapping Rule: {HubAndSpoke=false, TrafficClass=false, DomainPMTU=0}", nullptr},
      {"0009 0009  01 000002  0007 0001 01",
       "Relay Message: Message(MessageType=SOLICIT, TransactionID=0x000002, 1 options)", nullptr},
      {"0009 0022  0c 00 " + zeros(16) + " fe800000000000000000000000000001",
       "Relay Message: RelayMessage(MessageType=RELAY-FORW, HopCount=0, LinkAddr=::, "
       "PeerAddr=fe80::1, 0 options)",
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    Option o = decodeOption(Hex(c.option));
    EXPECT_EQ(ShortText(o), c.short_text);
    // A Relay Message's long form is always the whole nested message; it is
    // checked on its own below.
    if (o.code != 9) {
      EXPECT_EQ(LongText(o, 4), c.long_text ? c.long_text : c.short_text);
    }
  }
}

// A Relay Message option at the top of a message. A nested client/server
// message continues the option's line; a nested relay message puts the
// option's indent in front of its first line and closes in the first column.
TEST(RelayMessageOptionText, NestedMessagesInsideAMessage) {
  struct Case {
    const char* name;
    std::string message;
    const char* want;
  } cases[] = {
      {"client/server", "02 000001  0009 0009  01 000002  0007 0001 01",
       R"(Message{
  MessageType=ADVERTISE
  TransactionID=0x000001
  Options: [
    Relay Message: Message{
      MessageType=SOLICIT
      TransactionID=0x000002
      Options: [
        Preference: [1]
      ]
    }
  ]
})"},
      {"relay",
       "02 000001  0009 0027  0c 01 " + zeros(16) +
           " fe800000000000000000000000000001  0007 0001 01",
       R"(Message{
  MessageType=ADVERTISE
  TransactionID=0x000001
  Options: [
    Relay Message:     RelayMessage{
      MessageType=RELAY-FORW
      HopCount=1
      LinkAddr=::
      PeerAddr=fe80::1
      Options: [
        Preference: [1]
      ]
}
  ]
})"},
      {"empty client/server", "02 000001  0009 0004  07 000003",
       R"(Message{
  MessageType=ADVERTISE
  TransactionID=0x000001
  Options: [
    Relay Message: Message{
      MessageType=REPLY
      TransactionID=0x000003
      Options: []
    }
  ]
})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto m = DecodeClientServerMessage(Hex(c.message));
    ASSERT_TRUE(m) << m.error().message;
    EXPECT_EQ(LongText(*m, 0), c.want);
  }
}

// Short data, bytes left over, and failures anywhere inside a nested list or
// message all fail the option and the message that holds it.
TEST(IaOptionDecode, FailuresFailTheWholeMessage) {
  const std::string kIaNaHead = "01000000 00000000 00000000";
  struct Case {
    const char* name;
    std::string option;
    const char* reason;
  } cases[] = {
      {"IA_NA of 11 bytes", "0003 000b " + zeros(11),
       "buffer too short at position 8: have 3 bytes, want 4 bytes"},
      {"IA_TA of 3 bytes", "0004 0003 " + zeros(3),
       "buffer too short at position 0: have 3 bytes, want 4 bytes"},
      {"IA Address of 23 bytes", "0005 0017 " + zeros(23),
       "buffer too short at position 20: have 3 bytes, want 4 bytes"},
      {"IA_NA with 2 bytes left over", "0003 0012 " + kIaNaHead + " 000e 0000  0102",
       "buffer contains unread bytes"},
      {"IA_NA whose option runs past its end", "0003 0011 " + kIaNaHead + " 0007 0005 ff",
       "buffer too short at position 4: have 1 bytes, want 5 bytes"},
      {"IA_NA holding a failing IA_TA", "0003 0013 " + kIaNaHead + " 0004 0003 000000",
       "buffer too short at position 0: have 3 bytes, want 4 bytes"},
      {"IA_TA holding a failing IA Address", "0004 0017  00000000  0005 000f " + zeros(15),
       "buffer too short at position 0: have 15 bytes, want 16 bytes"},
      {"4RD with 2 bytes", "0061 0002 0102", "buffer contains unread bytes"},
      {"4RD holding a short mapping rule", "0061 001b  0062 0017 " + zeros(23),
       "buffer too short at position 8: have 15 bytes, want 16 bytes"},
      {"mapping rule of 23 bytes", "0062 0017 " + zeros(23),
       "buffer too short at position 8: have 15 bytes, want 16 bytes"},
      {"mapping rule of 25 bytes", "0062 0019 " + zeros(25), "buffer contains unread bytes"},
      {"non-mapping rule of 3 bytes", "0063 0003 " + zeros(3),
       "buffer too short at position 2: have 1 bytes, want 2 bytes"},
      {"non-mapping rule of 5 bytes", "0063 0005 " + zeros(5), "buffer contains unread bytes"},
      {"empty Relay Message", "0009 0000",
       "buffer too short at position 0: have 0 bytes, want 1 bytes"},
      {"Relay Message with a short header", "0009 0003  01 0000",
       "failed to parse DHCPv6 header: buffer too short at position 1: have 2 bytes, want 3 bytes"},
      {"Relay Message with a short relay header", "0009 0003  0c 0000",
       "Error parsing RelayMessage header: buffer too short at position 2: have 1 bytes, want 16 "
       "bytes"},
      {"Relay Message whose message holds a failing option",
       "0009 000b  01 000002  0004 0003 000000",
       "buffer too short at position 0: have 3 bytes, want 4 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto list = DecodeOptionList(Hex(c.option), kOptionDispatch);
    ASSERT_FALSE(list);
    EXPECT_EQ(list.error().message, c.reason);
    EXPECT_FALSE(DecodeClientServerMessage(Hex("02 000001 " + c.option)));
  }
}

// Every cut shorter than the fixed part fails with the buffer failure text.
TEST(IaOptionDecode, TruncationSweep) {
  const base::Bytes kRelayHeader = Hex("0c 00 " + zeros(32));
  ExpectTruncationFails<IaNa>(Hex(zeros(12)), 12, "buffer too short");
  ExpectTruncationFails<IaTa>(Hex(zeros(4)), 4, "buffer too short");
  ExpectTruncationFails<IaAddress>(Hex(zeros(24)), 24, "buffer too short");
  ExpectTruncationFails<FourRdMapRule>(Hex(zeros(24)), 24, "buffer too short");
  ExpectTruncationFails<FourRdNonMapRule>(Hex(zeros(4)), 4, "buffer too short");
  ExpectTruncationFails<RelayMessageOption>(Hex("01 000000"), 4, "buffer too short");
  ExpectTruncationFails<RelayMessageOption>(kRelayHeader, 34, "buffer too short");
}

TEST(IaOptionCodec, RoundTrips) {
  const std::string kAddr = "20010db8000000000000000000000001";
  ExpectRoundTrip<IaNa>(Hex("01000000 00000708 ffffffff  0007 0001 ff  0004 0004 0a0b0c0d"));
  ExpectRoundTrip<IaTa>(Hex("0a0b0c0d  0005 0018 " + kAddr + " 00000e10 00001c20"));
  ExpectRoundTrip<IaAddress>(Hex(kAddr + " ffffffff 00000001  000e 0000"));
  ExpectRoundTrip<FourRd>(Hex(""));
  ExpectRoundTrip<FourRd>(
      Hex("0062 0018  18 30 10 80  c0000200  20010db8000000000000000000000000"
          "0063 0004  81 05 05dc  0063 0004  00 00 0500  0007 0000"));
  ExpectRoundTrip<FourRdMapRule>(Hex("20 80 00 00  ffffffff " + kAddr));
  ExpectRoundTrip<RelayMessageOption>(Hex("01 abcdef  0009 0004  02 000001"));
  ExpectRoundTrip<RelayMessageOption>(
      Hex("0d 20 " + kAddr + " fe800000000000000000000000000001  0009 0004  07 000001"));
}

// Values made in code, whose fields the wire cannot hold as they are.
TEST(IaOptionCodec, EncodingNormalizesFieldsForTheWire) {
  using std::chrono::milliseconds;
  auto encode = [](const auto& v) {
    base::Writer w;
    Encode(v, w);
    return w.Data();
  };
  // Lifetimes round to the nearest second and stay within 32 bits.
  IaAddress addr{utils::V4(192, 0, 2, 1), milliseconds(1500), milliseconds(1499), {}};
  EXPECT_EQ(encode(addr), Hex("00000000000000000000ffffc0000201  00000002 00000001"));
  addr = IaAddress{utils::IP(Hex("010203040506")), base::Seconds(-5), base::Seconds(1LL << 33), {}};
  EXPECT_EQ(encode(addr), Hex(zeros(16) + " 00000000 ffffffff"));
  IaNa na{{1, 2, 3, 4}, milliseconds(500), milliseconds(499), {}};
  EXPECT_EQ(encode(na), Hex("01020304 00000001 00000000"));

  // Rule prefixes: lengths from masks that are a run of ones (else 0), the
  // IPv4 prefix from an IPv4-mapped address, the IPv6 prefix mapped from a
  // 4-byte address.
  FourRdMapRule rule;
  rule.prefix4 = {utils::IP(Hex("00000000000000000000ffff0a000000")), utils::MaskOf(8, 4)};
  rule.prefix6 = {utils::V4(10, 1, 0, 0), utils::MaskOf(112, 16)};
  rule.ea_len = 3;
  EXPECT_EQ(encode(rule), Hex("08 70 03 00  0a000000  00000000000000000000ffff0a010000"));
  rule.prefix4 = {utils::IP(Hex("0102030405")), utils::IP(Hex("ff00ff00"))};
  rule.prefix6 = {utils::IP(), utils::IP()};
  rule.wkp_authorized = true;
  EXPECT_EQ(encode(rule), Hex("00 00 03 80  00000000 " + zeros(16)));

  EXPECT_EQ(encode(FourRdNonMapRule{true, 7, 1280}), Hex("81 07 0500"));
  EXPECT_EQ(encode(FourRdNonMapRule{false, std::nullopt, 9}), Hex("00 00 0009"));

  RelayMessage relay;
  relay.type = kRelayRepl;
  relay.link_addr = utils::V4(192, 0, 2, 1);
  EXPECT_EQ(encode(RelayMessageOption{relay}),
            Hex("0d 00  00000000000000000000ffffc0000201 " + zeros(16)));
}

// `levels` options of `code` inside each other, each holding its fixed
// bytes and then the option inside it; the innermost holds its fixed bytes
// alone.
base::Bytes nest(uint16_t code, const base::Bytes& fixed, int levels) {
  base::Bytes inner;
  for (int i = 0; i < levels; ++i) {
    base::Writer w;
    w.PutOption(code, [&](base::Writer& body) {
      body.Append(fixed);
      body.Append(inner);
    });
    inner = std::move(w).Take();
  }
  return inner;
}

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The deepest nesting a 1500-byte datagram can hold, for every kind that
// carries options or a message: it decodes, prints, encodes back to the same
// bytes and is destroyed without trouble.
TEST(IaOptionDecode, DeepestNestingInOneDatagram) {
  constexpr size_t kDatagram = 1500;
  const std::string kRelayHeader = "0c 00 " + zeros(16) + " fe800000000000000000000000000001";
  struct Case {
    const char* name;
    uint16_t code;
    std::string fixed;  // each level's bytes before the level inside it
    const char* long_marker;
    const char* short_marker;
  } cases[] = {
      {"4RD", 97, "", "4RD: Options=", "4RD: {Options="},
      {"IA_TA", 4, "00000001", "IATA: IAID=", "IATA: {IAID="},
      {"IA_NA", 3, "00000001 00000002 00000003", "IANA: IAID=", "IANA: {IAID="},
      {"IA_PD", 25, "00000001 00000002 00000003", "IAPD: IAID=", "IAPD: {IAID="},
      {"IA Address", 5, "20010db8000000000000000000000001 00000001 00000002",
       "IA IP Address: {IP=", "IA IP Address: {IP="},
      {"IA Prefix", 26, "00000001 00000002 40 20010db8000000000000000000000000",
       "IA Prefix: {PreferredLifetime=", "IA Prefix: {PreferredLifetime="},
      {"client/server message in Relay Message", 9, "01 000002", "Relay Message: Message{",
       "Relay Message: Message("},
      {"relay message in Relay Message", 9, kRelayHeader, "RelayMessage{",
       "Relay Message: RelayMessage("},
  };
  const base::Bytes kHeader = Hex("02 000001");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const base::Bytes fixed = Hex(c.fixed);
    size_t per_level = 4 + fixed.size();
    int levels = static_cast<int>((kDatagram - kHeader.size()) / per_level);
    base::Bytes datagram = kHeader;
    base::Bytes nested = nest(c.code, fixed, levels);
    datagram.insert(datagram.end(), nested.begin(), nested.end());
    ASSERT_LE(datagram.size(), kDatagram);
    ASSERT_GT(datagram.size() + per_level, kDatagram);

    auto m = DecodeClientServerMessage(datagram);
    ASSERT_TRUE(m) << m.error().message;
    EXPECT_EQ(EncodeToBytes(*m), datagram);
    std::string long_text = LongText(*m, 0);
    EXPECT_EQ(count(long_text, c.long_marker), static_cast<size_t>(levels));
    if (c.code != 9 && c.code != 26) {
      // Long forms of options in options: the innermost two columns further
      // in per level.
      std::string innermost = "\n" + std::string(4 + 2 * (levels - 1), ' ') + c.long_marker;
      EXPECT_NE(long_text.find(innermost), std::string::npos);
    }
    // Short forms show every level except inside a nested message, which
    // prints only its header.
    std::string short_text = ShortText(m->options[0]);
    EXPECT_EQ(count(short_text, c.short_marker), c.code == 9 ? 1u : static_cast<size_t>(levels));
    auto again = DecodeClientServerMessage(EncodeToBytes(*m));
    ASSERT_TRUE(again);
    EXPECT_TRUE(*again == *m);
  }
}

}  // namespace
}  // namespace dhcp6
