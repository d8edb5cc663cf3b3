/*
 * Checks the anonymized and plain texts against tables of raw bytes written in hex. Each row runs
 * under a trace of its inputs, so a failing case names itself. AnonymizeIP rows cover which zero
 * run becomes "::", hiding by position, reading show-lists, IPv4 and IPv4-mapped addresses, and
 * other lengths. AnonymizeIPNet rows cover prefix lengths, hex masks and every unprintable form.
 * NetworkNumberAndMask rows check the reduced address and mask directly, and the last test checks
 * that the plain wrappers hide nothing.
 */
#include "utils/anonymize.h"

#include <gtest/gtest.h>

#include "base/testing.h"

namespace utils {
namespace {

using base::Hex;

// Holds every part digit 1-8, so every part is shown; an empty list hides every part.
constexpr const char* kAll = "12345678";

// In 1::1:0:0:1:1 the zero groups 1-2 and 4-5 tie at length two, so the left run becomes "::".
// With show6 "45", the groups at full-address positions 4 and 5 ("1" and "0") print after "::" and
// the rest print as xxxx.
TEST(AnonymizeIP, Table) {
  const struct {
    const char* addr;  // hex bytes
    const char* show4;
    const char* show6;
    const char* want;
  } cases[] = {
      {"20 01 0d b8 85 a3 12 00 00 00 00 00 00 00 00 00", "1", kAll, "2001:db8:85a3:1200::"},
      {"20 01 0d b8 00 00 00 00 00 00 00 00 00 00 00 01", "1", "", "xxxx:xxxx::xxxx"},
      {"20 01 0d b8 00 00 00 01 00 00 00 00 00 00 00 01", "1", "12", "2001:db8:xxxx:xxxx::xxxx"},
      {"20 01 0d b8 00 00 00 01 00 01 00 01 00 01 00 01", "1", "12",
       "2001:db8:xxxx:xxxx:xxxx:xxxx:xxxx:xxxx"},
      // A single zero group is never compressed.
      {"20 01 0d b8 00 00 00 01 00 01 00 01 00 01 00 01", "1", kAll, "2001:db8:0:1:1:1:1:1"},
      // Of two runs of equal length the leftmost; else the longer.
      {"00 01 00 00 00 00 00 01 00 00 00 00 00 01 00 01", "1", kAll, "1::1:0:0:1:1"},
      {"00 01 00 00 00 00 00 01 00 00 00 00 00 00 00 01", "1", kAll, "1:0:0:1::1"},
      {"00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00", "1", "", "::"},
      {"00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01", "1", "", "::xxxx"},
      {"fe 80 00 00 00 00 00 00 00 00 00 00 0a bc 00 de", "1", kAll, "fe80::abc:de"},
      // The run is chosen before hiding; a zero group outside it hides like
      // any other, and group numbers stay positions in the full address.
      {"00 01 00 00 00 00 00 01 00 00 00 00 00 01 00 01", "1", "1", "1::xxxx:xxxx:xxxx:xxxx:xxxx"},
      {"00 01 00 00 00 00 00 01 00 00 00 00 00 01 00 01", "1", "45", "xxxx::1:0:xxxx:xxxx:xxxx"},
      {"20 01 0d b8 00 00 00 00 00 00 00 00 00 00 00 00", "1", "2", "xxxx:db8::"},
      {"00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01", "1", "8", "::1"},
      // A show-list is a set of digits 1-8; nothing else counts.
      {"20 01 0d b8 aa aa bb bb cc cc dd dd ee ee ff ff", "1", "1,3",
       "2001:xxxx:aaaa:xxxx:xxxx:xxxx:xxxx:xxxx"},
      {"20 01 0d b8 aa aa bb bb cc cc dd dd ee ee ff ff", "1", "90",
       "xxxx:xxxx:xxxx:xxxx:xxxx:xxxx:xxxx:xxxx"},
      {"20 01 0d b8 aa aa bb bb cc cc dd dd ee ee ff ff", "1", "8 and 10",
       "2001:xxxx:xxxx:xxxx:xxxx:xxxx:xxxx:ffff"},
      {"20 01 0d b8 aa aa bb bb cc cc dd dd ee ee ff ff", "1", "88776655443322111",
       "2001:db8:aaaa:bbbb:cccc:dddd:eeee:ffff"},
      // IPv4 and IPv4-mapped: the IPv4 list alone governs.
      {"c0 00 02 11", "1", kAll, "192.xxx.xxx.xxx"},
      {"c0 00 02 11", "1234", "", "192.0.2.17"},
      {"c0 00 02 11", "", kAll, "xxx.xxx.xxx.xxx"},
      {"c0 00 02 11", "4321", "", "192.0.2.17"},
      {"00 00 00 00 00 00 00 00 00 00 ff ff c0 00 02 11", "14", "", "192.xxx.xxx.17"},
      {"00 00 00 00 00 00 00 00 00 00 ff ff c0 00 02 11", "", kAll, "xxx.xxx.xxx.xxx"},
      {"00 00 00 00 00 00 00 00 00 00 ff fe c0 00 02 11", "14", kAll, "::fffe:c000:211"},
      {"00 00 00 00", "1234", "", "0.0.0.0"},
      {"ff ff ff ff", "5678", kAll, "xxx.xxx.xxx.xxx"},
      // Other lengths: hex, nothing hidden.
      {"01 02 ab cd ef", "", "", "?0102abcdef"},
      {"00", "", "", "?00"},
      {"00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f 10", "", "",
       "?000102030405060708090a0b0c0d0e0f10"},
      {"", "1234", kAll, "<nil>"},
  };
  for (const auto& c : cases) {
    // Labels any failure with the address and both lists.
    SCOPED_TRACE(std::string(c.addr) + " / " + c.show4 + " / " + c.show6);
    EXPECT_EQ(AnonymizeIP(Hex(c.addr), c.show4, c.show6), c.want);
  }
}

// Builds the address and the mask straight from hex, so parts of any length, empty included, reach
// the code under test.
IPNet net(const char* addr, const char* mask) { return IPNet{IP(Hex(addr)), IP(Hex(mask))}; }

// 2001:db8:: written out in full.
constexpr const char* kV6 = "20 01 0d b8 00 00 00 00 00 00 00 00 00 00 00 00";
constexpr const char* kMapped10 = "00 00 00 00 00 00 00 00 00 00 ff ff 0a 00 00 00";

// MaskOf(104, 16) ends in ff 00 00 00. On the mapped address it reduces to a 4-byte mask and
// prints /8, while MaskOf(8, 16) on a 4-byte address keeps four zero bytes and prints /0.
TEST(AnonymizeIPNet, Table) {
  const struct {
    const char* name;
    std::optional<IPNet> net;
    const char* show4;
    const char* show6;
    const char* want;
  } cases[] = {
      {"/56", IPNet{IP(Hex("20 01 0d b8 12 34 56 00 00 00 00 00 00 00 00 00")), MaskOf(56, 16)},
       "1", kAll, "2001:db8:1234:5600::/56"},
      {"/56 partly hidden",
       IPNet{IP(Hex("20 01 0d b8 12 34 56 00 00 00 00 00 00 00 00 00")), MaskOf(56, 16)}, "1",
       "123", "2001:db8:1234:xxxx::/56"},
      {"host bit kept",
       IPNet{IP(Hex("20 01 0d b8 00 00 00 00 00 00 00 00 00 00 00 01")), MaskOf(64, 16)}, "1",
       kAll, "2001:db8::1/64"},
      {"::/0", IPNet{IP(Hex("00000000 00000000 00000000 00000000")), MaskOf(0, 16)}, "1", kAll,
       "::/0"},
      {"/128", IPNet{IP(Hex(kV6)), MaskOf(128, 16)}, "1", kAll, "2001:db8::/128"},
      {"non-canonical IPv6 mask", net(kV6, "ff ff ff ff 0f 00 00 00 00 00 00 00 00 00 00 00"), "1",
       kAll, "2001:db8::/ffffffff0f0000000000000000000000"},
      // The prefix length and the mask are never hidden.
      {"non-canonical mask, all hidden", net(kV6, "ff 00 00 00 00 00 00 00 00 00 00 00 00 00 00 ff"),
       "", "", "xxxx:xxxx::/ff0000000000000000000000000000ff"},
      {"IPv4 /24", net("c0 00 02 00", "ff ff ff 00"), "1", kAll, "192.xxx.xxx.xxx/24"},
      {"IPv4-mapped, 16-byte mask", IPNet{IP(Hex(kMapped10)), MaskOf(104, 16)}, "1", kAll,
       "10.xxx.xxx.xxx/8"},
      {"IPv4-mapped, 4-byte mask", net(kMapped10, "ff 00 00 00"), "1234", "", "10.0.0.0/8"},
      // A 16-byte mask on an IPv4 network counts its last 32 bits only.
      {"IPv4, 16-byte /8 mask", IPNet{V4(10, 0, 0, 0), MaskOf(8, 16)}, "1234", "", "10.0.0.0/0"},
      {"IPv4, 16-byte /120 mask", IPNet{V4(10, 0, 0, 0), MaskOf(120, 16)}, "1234", "",
       "10.0.0.0/24"},
      {"IPv4 non-canonical mask", net("c0 00 02 00", "ff 00 ff 00"), "1234", "", "192.0.2.0/ff00ff00"},
      {"IPv4 all-zero mask", net("c0 00 02 00", "00 00 00 00"), "1234", "", "192.0.2.0/0"},
      {"IPv6 with a 4-byte mask", net(kV6, "ff ff ff 00"), "1", kAll, "<nil>"},
      {"IPv6 without a mask", net(kV6, ""), "1", kAll, "<nil>"},
      {"IPv4 without a mask", net("c0 00 02 00", ""), "1234", kAll, "<nil>"},
      {"IPv4 with a 5-byte mask", net("c0 00 02 00", "ff ff ff 00 00"), "1234", kAll, "<nil>"},
      {"5-byte address", net("01 02 03 04 05", "ff ff ff 00"), "1", kAll, "<nil>"},
      {"no address", net("", "ff ff ff 00"), "1", kAll, "<nil>"},
      {"absent", std::nullopt, "1", kAll, "<nil>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AnonymizeIPNet(c.net, c.show4, c.show6), c.want);
  }
}

// Checks the reduction itself: a mapped address drops to its last four bytes, a 16-byte mask on an
// IPv4 result is cut to its last four bytes, and host bits are kept.
TEST(NetworkNumberAndMask, Table) {
  const struct {
    const char* name;
    IPNet in;
    const char* ip;  // expected hex, or nullptr for unprintable
    const char* mask;
  } cases[] = {
      {"IPv4 as is", net("c0 00 02 01", "ff ff ff 00"), "c0 00 02 01", "ff ff ff 00"},
      {"IPv6 as is, host bits kept", net("20 01 0d b8 00 00 00 00 00 00 00 00 00 00 00 01",
                                        "ff ff ff ff ff ff ff ff 00 00 00 00 00 00 00 00"),
       "20 01 0d b8 00 00 00 00 00 00 00 00 00 00 00 01",
       "ff ff ff ff ff ff ff ff 00 00 00 00 00 00 00 00"},
      {"IPv4-mapped reduced", net(kMapped10, "ff ff ff ff ff ff ff ff ff ff ff ff ff 00 00 00"),
       "0a 00 00 00", "ff 00 00 00"},
      {"IPv4-mapped, 4-byte mask", net(kMapped10, "ff ff 00 00"), "0a 00 00 00", "ff ff 00 00"},
      {"IPv4, 16-byte mask cut", net("0a 00 00 00", "ff 00 00 00 00 00 00 00 00 00 00 00 ff ff ff 00"),
       "0a 00 00 00", "ff ff ff 00"},
      {"IPv6, 4-byte mask", net(kV6, "ff ff ff 00"), nullptr, nullptr},
      {"empty mask", net(kV6, ""), nullptr, nullptr},
      {"8-byte mask", net(kV6, "ff ff ff ff ff ff ff ff"), nullptr, nullptr},
      {"5-byte address", net("01 02 03 04 05", "ff ff ff 00"), nullptr, nullptr},
      {"empty address", net("", "ff ff ff 00"), nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto got = networkNumberAndMask(c.in);
    // A null ip marks a network that must be rejected; its mask field is then unused.
    if (c.ip == nullptr) {
      EXPECT_FALSE(got);
      continue;
    }
    // On failure, ASSERT_TRUE returns from the test, so an empty result is never dereferenced.
    ASSERT_TRUE(got);
    EXPECT_EQ(got->ip, IP(Hex(c.ip)));
    EXPECT_EQ(got->mask, IP(Hex(c.mask)));
  }
}

// The mapped address prints dotted, an empty IP prints "<nil>", and the /56 network compresses its
// trailing zero groups.
TEST(PlainText, ShowsEverything) {
  EXPECT_EQ(IPText(IP(Hex("00 00 00 00 00 00 00 00 00 00 ff ff c0 00 02 11"))), "192.0.2.17");
  EXPECT_EQ(IPText(IP()), "<nil>");
  EXPECT_EQ(IPNetText(IPNet{IP(Hex("20 01 0d b8 12 00 00 00 00 00 00 00 00 00 00 00")),
                            MaskOf(56, 16)}),
            "2001:db8:1200::/56");
  EXPECT_EQ(IPNetText(std::nullopt), "<nil>");
}

}  // namespace
}  // namespace utils
