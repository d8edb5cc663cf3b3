/*
 * Checks the address and prefix parsers against tables of input text: each accepted form against
 * its expected bytes and zone, and each rejected form against its full error text. The ParsePrefix
 * table mixes both and tells them apart by whether an error is given. Expected bytes are written
 * as hex. IP's equality compares length as well as content, so a 4-byte result never matches a
 * 16-byte expectation.
 */
#include "utils/ip.h"

#include <gtest/gtest.h>

#include "base/testing.h"

namespace utils {
namespace {

using base::Hex;

TEST(ParseIP, AcceptedForms) {
  const struct {
    const char* text;
    const char* bytes;
    const char* zone;
  } cases[] = {
      {"0.0.0.0", "00 00 00 00", ""},
      {"192.0.2.1", "c0 00 02 01", ""},
      {"255.255.255.255", "ff ff ff ff", ""},
      {"10.0.0.0", "0a 00 00 00", ""},
      {"::", "0000 0000 0000 0000 0000 0000 0000 0000", ""},
      {"::1", "0000 0000 0000 0000 0000 0000 0000 0001", ""},
      {"1::", "0001 0000 0000 0000 0000 0000 0000 0000", ""},
      {"2001:db8::8:800:200c:417a", "2001 0db8 0000 0000 0008 0800 200c 417a", ""},
      {"2001:DB8:0:0:8:800:200C:417A", "2001 0db8 0000 0000 0008 0800 200c 417a", ""},
      {"ff02::1:2", "ff02 0000 0000 0000 0000 0000 0001 0002", ""},
      {"1:2:3:4:5:6:7::", "0001 0002 0003 0004 0005 0006 0007 0000", ""},
      {"::2:3:4:5:6:7:8", "0000 0002 0003 0004 0005 0006 0007 0008", ""},
      {"1:2:3:4:5:6:7:8", "0001 0002 0003 0004 0005 0006 0007 0008", ""},
      {"0001:00:0::0", "0001 0000 0000 0000 0000 0000 0000 0000", ""},
      {"::ffff:1.2.3.4", "0000 0000 0000 0000 0000 ffff 0102 0304", ""},
      {"::FFFF:1.2.3.4", "0000 0000 0000 0000 0000 ffff 0102 0304", ""},
      {"64:ff9b::192.0.2.1", "0064 ff9b 0000 0000 0000 0000 c000 0201", ""},
      {"::13.1.68.3", "0000 0000 0000 0000 0000 0000 0d01 4403", ""},
      {"1:2:3:4:5:6:1.2.3.4", "0001 0002 0003 0004 0005 0006 0102 0304", ""},
      {"1:2:3:4:5::1.2.3.4", "0001 0002 0003 0004 0005 0000 0102 0304", ""},
      {"fe80::1%eth0", "fe80 0000 0000 0000 0000 0000 0000 0001", "eth0"},
      {"fe80::1%2%x", "fe80 0000 0000 0000 0000 0000 0000 0001", "2%x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto got = ParseIP(c.text);
    // ASSERT ends the whole test at the first failing case, and the parser's message is printed so
    // the failing text and its reason appear together.
    ASSERT_TRUE(got) << got.error().message;
    EXPECT_EQ(got->ip, IP(Hex(c.bytes)));
    EXPECT_EQ(got->zone, c.zone);
  }
}

// Each message is the full text, prefixed with ParseIP and the quoted input, so the tests pin the
// wording. The zone is cut off before the emptiness check, so "%eth0" is an empty address. Values
// too large for any integer still report >255 and do not wrap, and a non-printing byte is shown
// escaped, as "\xff".
TEST(ParseIP, RejectionsNameTheFault) {
  const struct {
    const char* text;
    const char* want;
  } cases[] = {
      {"", R"(ParseIP(""): empty address)"},
      {"%eth0", R"(ParseIP("%eth0"): empty address)"},
      {"1", R"(ParseIP("1"): neither an IPv4 nor an IPv6 address)"},
      {"eth0", R"(ParseIP("eth0"): neither an IPv4 nor an IPv6 address)"},
      {"1.2.3", R"(ParseIP("1.2.3"): IPv4 address too short)"},
      {"1.2.3.4.5", R"(ParseIP("1.2.3.4.5"): IPv4 address too long)"},
      {"1.2.3.256", R"(ParseIP("1.2.3.256"): IPv4 field has value >255)"},
      {"1.2.3.99999999999999999999",
       R"(ParseIP("1.2.3.99999999999999999999"): IPv4 field has value >255)"},
      {"01.2.3.4", R"(ParseIP("01.2.3.4"): IPv4 field has an octet with a leading zero)"},
      {"1.2.3.00", R"(ParseIP("1.2.3.00"): IPv4 field has an octet with a leading zero)"},
      {"1..3.4", R"(ParseIP("1..3.4"): IPv4 field must have at least one digit)"},
      {"1.2.3.", R"(ParseIP("1.2.3."): IPv4 field must have at least one digit)"},
      {".1.2.3", R"(ParseIP(".1.2.3"): IPv4 field must have at least one digit)"},
      {"1.2.3.4 ", R"(ParseIP("1.2.3.4 "): unexpected character " " in IPv4 address)"},
      {"1.2.3.-4", R"(ParseIP("1.2.3.-4"): unexpected character "-" in IPv4 address)"},
      {"1.2.3.4%eth0", R"(ParseIP("1.2.3.4%eth0"): IPv4 address cannot have a zone)"},
      {"fe80::1%", R"(ParseIP("fe80::1%"): IPv6 zone is empty)"},
      {":", R"(ParseIP(":"): IPv6 address starts with a single colon)"},
      {":1::", R"(ParseIP(":1::"): IPv6 address starts with a single colon)"},
      {"1::2:", R"(ParseIP("1::2:"): IPv6 address ends with a single colon)"},
      {":::", R"(ParseIP(":::"): unexpected character ":" in IPv6 address)"},
      {"1:::2", R"(ParseIP("1:::2"): unexpected character ":" in IPv6 address)"},
      {"1::2::3", R"(ParseIP("1::2::3"): IPv6 address has more than one '::')"},
      {"1:2:3:4:5:6:7", R"(ParseIP("1:2:3:4:5:6:7"): IPv6 address too short)"},
      {"1:2:3:4:5:6:7:8:9", R"(ParseIP("1:2:3:4:5:6:7:8:9"): IPv6 address too long)"},
      {"1:2:3:4::5:6:7:8", R"(ParseIP("1:2:3:4::5:6:7:8"): IPv6 address too long)"},
      {"1:2:3:4:5:6:7:8::", R"(ParseIP("1:2:3:4:5:6:7:8::"): IPv6 address too long)"},
      {"12345::", R"(ParseIP("12345::"): IPv6 field has more than 4 hex digits)"},
      {"::g", R"(ParseIP("::g"): unexpected character "g" in IPv6 address)"},
      {"1:2 ::", R"(ParseIP("1:2 ::"): unexpected character " " in IPv6 address)"},
      {"::1.2.3", R"(ParseIP("::1.2.3"): IPv4 address too short)"},
      {"::1.2.3.4:5", R"(ParseIP("::1.2.3.4:5"): unexpected character ":" in IPv4 address)"},
      {"1.2.3.4::", R"(ParseIP("1.2.3.4::"): unexpected character ":" in IPv4 address)"},
      {"::ffff:01.2.3.4",
       R"(ParseIP("::ffff:01.2.3.4"): IPv4 field has an octet with a leading zero)"},
      {"1:2:3:4:5:6:7:1.2.3.4", R"(ParseIP("1:2:3:4:5:6:7:1.2.3.4"): IPv6 address too long)"},
      {"1:2:3:4:5:6::1.2.3.4", R"(ParseIP("1:2:3:4:5:6::1.2.3.4"): IPv6 address too long)"},
      {"1:2:3:4:5:1.2.3.4", R"(ParseIP("1:2:3:4:5:1.2.3.4"): IPv6 address too short)"},
      {"::\xff", R"(ParseIP("::\xff"): unexpected character "\xff" in IPv6 address)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto got = ParseIP(c.text);
    // Checked first so that error() is only read from a failed result.
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().message, c.want);
  }
}

// Successful rows give bytes and bits with an empty error, and failing rows give only the error.
// Host bits are kept, IPv4-mapped addresses take lengths up to 128, and the length may carry a
// sign or leading zeros ("+56", "-0", "0064") but not spaces or 0x. "-1" and overlong digit runs
// are out of range, not bad bits. The text splits at the last '/', so "::/64/64" hands "::/64" to
// ParseIP, whose errors come wrapped in ParsePrefix's prefix. ParsePrefix rejects an IPv6 zone
// itself, while ParseIP already rejects an IPv4 zone.
TEST(ParsePrefix, Table) {
  const struct {
    const char* text;
    const char* bytes;  // empty on failure
    int bits;
    const char* error;
  } cases[] = {
      {"::/64", "0000 0000 0000 0000 0000 0000 0000 0000", 64, ""},
      {"10.0.0.0/8", "0a 00 00 00", 8, ""},
      {"10.1.2.3/8", "0a 01 02 03", 8, ""},  // host bits kept
      {"0.0.0.0/0", "00 00 00 00", 0, ""},
      {"1.2.3.4/32", "01 02 03 04", 32, ""},
      {"2001:db8:1:2::/128", "2001 0db8 0001 0002 0000 0000 0000 0000", 128, ""},
      {"2001:db8::1/48", "2001 0db8 0000 0000 0000 0000 0000 0001", 48, ""},
      {"::ffff:1.2.3.4/96", "0000 0000 0000 0000 0000 ffff 0102 0304", 96, ""},
      {"::ffff:1.2.3.4/128", "0000 0000 0000 0000 0000 ffff 0102 0304", 128, ""},
      {"::/+56", "0000 0000 0000 0000 0000 0000 0000 0000", 56, ""},
      {"::/-0", "0000 0000 0000 0000 0000 0000 0000 0000", 0, ""},
      {"::/0064", "0000 0000 0000 0000 0000 0000 0000 0000", 64, ""},
      {"::", "", 0, R"(ParsePrefix("::"): no '/')"},
      {"", "", 0, R"(ParsePrefix(""): no '/')"},
      {"10.0.0.0/33", "", 0, R"(ParsePrefix("10.0.0.0/33"): prefix length out of range)"},
      {"::/129", "", 0, R"(ParsePrefix("::/129"): prefix length out of range)"},
      {"::/-1", "", 0, R"(ParsePrefix("::/-1"): prefix length out of range)"},
      {"::/99999999999999999999999", "", 0,
       R"(ParsePrefix("::/99999999999999999999999"): prefix length out of range)"},
      {"::/x", "", 0, R"(ParsePrefix("::/x"): bad bits after slash: "x")"},
      {"::/", "", 0, R"(ParsePrefix("::/"): bad bits after slash: "")"},
      {"::/+", "", 0, R"(ParsePrefix("::/+"): bad bits after slash: "+")"},
      {"::/ 64", "", 0, R"(ParsePrefix("::/ 64"): bad bits after slash: " 64")"},
      {"::/64 ", "", 0, R"(ParsePrefix("::/64 "): bad bits after slash: "64 ")"},
      {"::/0x40", "", 0, R"(ParsePrefix("::/0x40"): bad bits after slash: "0x40")"},
      {"::/64/64", "", 0,
       R"(ParsePrefix("::/64/64"): ParseIP("::/64"): unexpected character "/" in IPv6 address)"},
      {"/64", "", 0, R"(ParsePrefix("/64"): ParseIP(""): empty address)"},
      {"1.2.3/24", "", 0, R"(ParsePrefix("1.2.3/24"): ParseIP("1.2.3"): IPv4 address too short)"},
      {"fe80::%eth0/64", "", 0,
       R"(ParsePrefix("fe80::%eth0/64"): IPv6 zones cannot be present in a prefix)"},
      {"10.0.0.0%x/8", "", 0,
       R"(ParsePrefix("10.0.0.0%x/8"): ParseIP("10.0.0.0%x"): IPv4 address cannot have a zone)"},
      // The address is checked before the length.
      {"1.2.3/x", "", 0, R"(ParsePrefix("1.2.3/x"): ParseIP("1.2.3"): IPv4 address too short)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto got = ParsePrefix(c.text);
    // A non-empty error marks a row that must fail; success rows fall through to the byte and
    // length checks.
    if (*c.error != '\0') {
      ASSERT_FALSE(got);
      EXPECT_EQ(got.error().message, c.error);
      continue;
    }
    ASSERT_TRUE(got) << got.error().message;
    EXPECT_EQ(got->ip, IP(Hex(c.bytes)));
    EXPECT_EQ(got->bits, c.bits);
  }
}

}  // namespace
}  // namespace utils
