/*
 * Checks ReportLines on messages built from hex text: the option bytes are decoded with the normal
 * dispatch table and passed in with a chosen show list. One table covers the printed lines,
 * anonymisation, lifetimes, odd prefix lengths and each fatal text. A second test feeds IA_PD
 * options built in code whose re-encoded bytes do not read back as an IA_PD.
 */
#include "probe/report.h"

#include <gtest/gtest.h>

#include "base/testing.h"

namespace probe {
namespace {

using base::Hex;
using dhcp6::ClientServerMessage;
using dhcp6::Option;

// An IA Prefix option (26) with lifetimes 3600 and 7200 and the given length
// byte and address.
constexpr const char* kPrefix56 =
    "00 1a 00 19  00 00 0e 10  00 00 1c 20  38  20 01 0d b8 12 00 00 00 00 00 00 00 00 00 00 00";

// Wraps inner in an IA_PD option whose length is the 12 bytes of IAID and two times plus the bytes
// of inner, written high byte first; for kPrefix56, 29 inner bytes give 41, so the header reads 00
// 19 00 29.
std::string iaPd(const std::string& inner) {
  size_t len = 12 + Hex(inner).size();
  return base::Sprintf("00 19 %02zx %02zx  01 00 00 00  00 00 07 08  00 00 0b 40 ", len >> 8,
                       len & 0xff) +
         inner;
}

// A list that fails to decode fails the test and becomes empty, so the message still goes on, with
// no options.
ClientServerMessage message(uint8_t type, const std::string& options) {
  auto list = dhcp6::DecodeOptionList(Hex(options), dhcp6::kOptionDispatch);
  EXPECT_TRUE(list) << (list ? "" : list.error().message);
  return ClientServerMessage{type, {0x12, 0x34, 0x56}, list ? *list : dhcp6::OptionList{}};
}

TEST(ReportLines, Table) {
  const std::string status = "00 0d 00 06  00 06 6e 6f 70 65 ";  // NoPrefixAvail "nope"
  // Lifetimes of ffffffff seconds print as 1193046h28m15s; the address is shown as sent, host bits
  // kept (::1/48); lengths 0 and 200 give <nil>. Only the first IA_PD is read, and only the IA
  // Prefix options directly inside it, so an empty first IA_PD, or one holding only a nested
  // IA_PD, gives "no prefix found".
  const struct {
    const char* name;
    uint8_t type;
    std::string options;
    const char* show6;
    std::vector<std::string> lines;
    const char* fatal;  // when set, the error text instead of lines
  } cases[] = {
      {"one prefix", 2, iaPd(kPrefix56), "12345678",
       {"got a prefix = 2001:db8:1200::/56 (pttl=1h0m0s,vttl=2h0m0s)\n"}, nullptr},
      {"anonymised", 2, iaPd(kPrefix56), "12",
       {"got a prefix = 2001:db8:xxxx::/56 (pttl=1h0m0s,vttl=2h0m0s)\n"}, nullptr},
      {"options around the IA_PD, a Status Code inside it", 2,
       "00 08 00 02 00 00 " + iaPd(status + kPrefix56) + " 00 07 00 01 ff", "12345678",
       {"got a prefix = 2001:db8:1200::/56 (pttl=1h0m0s,vttl=2h0m0s)\n"}, nullptr},
      {"two prefixes in order, extreme lifetimes, host bits kept", 2,
       iaPd("00 1a 00 19  ff ff ff ff  ff ff ff ff  30"
            "  20 01 0d b8 00 00 00 00 00 00 00 00 00 00 00 01"
            "  00 1a 00 19  00 00 00 00  00 00 00 00  40"
            "  20 01 0d b8 00 00 00 00 00 00 00 00 00 00 00 00"),
       "12345678",
       {"got a prefix = 2001:db8::1/48 (pttl=1193046h28m15s,vttl=1193046h28m15s)\n",
        "got a prefix = 2001:db8::/64 (pttl=0s,vttl=0s)\n"},
       nullptr},
      {"prefix lengths 0 and 200 have no network", 2,
       iaPd("00 1a 00 19  00 00 0e 10  00 00 1c 20  00"
            "  20 01 0d b8 00 00 00 00 00 00 00 00 00 00 00 00"
            "  00 1a 00 19  00 00 0e 10  00 00 1c 20  c8"
            "  20 01 0d b8 00 00 00 00 00 00 00 00 00 00 00 00"),
       "12345678",
       {"got a prefix = <nil> (pttl=1h0m0s,vttl=2h0m0s)\n",
        "got a prefix = <nil> (pttl=1h0m0s,vttl=2h0m0s)\n"},
       nullptr},
      // IPv4-mapped prefixes follow the IPv4 show-list, which is "1".
      {"IPv4-mapped prefix", 2,
       iaPd("00 1a 00 19  00 00 0e 10  00 00 1c 20  68"
            "  00 00 00 00 00 00 00 00 00 00 ff ff 0a 00 00 00"),
       "12345678", {"got a prefix = 10.xxx.xxx.xxx/8 (pttl=1h0m0s,vttl=2h0m0s)\n"}, nullptr},
      {"only the first IA_PD counts", 2, iaPd(kPrefix56) + iaPd(""), "12345678",
       {"got a prefix = 2001:db8:1200::/56 (pttl=1h0m0s,vttl=2h0m0s)\n"}, nullptr},

      {"not an ADVERTISE", 7, iaPd(kPrefix56), "12345678", {}, "unexcepted message type"},
      {"no IA_PD", 2, status + kPrefix56, "12345678", {}, "no IAPD found"},
      {"no options", 2, "", "12345678", {}, "no IAPD found"},
      {"IA_PD with only a Status Code", 2, iaPd(status), "12345678", {}, "no prefix found"},
      {"first IA_PD empty", 2, iaPd("") + iaPd(kPrefix56), "12345678", {}, "no prefix found"},
      {"IA Prefix only inside a nested IA_PD", 2, iaPd(iaPd(kPrefix56)), "12345678", {},
       "no prefix found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto got = ReportLines(message(c.type, c.options), c.show6);
    // When fatal is set, the exact error text is the whole expectation.
    if (c.fatal != nullptr) {
      ASSERT_FALSE(got);
      EXPECT_EQ(got.error().message, c.fatal);
    } else {
      ASSERT_TRUE(got) << got.error().message;
      EXPECT_EQ(*got, c.lines);
    }
  }
}

// An option 25 whose data does not read as an IA_PD once encoded again; a
// received message cannot carry one, but a message built in code can.
TEST(ReportLines, ReencodedIaPdThatDoesNotDecode) {
  // Five data bytes fall short of the 12 fixed IA_PD bytes. A 3-byte IA Prefix re-encodes inside a
  // well-formed IA_PD, yet it is far shorter than the 25 bytes of the IA Prefix in kPrefix56.
  const struct {
    const char* name;
    Option option;
  } cases[] = {
      {"short data", Option{25, dhcp6::GenericOption{Hex("01 02 03 04 05")}}},
      {"short IA Prefix inside",
       Option{25, dhcp6::IaPd{{1, 0, 0, 0}, {}, {}, {Option{26, dhcp6::GenericOption{Hex("01 02 03")}}}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty transaction id is enough here, because ReportLines reads only the type and the
    // options.
    auto got = ReportLines(ClientServerMessage{2, {}, {c.option}}, "12345678");
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().message, "cant parse iadp");
  }
}

}  // namespace
}  // namespace probe
