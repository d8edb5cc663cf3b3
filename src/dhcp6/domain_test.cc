/*
 * Checks the decoding, short text and round-trip encoding of the Domain Search List, Client FQDN
 * and NTP Server options. Each payload is framed as a single option and run through the option
 * dispatch. Table-driven cases cover normal and edge payloads for text output, failing payloads
 * both alone and inside an ADVERTISE, and byte inputs passed to ExpectRoundTrip.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/testing.h"
#include "dhcp6/message.h"
#include "dhcp6/option.h"
#include "dhcp6/testing.h"

namespace dhcp6 {
namespace {

using base::Bytes;
using base::Hex;

// One option framed with its code and length, decoded through the option
// dispatch as a receiver would.
base::Result<OptionList> decodeOne(uint16_t code, const Bytes& payload) {
  // PutOption adds the code and length header, so the payload goes through the same framing and
  // dispatch as an option inside a received message.
  base::Writer w;
  w.PutOption(code, [&](base::Writer& b) { b.Append(payload); });
  return DecodeOptionList(w.Data(), kOptionDispatch);
}

// In the second search-list case, the pointer c0 00 after the label c refers back to offset 0, so
// the second name reads as c.a.b. In the Preference case, code 7 with no data prints only its
// name. The bytes 01 00 00 00 that follow form a second suboption with code 0x0100 = 256 and no
// data, which prints as unknown (256).
TEST(DomainOptions, ShortTexts) {
  const struct {
    uint16_t code;
    Bytes payload;
    const char* want;
  } cases[] = {
      {24, Hex("01 61 01 62 00"), "Domain Search List: [a.b]"},
      {24, Hex("01 61 01 62 00 01 63 c0 00"), "Domain Search List: [a.b c.a.b]"},
      {24, Hex("03 61 62 63"), "Domain Search List: [abc]"},
      {24, Hex("03 61 62 63 c0 50"), "Domain Search List: [abc]"},
      {24, Hex("00"), "Domain Search List: []"},
      {24, {}, "Domain Search List: []"},
      {24, Hex("00 00"), "Domain Search List: [ ]"},
      {39, Hex("01 01 61 01 62 00"), "FQDN: {Flags=1 DomainName=[a.b]}"},
      {39, Hex("00"), "FQDN: {Flags=0 DomainName=[]}"},
      {39, Hex("ff 01 61 00 01 62 00"), "FQDN: {Flags=255 DomainName=[a b]}"},
      {56,
       Hex("00 01 00 10  20 01 0d b8 00 00 00 00 00 00 00 00 00 00 01 23"
           "00 03 00 05  01 61 01 62 00"),
       "NTP: [Server Address: 2001:db8::123 Server FQDN: [a.b]]"},
      {56, Hex("00 02 00 10  ff 05 00 00 00 00 00 00 00 00 00 00 00 00 01 01"),
       "NTP: [Multicast Address: ff05::101]"},
      {56, Hex("00 04 00 01  01"), "NTP: [IATA: [1]]"},
      {56, Hex("00 07 00 00  01 00 00 00"), "NTP: [Preference unknown (256)]"},
      {56, Hex("00 03 00 00"), "NTP: [Server FQDN: []]"},
      {56, {}, "NTP: []"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.want);
    auto list = decodeOne(c.code, c.payload);
    ASSERT_TRUE(list.has_value()) << list.error().message;
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ(ShortText(list->front()), c.want);
    // None of them has a long form: the list layout prints the short one.
    EXPECT_FALSE(HasLongText(list->front()));
    EXPECT_EQ(LongText(list->front(), 4), c.want);
  }
}

// In the past-the-end case, the suboption claims 9 bytes at position 4, where only 3 remain. In
// the left-over case, an empty suboption uses 4 bytes and leaves 3. That is too few for another
// 4-byte header, so the list reports unread bytes.
TEST(DomainOptions, DecodingFailuresFailTheMessage) {
  const struct {
    const char* what;
    uint16_t code;
    Bytes payload;
    const char* reason;  // empty: any reason
  } cases[] = {
      {"Domain Search List with a pointer loop", 24, Hex("c0 00"), ""},
      {"Client FQDN without flags",
       39,
       {},
       "buffer too short at position 0: have 0 bytes, want 1 bytes"},
      {"Client FQDN with a failing name", 39, Hex("00 05 61"), ""},
      {"NTP server address of 4 bytes", 56, Hex("00 01 00 04  20 01 0d b8"),
       "buffer too short at position 0: have 4 bytes, want 16 bytes"},
      {"NTP multicast address of 20 bytes", 56,
       Hex("00 02 00 14  ff 05 00 00 00 00 00 00 00 00 00 00 00 00 01 01  00 00 00 00"),
       "buffer contains unread bytes"},
      {"NTP server FQDN that fails", 56, Hex("00 03 00 01  c0"), ""},
      {"NTP suboption past the end", 56, Hex("00 03 00 09  01 61 00"),
       "buffer too short at position 4: have 3 bytes, want 9 bytes"},
      {"NTP suboption list with 3 bytes left over", 56, Hex("00 03 00 00  00 01 00"),
       "buffer contains unread bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto list = decodeOne(c.code, c.payload);
    ASSERT_FALSE(list.has_value());
    if (*c.reason) {
      EXPECT_EQ(list.error().message, c.reason);
    }

    // A whole ADVERTISE holding it is rejected.
    base::Writer w;
    // The ADVERTISE is built by hand from the message type byte, the 3-byte transaction ID 000001
    // and the option. This shows that a failing option rejects the whole message, not only its own
    // list.
    w.U8(kAdvertise);
    w.Append(Hex("00 00 01"));
    w.PutOption(c.code, [&](base::Writer& b) { b.Append(c.payload); });
    EXPECT_FALSE(DecodeClientServerMessage(w.Data()).has_value());
  }
}

TEST(DomainOptions, RoundTrips) {
  // The payloads repeat ones from the text test, including a name list ending in the pointer c0 50
  // and an empty list.
  ExpectRoundTrip<DomainSearchList>(Hex("01 61 01 62 00 01 63 c0 00"));
  ExpectRoundTrip<DomainSearchList>(Hex("03 61 62 63 c0 50"));
  ExpectRoundTrip<DomainSearchList>({});
  ExpectRoundTrip<ClientFqdn>(Hex("01 01 61 01 62 00"));
  ExpectRoundTrip<ClientFqdn>(Hex("00"));
  auto ntp =
      ExpectRoundTrip<NtpServer>(Hex("00 01 00 10  20 01 0d b8 00 00 00 00 00 00 00 00 00 00 01 23"
                                     "00 02 00 10  ff 05 00 00 00 00 00 00 00 00 00 00 00 00 01 01"
                                     "00 03 00 09  01 61 01 62 00 01 63 c0 00"
                                     "00 04 00 01  01"));
  // The four suboptions are codes 1, 2, 3 and 4. The first three have kinds of their own, while 4
  // has none in the NTP dispatch and so decodes as GenericOption.
  ASSERT_EQ(ntp.suboptions.size(), 4u);
  EXPECT_TRUE(std::holds_alternative<NtpAddress>(ntp.suboptions[0].body));
  EXPECT_TRUE(std::holds_alternative<NtpAddress>(ntp.suboptions[1].body));
  EXPECT_TRUE(std::holds_alternative<NtpServerFqdn>(ntp.suboptions[2].body));
  EXPECT_TRUE(std::holds_alternative<GenericOption>(ntp.suboptions[3].body));
}

}  // namespace
}  // namespace dhcp6
