/*
 * Tests the DHCPv4 codec and its text output: Decode's size, cookie and options-area rules, how
 * fixed fields are kept or cut, each value kind's text in the summary, Encode's round trips and
 * splitting, and the agreement of ReindentTail with Reindent. Most tests build wire bytes with
 * AckBytes, whose 240-byte fixed part is followed by the options given in hex. They patch single
 * bytes at the offsets below and compare Summary or ShortText output as exact strings. Option
 * tests instead fill a Message directly and look only at the option lines.
 */
#include "dhcp4/message.h"

#include <gtest/gtest.h>

#include <string>

#include "base/testing.h"
#include "dhcp4/names.h"
#include "dhcp4/testing.h"

namespace dhcp4 {
namespace {

using base::Bytes;
using base::Hex;

// Offsets into the fixed part.
constexpr size_t kHlen = 2, kFlags = 10, kChaddr = 28, kSname = 44, kCookie = 236;

// The options section of a summary: what follows "  options:\n".
std::string optionLines(const Message& m) {
  // AppendSummary always writes this header and then one line per option, so what follows it holds
  // only the option lines, or nothing when there are no options.
  std::string s = Summary(m);
  const std::string head = "  options:\n";
  return s.substr(s.find(head) + head.size());
}

// Options arrive in wire order 53, 1, 3, 51 but print as 1, 3, 51, 53, because OptionMap keeps its
// entries sorted by code. The lease time 00 00 0e 10 is 3600 seconds, printed as 1h0m0s.
TEST(Dhcp4Message, WorkedExample) {
  // 53 (ACK), 1 (255.255.255.0), 3 (192.0.2.1), 51 (3600 s), End.
  auto m =
      Decode(AckBytes("35 01 05  01 04 ff ff ff 00  03 04 c0 00 02 01  33 04 00 00 0e 10  ff"));
  ASSERT_TRUE(m.has_value()) << m.error().message;
  // msg_type comes from option 53's single byte, 5, which is named ACK.
  EXPECT_EQ(ShortText(*m),
            "DHCPv4(xid=0x01020304 hwaddr=00:11:22:33:44:55 msg_type=ACK, your_ip=192.0.2.10, "
            "server_ip=192.0.2.1)");
  // The host name and boot file lines end in a space.
  EXPECT_EQ(Summary(*m), R"(DHCPv4 Message
  opcode: BootReply
  hwtype: Ethernet
  hopcount: 0
  transaction ID: 0x01020304
  num seconds: 0
  flags: Unicast (0x00)
  client IP: 0.0.0.0
  your IP: 192.0.2.10
  server IP: 192.0.2.1
  gateway IP: 0.0.0.0
  client MAC: 00:11:22:33:44:55
  server hostname: 
  bootfile name: 
  options:
    Subnet Mask: ffffff00
    Router: 192.0.2.1
    IP Addresses Lease Time: 1h0m0s
    DHCP Message Type: ACK
)");
}

// Each case checks only whether Decode succeeds.
TEST(Dhcp4Message, DecodingLimits) {
  // AckBytes("") is exactly the 240 fixed bytes, so dropping one leaves too few for Decode's first
  // Take.
  Bytes short239 = AckBytes("");
  short239.pop_back();
  Bytes bad_cookie = AckBytes("");
  // kCookie + 3 is the cookie's last byte; 98 in place of 99 must fail the comparison.
  bad_cookie[kCookie + 3] = 98;
  // "only Pad bytes" fails because a non-empty area needs an End. In "data past the end", length 5
  // leaves only 01 ff to take. In "length byte missing", the reader is empty after the code byte.
  const struct {
    const char* what;
    Bytes data;
    bool ok;
  } cases[] = {
      {"239 bytes", short239, false},
      {"empty", {}, false},
      {"240 bytes, empty options area", AckBytes(""), true},
      {"cookie 99 130 83 98", bad_cookie, false},
      {"no End option", AckBytes("35 01 05"), false},
      {"only Pad bytes", AckBytes("00 00"), false},
      {"Pad and End bytes after End", AckBytes("35 01 05 ff 00 ff"), true},
      {"End alone", AckBytes("ff"), true},
      {"stray byte after End", AckBytes("35 01 05 ff 01"), false},
      {"data past the end", AckBytes("35 05 01 ff"), false},
      {"length byte missing", AckBytes("35"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto m = Decode(c.data);
    // On an unexpected failure, Decode's error message is shown next to the case.
    EXPECT_EQ(m.has_value(), c.ok) << (m ? "" : m.error().message);
  }
}

// An empty options area decodes. The summary then ends in the 12-character header "\n  options:\n"
// with nothing after it.
TEST(Dhcp4Message, EmptyOptionsArea) {
  auto m = Decode(AckBytes(""));
  ASSERT_TRUE(m.has_value());
  EXPECT_TRUE(m->options.empty());
  std::string s = Summary(*m);
  EXPECT_EQ(s.substr(s.size() - 12), "\n  options:\n");
}

// The Pad between the two 53s is skipped and their data join to 05 06. Two bytes do not suit the
// message-type kind, so they print as the byte list, and MessageType gives 0 because the data are
// not one byte.
TEST(Dhcp4Message, RepeatedOptionIsConcatenated) {
  auto m = Decode(AckBytes("35 01 05  00  35 01 06  ff"));
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ(m->options.at(53), Hex("05 06"));
  EXPECT_EQ(optionLines(*m), "    DHCP Message Type: [5 6]\n");
  EXPECT_NE(ShortText(*m).find(" msg_type=unknown (0), "), std::string::npos) << ShortText(*m);
}

TEST(Dhcp4Message, FixedFields) {
  Bytes no_hw = AckBytes("");
  // An hlen of 0 keeps no hardware-address bytes, so ShortText has nothing between "hwaddr=" and "
  // msg_type=".
  no_hw[kHlen] = 0;
  Bytes long_hw = AckBytes("");
  // An hlen of 20 is larger than the 16-byte field; Decode keeps min(20, 16) = 16 bytes.
  long_hw[kHlen] = 20;
  for (size_t i = 0; i < 16; ++i) long_hw[kChaddr + i] = static_cast<uint8_t>(i + 1);
  Bytes srv = AckBytes("");
  srv[kSname] = 's';
  srv[kSname + 1] = 'r';
  srv[kSname + 2] = 'v';
  // fieldText stops at the zero byte left at kSname + 3, so this byte is not read.
  srv[kSname + 4] = 'x';  // after the first zero byte: not part of the name
  Bytes full_name = AckBytes("");
  // With no zero byte in the 64-byte field, fieldText takes all of it.
  std::fill_n(full_name.begin() + kSname, 64, 'n');

  auto m = Decode(no_hw);
  ASSERT_TRUE(m.has_value());
  EXPECT_TRUE(m->client_hw_addr.empty());
  EXPECT_NE(ShortText(*m).find("hwaddr= msg_type="), std::string::npos) << ShortText(*m);

  m = Decode(long_hw);
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ(m->client_hw_addr, Hex("01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f 10"));

  m = Decode(srv);
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ(m->server_name, "srv");
  EXPECT_NE(Summary(*m).find("\n  server hostname: srv\n"), std::string::npos);

  m = Decode(full_name);
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ(m->server_name, std::string(64, 'n'));
}

// The hex digits drop leading zero nibbles but keep at least two. For 0x0100 the loop skips shift
// 12, then prints 1, 0, 0, giving "100"; 0x0001 gives "01".
TEST(Dhcp4Message, FlagsText) {
  const struct {
    uint16_t flags;
    const char* want;
  } cases[] = {
      {0x0000, "  flags: Unicast (0x00)\n"},
      {0x8000, "  flags: Broadcast (0x8000)\n"},
      {0x0001, "  flags: Unicast (reserved bits not zeroed) (0x01)\n"},
      {0x0100, "  flags: Unicast (reserved bits not zeroed) (0x100)\n"},
      {0x8001, "  flags: Broadcast (reserved bits not zeroed) (0x8001)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.want);
    Bytes b = AckBytes("");
    // The flags are big-endian on the wire: high byte first.
    b[kFlags] = static_cast<uint8_t>(c.flags >> 8);
    b[kFlags + 1] = static_cast<uint8_t>(c.flags);
    auto m = Decode(b);
    ASSERT_TRUE(m.has_value());
    EXPECT_NE(Summary(*m).find(c.want), std::string::npos) << Summary(*m);
  }
}

TEST(Dhcp4Message, OptionLines) {
  const struct {
    uint8_t code;
    Bytes data;
    std::string want;
  } cases[] = {
      // Kinds whose data fit.
      {1, Hex("ff ff ff 00"), "Subnet Mask: ffffff00"},
      {3, Hex("c0 00 02 01"), "Router: 192.0.2.1"},
      {6, Hex("c0 00 02 35 c0 00 02 36"), "Domain Name Server: 192.0.2.53, 192.0.2.54"},
      {28, Hex("c0 00 02 ff"), "Broadcast Address: 192.0.2.255"},
      {12, Hex("68 6f 73 74"), "Host Name: host"},
      {60, Hex("50 58 45 00 31"), std::string("Class Identifier: PXE") + '\0' + "1"},
      {51, Hex("ff ff ff ff"), "IP Addresses Lease Time: 1193046h28m15s"},
      {53, Hex("09"), "DHCP Message Type: unknown (9)"},
      {55, Hex("03 01 06"), "Parameter Request List: Subnet Mask, Router, Domain Name Server"},
      {55, Hex("03 01 03 00 ff"), "Parameter Request List: Pad, Subnet Mask, Router, Router, End"},
      {55, {}, "Parameter Request List: "},
      {57, Hex("05 dc"), "Maximum DHCP Message Size: 1500"},
      {77, Hex("03 61 62 63"), "User Class Information: abc"},
      {77, Hex("03 61 62 63 02 78 79"), "User Class Information: abc, xy"},
      {119, Hex("01 61 01 62 00 01 63 c0 00"), "DNS Domain Search List: [a.b c.a.b]"},
      {121, Hex("18 c0 00 02 c0 00 02 01"),
       "Classless Static Route: route to 192.0.2.0/24 via 192.0.2.1"},
      {121, Hex("14 c0 00 20 c0 00 02 01  00 c0 00 02 fe"),
       "Classless Static Route: route to 192.0.32.0/20 via 192.0.2.1; "
       "route to 0.0.0.0/0 via 192.0.2.254"},
      {121, Hex("20 c0 00 02 01 c0 00 02 fe"),
       "Classless Static Route: route to 192.0.2.1/32 via 192.0.2.254"},
      {121, {}, "Classless Static Route: "},
      {124, Hex("00 00 00 09 03 61 62 63  00 00 01 37 02 78 79"),
       "Vendor-Identifying Vendor Class: 9:'abc', 311:'xy'"},
      {124, Hex("ff ff ff ff 00"), "Vendor-Identifying Vendor Class: 4294967295:''"},
      {124, {}, "Vendor-Identifying Vendor Class: "},
      // Data that do not suit the kind, and codes without a kind: the byte list.
      {1, Hex("ff ff ff"), "Subnet Mask: [255 255 255]"},
      {3, Hex("c0 00 02 01 c0 00"), "Router: [192 0 2 1 192 0]"},
      {3, {}, "Router: []"},
      {50, Hex("c0 00 02"), "Requested IP Address: [192 0 2]"},
      {51, Hex("00 0e 10"), "IP Addresses Lease Time: [0 14 16]"},
      {57, Hex("05"), "Maximum DHCP Message Size: [5]"},
      {43, Hex("01 02 03"), "Vendor Specific Information: [1 2 3]"},
      {119, Hex("c0 00"), "DNS Domain Search List: [192 0]"},
      {121, Hex("21 c0 00 02 c0 00 02 01"), "Classless Static Route: [33 192 0 2 192 0 2 1]"},
      {121, Hex("18 c0 00 02 c0 00"), "Classless Static Route: [24 192 0 2 192 0]"},
      {124, Hex("00 00 00 09 05 61"), "Vendor-Identifying Vendor Class: [0 0 0 9 5 97]"},
      {124, Hex("00 00 00 09 01 61 00 00"), "Vendor-Identifying Vendor Class: [0 0 0 9 1 97 0 0]"},
      {124, Hex("00 00 00 09"), "Vendor-Identifying Vendor Class: [0 0 0 9]"},
      {200, Hex("01"), "unknown (200): [1]"},
      {84, {}, "unknown (84): []"},
      // A user class list that does not parse prints its bytes as text.
      {77, Hex("00 61"), std::string("User Class Information: ") + '\0' + "a"},
      {77, Hex("05 61"),
       "User Class Information: \x05"
       "a"},
      {77, {}, "User Class Information: "},
      // A newline followed by two spaces in a value moves to six spaces.
      {15, Hex("61 0a 20 20 62"), "Domain Name: a\n      b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.want);
    Message m;
    // operator[] adds the entry even when the data are empty, so an empty option still gets its
    // line.
    m.options[c.code] = c.data;
    EXPECT_EQ(optionLines(m), "    " + c.want + "\n");
  }
}

// appendRelayAgent indents sub-options by four spaces. ReindentTail then turns the "\n  " in front
// of them into a newline and six spaces, which gives eight. Its closing newline, plus the one
// AppendSummary adds, leaves a blank line. Sub-options print in ascending code order, with
// repeated codes joined ("B" then "C").
TEST(Dhcp4Message, RelayAgentInformation) {
  const struct {
    const char* what;
    Bytes data;
    std::string want;
  } cases[] = {
      {"one sub-option", Hex("01 04 65 74 68 30"),
       "    Relay Agent Information: \n"
       "        Agent Circuit ID Sub-option: eth0 ([101 116 104 48])\n"
       "\n"},
      {"ascending codes, repeats joined, Pad skipped, unnamed codes",
       Hex("02 01 41 00 01 01 42 03 00 01 01 43 ff 00"),
       "    Relay Agent Information: \n"
       "        Agent Circuit ID Sub-option: BC ([66 67])\n"
       "        Agent Remote ID Sub-option: A ([65])\n"
       "        unknown (3):  ([])\n"
       "\n"},
      {"no sub-options", {}, "    Relay Agent Information: \n\n"},
      {"sub-option past the end", Hex("01 05 65"), "    Relay Agent Information: [1 5 101]\n"},
      {"stray byte after End", Hex("01 01 41 ff 07"),
       "    Relay Agent Information: [1 1 65 255 7]\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Message m;
    m.options[82] = c.data;
    EXPECT_EQ(optionLines(m), c.want);
  }
}

// Data that are not a valid list (here an odd byte count, or no bytes at all) print as the byte
// list. Code 100 has no name and shows as a bare "unknown".
TEST(Dhcp4Message, ArchitectureList) {
  const struct {
    Bytes data;
    const char* want;
  } cases[] = {
      {Hex("00 07 00 09"), "    Client System Architecture Type: EFI x86-64, EFI BC\n"},
      {Hex("00 64 00 07"), "    Client System Architecture Type: unknown, EFI x86-64\n"},
      {Hex("00 07 00"), "    Client System Architecture Type: [0 7 0]\n"},
      {{}, "    Client System Architecture Type: []\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.want);
    Message m;
    m.options[93] = c.data;
    EXPECT_EQ(optionLines(m), c.want);
  }
}

TEST(Dhcp4Names, Tables) {
  int named = 0;
  for (int code = 0; code < 256; ++code)
    if (OptionName(static_cast<uint8_t>(code)).rfind("unknown (", 0) != 0) ++named;
  EXPECT_EQ(named, 149);

  const struct {
    std::string got;
    const char* want;
  } cases[] = {
      {OptionName(0), "Pad"},
      {OptionName(78), "SLP DIrectory Agent"},
      {OptionName(156), "DHCP Staet"},
      {OptionName(221), "Virtual Subnet Selection"},
      {OptionName(255), "End"},
      {OptionName(96), "unknown (96)"},
      {MessageTypeName(0), "unknown (0)"},
      {MessageTypeName(1), "DISCOVER"},
      {MessageTypeName(8), "INFORM"},
      {MessageTypeName(9), "unknown (9)"},
      {OpcodeName(0), "unknown (0)"},
      {OpcodeName(1), "BootRequest"},
      {OpcodeName(2), "BootReply"},
      {RelayAgentSubOptionName(3), "unknown (3)"},
      {RelayAgentSubOptionName(19), "Relay Source Port Sub-option"},
      {RelayAgentSubOptionName(152), "Virtual Subnet Selection Control Sub-option"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

// On a default Message, an unnamed opcode prints its number and an unnamed hardware type prints a
// bare "unknown". The empty MAC and name fields leave their lines ending after the label.
TEST(Dhcp4Message, SummaryFallbacks) {
  Message m;
  m.opcode = 3;
  m.hw_type = 36;
  EXPECT_EQ(Summary(m), R"(DHCPv4 Message
  opcode: unknown (3)
  hwtype: unknown
  hopcount: 0
  transaction ID: 0x00000000
  num seconds: 0
  flags: Unicast (0x00)
  client IP: 0.0.0.0
  your IP: 0.0.0.0
  server IP: 0.0.0.0
  gateway IP: 0.0.0.0
  client MAC: 
  server hostname: 
  bootfile name: 
  options:
)");
}

TEST(Dhcp4Message, EncodingReadsBack) {
  // Canonical bytes come back unchanged: options in ascending order, each at
  // most 255 bytes, End last.
  Bytes canonical =
      AckBytes("01 04 ff ff ff 00  03 04 c0 00 02 01  33 04 00 00 0e 10  35 01 05  ff");
  auto m = Decode(canonical);
  ASSERT_TRUE(m.has_value());
  // Bytes already in Encode's layout come back byte for byte.
  EXPECT_EQ(Encode(*m), canonical);

  // Anything else decodes back to the same message.
  for (const char* options : {"", "ff", "35 01 05 00 00 35 01 06 ff 00 ff", "0c 00 ff"}) {
    SCOPED_TRACE(options);
    auto first = Decode(AckBytes(options));
    ASSERT_TRUE(first.has_value());
    auto again = Decode(Encode(*first));
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(*again, *first);
  }
}

TEST(Dhcp4Message, LongOptionsAreSplit) {
  for (size_t size : {0u, 1u, 255u, 256u, 510u, 600u}) {
    SCOPED_TRACE(size);
    Message m;
    m.opcode = 1;
    m.flags = 0x8000;
    m.client_hw_addr = Hex("00 11 22 33 44 55");
    m.server_name = "srv";
    // A 128-byte boot file has no room for a zero byte; Decode still reads the whole field back.
    m.boot_file = std::string(128, 'f');
    m.options[43] = Bytes(size, 0xab);
    m.options[60] = Hex("61 62");
    Bytes wire = Encode(m);
    // Each occurrence carries at most 255 bytes; 60 follows the last one.
    size_t chunks = size == 0 ? 1 : (size + 254) / 255;
    // The terms are the fixed part, option 43's data, a code and length byte per chunk, option 60
    // (2 header bytes + 2 data), and End. For size 600 that is 240 + 600 + 6 + 4 + 1 = 851.
    EXPECT_EQ(wire.size(), 240 + size + 2 * chunks + 4 + 1);
    auto back = Decode(wire);
    ASSERT_TRUE(back.has_value()) << back.error().message;
    EXPECT_EQ(*back, m);
  }
}

TEST(Dhcp4Message, EncodingCutsWhatTheFieldsCannotHold) {
  Message m;
  m.client_hw_addr = Bytes(20, 0x11);
  m.server_name = std::string(70, 's');
  m.boot_file = std::string(130, 'b');
  // A default IP is not 4 bytes, so putAddr writes four zeros and it decodes as 0.0.0.0.
  m.your_ip = utils::IP();  // not 4 bytes
  m.options[0] = Hex("01");
  m.options[255] = Hex("02");
  auto back = Decode(Encode(m));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->client_hw_addr, Bytes(16, 0x11));
  EXPECT_EQ(back->server_name, std::string(64, 's'));
  EXPECT_EQ(back->boot_file, std::string(128, 'b'));
  EXPECT_EQ(back->your_ip, utils::V4(0, 0, 0, 0));
  // Encode skips codes 0 and 255, so nothing is written for them.
  EXPECT_TRUE(back->options.empty());
}

// The in-place form moves the text after `from` exactly as Reindent does,
// leaves what stands before it alone, and copes with more newlines than it
// keeps places for.
TEST(Dhcp4Message, ReindentTailAgreesWithReindent) {
  std::string many;
  // 300 matches exceed the 256 places ReindentTail keeps, forcing its copying way.
  for (int i = 0; i < 300; ++i) many += "\n  line";
  const char* texts[] = {
      "",
      "no newline",
      "\n  one",
      "a\n  b\n    c\n d\n\n  e\n  ",
      "\n\n\n   \n  \n",
      many.c_str(),
  };
  // The prefix holds its own "\n  ", which lies before `from` and must stay as it is.
  const std::string prefix = "x\n  kept: ";
  for (const char* text : texts) {
    // Spaces 0 and 1 take the copying way once there is a match, 2 returns early unchanged, and 3,
    // 6 and 40 move the text in place.
    for (int spaces : {0, 1, 2, 3, 6, 40}) {
      SCOPED_TRACE(std::string(text).substr(0, 20) + " / " + std::to_string(spaces));
      std::string got = prefix + text;
      ReindentTail(got, prefix.size(), spaces);
      EXPECT_EQ(got, prefix + Reindent(text, spaces));
    }
  }
}

}  // namespace
}  // namespace dhcp4
