// Datagrams a rogue or broken server could send. Each one either decodes
// whole (and then prints and encodes again) or fails whole; none may crash,
// hang or read out of bounds (the sanitizer build runs this table too).
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "base/bytes.h"
#include "base/testing.h"
#include "dhcp6/message.h"
#include "dhcp6/option.h"

namespace dhcp6 {
namespace {

using base::Bytes;
using base::ByteView;
using base::Hex;

Bytes Cat(std::initializer_list<ByteView> parts) {
  base::Writer w;
  for (ByteView p : parts) w.Append(p);
  return std::move(w).Take();
}

Bytes Opt(uint16_t code, ByteView data) {
  base::Writer w;
  w.PutOption(code, [data](base::Writer& body) { body.Append(data); });
  return std::move(w).Take();
}

Bytes Advertise(ByteView options) { return Cat({Hex("02 12 34 56"), options}); }

// RELAY-REPL, hop count 0, link address ::, peer address fe80::1.
Bytes RelayRepl(ByteView options) {
  return Cat({Hex("0d 00"), Bytes(16), Hex("fe80 0000 0000 0000 0000 0000 0000 0001"), options});
}

const Bytes kAddr = Hex("2001 0db8 0000 0000 0000 0000 0000 0001");
const Bytes kPrefixHead = Hex("00000e10 00001c20 38 2001 0db8 1200 0000 0000 0000 0000 0000");

// The kinds that hold an option list, each wrapping `inner` as that list.
struct Container {
  const char* name;
  Bytes (*wrap)(ByteView inner);
};
const Container kContainers[] = {
    {"message", [](ByteView in) { return Bytes(in.begin(), in.end()); }},
    {"IA_NA", [](ByteView in) { return Opt(3, Cat({Hex("01000000 00000708 00000b40"), in})); }},
    {"IA_TA", [](ByteView in) { return Opt(4, Cat({Hex("01000000"), in})); }},
    {"IA Address", [](ByteView in) { return Opt(5, Cat({kAddr, Hex("00000e10 00001c20"), in})); }},
    {"IA_PD", [](ByteView in) { return Opt(25, Cat({Hex("01000000 00000708 00000b40"), in})); }},
    {"IA Prefix", [](ByteView in) { return Opt(26, Cat({kPrefixHead, in})); }},
    {"IA Prefix in IA_PD",
     [](ByteView in) {
       return Opt(25, Cat({Hex("01000000 00000708 00000b40"), Opt(26, Cat({kPrefixHead, in}))}));
     }},
    {"4RD", [](ByteView in) { return Opt(97, in); }},
    {"4RD in 4RD", [](ByteView in) { return Opt(97, Opt(97, in)); }},
    {"relayed message", [](ByteView in) { return Opt(9, Advertise(in)); }},
    {"relayed relay message", [](ByteView in) { return Opt(9, RelayRepl(in)); }},
    {"IA_PD in relayed relay message",
     [](ByteView in) {
       return Opt(9, RelayRepl(Opt(25, Cat({Hex("01000000 00000708 00000b40"), in}))));
     }},
    {"vendor suboptions", [](ByteView in) { return Opt(17, Cat({Hex("00000009"), in})); }},
    {"NTP suboptions", [](ByteView in) { return Opt(56, in); }},
};

// A DHCPv4 BOOTREPLY with the given options area (after the cookie).
Bytes Dhcp4(ByteView options, uint8_t hlen = 6, ByteView sname = {}) {
  Bytes m = Cat({Hex("02 01"), Bytes{hlen},
                 Hex("00 01020304 0000 0000 00000000 c000020a c0000201 00000000"),
                 Hex("00 11 22 33 44 55 66 77 88 99 aa bb cc dd ee ff")});
  Bytes name(64);
  std::copy(sname.begin(), sname.end(), name.begin());
  return Cat({m, name, Bytes(128), Hex("63825363"), options});
}

// A chain of `depth` options of `code`, each holding `head` and the next,
// with `innermost` at the bottom.
Bytes Nest(uint16_t code, ByteView head, int depth, ByteView innermost) {
  Bytes inner(innermost.begin(), innermost.end());
  for (int i = 0; i < depth; ++i) inner = Opt(code, Cat({head, inner}));
  return inner;
}

struct Case {
  std::string name;
  Bytes datagram;
  bool decodes;
  std::string shows = "";  // a text the long form must hold
  // Decoded as the receive task does (client/server only) or, for relay
  // messages at the top, as a Relay Message option's data.
  bool relay = false;
};

std::vector<Case> Cases() {
  std::vector<Case> cases;

  // Option framing at every nesting level: a length past the end and one to
  // three bytes left over fail the whole datagram; a whole option decodes.
  for (const Container& c : kContainers) {
    std::string in = std::string(" in ") + c.name;
    cases.push_back({"length past the end" + in, Advertise(c.wrap(Hex("00 0e 00 05 01"))), false});
    cases.push_back({"one byte left over" + in, Advertise(c.wrap(Hex("00"))), false});
    cases.push_back({"three bytes left over" + in, Advertise(c.wrap(Hex("00 0e 00"))), false});
    cases.push_back({"whole empty option" + in, Advertise(c.wrap(Opt(14, {}))), true});
  }
  cases.push_back({"top-level length 65535 with 1496 bytes",
                   Advertise(Cat({Hex("00 c8 ff ff"), Bytes(1492)})), false});

  // Fixed parts one byte short (or long, where the size is exact).
  struct Short {
    const char* name;
    uint16_t code;
    Bytes data;
  };
  const Short shorts[] = {
      {"Client Identifier of 1 byte", 1, Hex("00")},
      {"DUID-LLT with 5 bytes after the type", 2, Hex("0001 0001 000000")},
      {"DUID-EN with 3 bytes after the type", 2, Hex("0002 000000")},
      {"DUID-LL with 1 byte after the type", 2, Hex("0003 00")},
      {"DUID-UUID with 15 bytes", 2, Cat({Hex("0004"), Bytes(15)})},
      {"DUID-UUID with 17 bytes", 2, Cat({Hex("0004"), Bytes(17)})},
      {"IA_NA of 11 bytes", 3, Bytes(11)},
      {"IA_TA of 3 bytes", 4, Bytes(3)},
      {"IA Address of 23 bytes", 5, Bytes(23)},
      {"Option Request of 3 bytes", 6, Hex("0017 00")},
      {"Elapsed Time of 1 byte", 8, Hex("00")},
      {"Elapsed Time of 3 bytes", 8, Hex("000000")},
      {"Relay Message of 3 bytes", 9, Hex("020000")},
      {"Relay Message with a 33-byte relay header", 9, Cat({Hex("0d00"), Bytes(31)})},
      {"Status Code of 1 byte", 13, Hex("00")},
      {"User Class item past the end", 15, Hex("0005 61")},
      {"Vendor Class of 3 bytes", 16, Hex("000000")},
      {"Vendor Class without an item", 16, Hex("00000009")},
      {"Vendor-specific Information of 3 bytes", 17, Hex("000000")},
      {"IA_PD of 11 bytes", 25, Bytes(11)},
      {"IA Prefix of 24 bytes", 26, Bytes(24)},
      {"Information Refresh Time of 3 bytes", 32, Hex("000000")},
      {"Remote-Id of 3 bytes", 37, Hex("000000")},
      {"Boot File Parameters text past the end", 60, Hex("0002 61")},
      {"Client Architecture of 3 bytes", 61, Hex("0007 00")},
      {"Network Interface Identifier of 2 bytes", 62, Hex("0102")},
      {"Client Link-Layer Address of 1 byte", 79, Hex("00")},
      {"DHCPv4 message of 239 bytes", 87, Bytes(239)},
      {"4RD Mapping Rule of 23 bytes", 98, Bytes(23)},
      {"4RD Mapping Rule of 25 bytes", 98, Bytes(25)},
      {"4RD Non-Mapping Rule of 3 bytes", 99, Hex("810005")},
      {"4RD Non-Mapping Rule of 5 bytes", 99, Hex("81000505dc")},
      {"Relay Source Port of 1 byte", 135, Hex("02")},
      {"NTP server address of 15 bytes", 56, Opt(1, Bytes(15))},
      {"NTP multicast address of 17 bytes", 56, Opt(2, Bytes(17))},
  };
  for (const Short& s : shorts) cases.push_back({s.name, Advertise(Opt(s.code, s.data)), false});

  // Address lists that are not a multiple of 16 bytes.
  cases.push_back({"DNS of 17 bytes", Advertise(Opt(23, Bytes(17))), false});
  cases.push_back({"DNS of 31 bytes", Advertise(Opt(23, Bytes(31))), false});
  cases.push_back({"4o6 server of 15 bytes", Advertise(Opt(88, Bytes(15))), false});
  cases.push_back({"DNS of 32 bytes", Advertise(Opt(23, Bytes(32))), true, "DNS: [:: ::]"});

  // Zero-length options of every kind in the dispatch, by their kinds' rules.
  const std::pair<uint16_t, bool> empties[] = {
      {1, false},  {2, false},  {3, false},  {4, false},   {5, false},  {6, true},  {7, true},
      {8, false},  {9, false},  {13, false}, {14, true},   {15, false}, {16, false}, {17, false},
      {18, true},  {23, true},  {24, true},  {25, false},  {26, false}, {32, false}, {37, false},
      {39, false}, {56, true},  {59, true},  {60, true},   {61, false}, {62, false}, {79, false},
      {87, false}, {88, true},  {97, true},  {98, false},  {99, false}, {135, false},
      {200, true}, {65535, true},
  };
  for (auto [code, decodes] : empties)
    cases.push_back({"empty option " + std::to_string(code), Advertise(Opt(code, {})), decodes});
  const std::pair<uint16_t, bool> empty_ntp[] = {{1, false}, {2, false}, {3, true}, {4, true}};
  for (auto [code, decodes] : empty_ntp)
    cases.push_back({"empty NTP suboption " + std::to_string(code),
                     Advertise(Opt(56, Opt(code, {}))), decodes});
  cases.push_back({"empty vendor suboption", Advertise(Opt(17, Cat({Hex("00000009"), Opt(1, {})}))),
                   true, "VendorOptions=[\n"});

  // Prefix lengths above 128 (and above 32 for a 4RD IPv4 rule prefix) give
  // networks without a mask.
  for (int len : {129, 200, 255}) {
    cases.push_back({"IA Prefix length " + std::to_string(len),
                     Advertise(Opt(25, Cat({Hex("01000000 00000000 00000000"),
                                            Opt(26, Cat({Hex("00000000 00000000"),
                                                         Bytes{static_cast<uint8_t>(len)}, kAddr}))}))),
                     true, "Prefix=<nil>"});
  }
  cases.push_back({"4RD rule prefix6 length 129",
                   Advertise(Opt(98, Cat({Hex("18 81 00 00 c0000200"), kAddr}))), true,
                   "Prefix4=192.0.2.0/24, Prefix6=<nil>"});
  cases.push_back({"4RD rule prefix4 length 255",
                   Advertise(Opt(98, Cat({Hex("ff 40 00 00 c0000200"), kAddr}))), true,
                   "Prefix4=<nil>, Prefix6=2001:db8::1/64"});

  // Domain names: loops fail through the one-pointer rule, in every option
  // that carries names.
  const std::pair<const char*, const char*> names[] = {
      {"a pointer to itself", "c0 00"},
      {"a pointer to a pointer", "01 61 00 c0 05 c0 00"},
      {"two pointers to each other", "c0 02 c0 00"},
      {"a name that points back into itself", "01 61 c0 00"},
      {"a pointer without its second byte", "01 61 00 c0"},
      {"a label past the end", "05 61 62 63"},
  };
  for (auto [what, hex] : names) {
    cases.push_back({std::string("Domain Search List with ") + what, Advertise(Opt(24, Hex(hex))),
                     false});
    cases.push_back({std::string("Client FQDN with ") + what,
                     Advertise(Opt(39, Cat({Hex("01"), Hex(hex)}))), false});
    cases.push_back({std::string("NTP server FQDN with ") + what,
                     Advertise(Opt(56, Opt(3, Hex(hex)))), false});
  }
  cases.push_back({"a pointer past the end", Advertise(Opt(24, Hex("03 61 62 63 c0 50"))), true,
                   "Domain Search List: [abc]"});
  cases.push_back({"a pointer to the farthest offset", Advertise(Opt(24, Hex("01 61 00 ff ff"))),
                   true, "Domain Search List: [a]"});

  // Relay messages nested as deep as a 1500-byte datagram allows: each level
  // is a 34-byte relay header and a 4-byte Relay Message option header.
  {
    Bytes m = Hex("07 00 00 01");
    int depth = 0;
    while (m.size() + 38 <= 1500) {
      m = RelayRepl(Opt(9, m));
      ++depth;
    }
    EXPECT_EQ(depth, 39);
    // Each level stands 4 columns right of the one around it.
    cases.push_back({"relay messages nested 39 deep", m, true,
                     "\n" + std::string(4 * 39, ' ') + "  MessageType=REPLY\n", true});
    Bytes broken = Hex("07 00 00");
    for (int i = 0; i < depth; ++i) broken = RelayRepl(Opt(9, broken));
    cases.push_back({"relay messages nested 39 deep around 3 bytes", broken, false, "", true});
    cases.push_back({"a relay message as a datagram", RelayRepl(Opt(9, Hex("07 00 00 01"))),
                     false});
  }

  // IA_PDs nested inside each other to fill a 1500-byte datagram, an IA
  // Prefix and padding at the bottom; and the deepest nesting a datagram
  // can carry, 4RD options of 4 bytes each.
  {
    Bytes bottom = Opt(26, kPrefixHead);
    int depth = (1500 - 4 - static_cast<int>(bottom.size()) - 4) / 16;
    size_t used = 4 + static_cast<size_t>(depth) * 16 + bottom.size() + 4;
    bottom = Cat({bottom, Opt(200, Bytes(1500 - used))});
    Bytes m = Advertise(Nest(25, Hex("01000000 00000000 00000000"), depth, bottom));
    EXPECT_EQ(m.size(), 1500u);
    cases.push_back({"IA_PDs nested to fill 1500 bytes", m, true,
                     "\n" + std::string(2 * depth + 4, ' ') + "IA Prefix: {PreferredLifetime=1h0m0s"});
    Bytes deep = Advertise(Nest(97, {}, (1500 - 4) / 4, {}));
    cases.push_back({"4RD options nested 374 deep", deep, true,
                     "\n" + std::string(2 * 374 + 2, ' ') + "4RD: Options=[]"});
  }

  // Longer than a 1500-byte receive buffer: the decoder has no limit of its
  // own (the platform's read decides what reaches it), and a cut datagram
  // fails through its framing.
  {
    Bytes big = Advertise(Opt(200, Bytes(65535)));
    cases.push_back({"a datagram of 65543 bytes", big, true});
    cases.push_back({"the same cut to 1500 bytes", Bytes(big.begin(), big.begin() + 1500), false});
  }

  // DHCPv4 inside an Encapsulated DHCPv4 Message option.
  cases.push_back({"DHCPv4 overload: the name fields stay texts",
                   Advertise(Opt(87, Dhcp4(Hex("34 01 03 35 01 05 ff"), 6,
                                           Hex("35 01 02 ff 73 72 76")))),
                   true, "server hostname: 5\x01\x02\xffsrv\n"});
  cases.push_back({"DHCPv4 overload value printed as bytes",
                   Advertise(Opt(87, Dhcp4(Hex("34 01 03 ff")))), true, "Option Overload: [3]"});
  const std::pair<const char*, const char*> routes[] = {
      {"79 06 18 c0 00 02 c0 00", "Classless Static Route: [24 192 0 2 192 0]"},
      {"79 05 21 c0 00 02 01", "Classless Static Route: [33 192 0 2 1]"},
      {"79 09 ff 01 02 03 04 05 06 07 08", "Classless Static Route: [255 1 2 3 4 5 6 7 8]"},
      {"79 08 20 c0 00 02 05 c0 00 02", "Classless Static Route: [32 192 0 2 5 192 0 2]"},
      {"79 05 00 c0 00 02 01", "Classless Static Route: route to 0.0.0.0/0 via 192.0.2.1"},
  };
  for (auto [area, shows] : routes) {
    cases.push_back({std::string("DHCPv4 option bytes ") + area,
                     Advertise(Opt(87, Dhcp4(Cat({Hex(area), Hex("ff")})))), true, shows});
  }
  cases.push_back({"DHCPv4 hardware address length 255",
                   Advertise(Opt(87, Dhcp4(Hex("ff"), 255))), true,
                   "client MAC: 00:11:22:33:44:55:66:77:88:99:aa:bb:cc:dd:ee:ff\n"});
  cases.push_back({"DHCPv4 option past the end of the area",
                   Advertise(Opt(87, Dhcp4(Hex("35 05 01 ff")))), false});
  cases.push_back({"DHCPv4 options without End", Advertise(Opt(87, Dhcp4(Hex("00 00 00")))),
                   false});
  cases.push_back({"DHCPv4 relay agent information past its end",
                   Advertise(Opt(87, Dhcp4(Hex("52 03 01 05 61 ff")))), true,
                   "Relay Agent Information: [1 5 97]"});
  return cases;
}

TEST(Hostile, EachDatagramDecodesWholeOrFails) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    base::Result<Message> m = c.relay ? DecodeMessage(c.datagram) : [&]() -> base::Result<Message> {
      auto cs = DecodeClientServerMessage(c.datagram);
      if (!cs) return cs.error();
      return Message(std::move(*cs));
    }();
    ASSERT_EQ(m.has_value(), c.decodes) << (m ? "decoded" : m.error().message);
    if (!m) continue;

    std::string text = MessageLongText(*m, 0);
    EXPECT_FALSE(MessageShortText(*m).empty());
    if (!c.shows.empty()) {
      EXPECT_NE(text.find(c.shows), std::string::npos) << text;
    }
    base::Writer w;
    EncodeMessage(*m, w);
    EXPECT_TRUE(DecodeMessage(w.Data()).has_value());
  }
}

}  // namespace
}  // namespace dhcp6
