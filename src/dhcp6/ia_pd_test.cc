/*
 * Checks how IaPd and IaPrefix values decode from option data, encode back to bytes and print.
 * Each test builds wire bytes with Hex, with prefixData supplying IA Prefix bodies with fixed
 * lifetimes. It decodes them with Decode<T>, or with DecodeOptionList and kOptionDispatch for
 * whole options, then checks fields, PrefixList, re-encoding through base::Writer, or the short
 * and long text forms. An IaPd's fixed part is 12 bytes (IAID, T1, T2) followed by nested options.
 * An IaPrefix's fixed part is 25 bytes (two lifetimes, a length byte, 16 address bytes), also
 * followed by options.
 */
#include <gtest/gtest.h>

#include "base/testing.h"
#include "dhcp6/option.h"
#include "dhcp6/testing.h"
#include "utils/anonymize.h"

namespace dhcp6 {
namespace {

using base::Hex;
using base::Seconds;

// An IA Prefix's data: lifetimes 3600 and 7200, then the given length byte
// and address bytes.
base::Bytes prefixData(const char* length_and_addr) {
  // 0x00000e10 is 3600 and 0x00001c20 is 7200: the preferred and then the valid lifetime, as the
  // decode checks below expect.
  auto b = Hex("00 00 0e 10  00 00 1c 20");
  auto rest = Hex(length_and_addr);
  // With a length byte and a full 16-byte address appended, the result is exactly the 25-byte IA
  // Prefix fixed part.
  b.insert(b.end(), rest.begin(), rest.end());
  return b;
}

TEST(IaPdDecode, FixedPartAndLimits) {
  // Exactly the fixed part: an empty nested list.
  auto v = Decode<IaPd>(Hex("01 00 00 00  00 00 07 08  00 00 0b 40"));
  ASSERT_TRUE(v);
  // 0x0708 is 1800 seconds and 0x0b40 is 2880, read after the 4-byte IAID 01 00 00 00.
  EXPECT_EQ(v->iaid, (Iaid{1, 0, 0, 0}));
  EXPECT_EQ(v->t1, Seconds(1800));
  EXPECT_EQ(v->t2, Seconds(2880));
  EXPECT_TRUE(v->options.empty());
  EXPECT_TRUE(PrefixList(*v).empty());

  // Each input is one byte short of a boundary or leaves bytes that cannot form an option. 11
  // bytes misses the 12-byte fixed part, and 2 trailing bytes cannot hold a 4-byte option header.
  // A nested length of 5 has only 2 bytes behind it. A nested IA Prefix of length 0x18 = 24 is one
  // short of its 25-byte fixed part, so a failure inside the list fails the whole IaPd.
  const struct {
    const char* name;
    base::Bytes data;
  } failures[] = {
      {"11 bytes", Hex("01 00 00 00  00 00 00 00  00 00 00")},
      {"2 bytes after the last nested option", Hex("01 00 00 00  00 00 00 00  00 00 00 00"
                                                   "  10 00 00 01 ff  00 00")},
      {"nested length past the end", Hex("01 00 00 00  00 00 00 00  00 00 00 00"
                                         "  10 00 00 05 01 02")},
      {"IA Prefix of 24 bytes inside", Hex("01 00 00 00  00 00 00 00  00 00 00 00"
                                           "  00 1a 00 18  00 00 00 00  00 00 00 00  40"
                                           "  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00")},
  };
  for (const auto& f : failures) {
    SCOPED_TRACE(f.name);
    EXPECT_FALSE(Decode<IaPd>(f.data));
  }
  // 12 is the IaPd fixed part: IAID, T1 and T2 of 4 bytes each.
  ExpectTruncationFails<IaPd>(Hex("01 00 00 00  00 00 07 08  00 00 0b 40"), 12, "buffer too short");
  // 25 is the IaPrefix fixed part: 8 lifetime bytes, the length byte and 16 address bytes.
  ExpectTruncationFails<IaPrefix>(prefixData("40  20 01 0d b8 00 00 00 00 00 00 00 00 00 00 00 00"),
                                  25, "buffer too short");
}

TEST(IaPrefixDecode, PrefixLengthShapesTheNetwork) {
  // Each case is a prefix-length byte and an address, with lifetimes from prefixData. Length 0
  // gives no prefix at all, while 0x30 = 48 and 0x80 = 128 give a 16-byte mask of that many ones
  // with host bits kept. 0x81 = 129 and 0xc8 = 200 give the address with an empty mask. Both the
  // absent and the maskless form print as <nil>.
  const struct {
    const char* data;  // length byte and address bytes
    std::optional<utils::IPNet> want;
    const char* text;
  } cases[] = {
      {"00  20 01 0d b8 00 00 00 00 00 00 00 00 00 00 00 01", std::nullopt, "<nil>"},
      // Host bits stay.
      {"30  20 01 0d b8 00 00 00 00 00 00 00 00 00 00 00 01",
       utils::IPNet{utils::IP(Hex("20 01 0d b8 00 00 00 00 00 00 00 00 00 00 00 01")),
                    utils::MaskOf(48, 16)},
       "2001:db8::1/48"},
      {"80  20 01 0d b8 00 00 00 00 00 00 00 00 00 00 00 01",
       utils::IPNet{utils::IP(Hex("20 01 0d b8 00 00 00 00 00 00 00 00 00 00 00 01")),
                    utils::MaskOf(128, 16)},
       "2001:db8::1/128"},
      // Above 128: the address without a mask.
      {"81  20 01 0d b8 00 00 00 00 00 00 00 00 00 00 00 00",
       utils::IPNet{utils::IP(Hex("20 01 0d b8 00 00 00 00 00 00 00 00 00 00 00 00")), {}},
       "<nil>"},
      {"c8  20 01 0d b8 00 00 00 00 00 00 00 00 00 00 00 00",
       utils::IPNet{utils::IP(Hex("20 01 0d b8 00 00 00 00 00 00 00 00 00 00 00 00")), {}},
       "<nil>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    auto v = Decode<IaPrefix>(prefixData(c.data));
    ASSERT_TRUE(v);
    EXPECT_EQ(v->preferred, Seconds(3600));
    EXPECT_EQ(v->valid, Seconds(7200));
    // Comparing the optional itself tells an absent prefix (length 0) apart from a present one
    // with an empty mask (length above 128).
    EXPECT_EQ(v->prefix, c.want);
    EXPECT_EQ(utils::IPNetText(v->prefix), c.text);
  }
}

TEST(IaPdDecode, AllOnesLifetimesHaveNoSpecialMeaning) {
  // All four lifetimes are 0xffffffff; the nested IA Prefix has option length 0x19 = 25 and prefix
  // length 0x38 = 56.
  auto v = Decode<IaPd>(Hex("00 00 00 00  ff ff ff ff  ff ff ff ff"
                            "  00 1a 00 19  ff ff ff ff  ff ff ff ff  38"
                            "  20 01 0d b8 12 00 00 00 00 00 00 00 00 00 00 00"));
  ASSERT_TRUE(v);
  // 4294967295 seconds is kept as a plain duration: 1193046 hours is 4294965600 seconds, leaving
  // 1695 seconds = 28m15s, as the text below shows.
  EXPECT_EQ(v->t1, Seconds(4294967295));
  EXPECT_EQ(v->t2, Seconds(4294967295));
  auto prefixes = PrefixList(*v);
  ASSERT_EQ(prefixes.size(), 1u);
  EXPECT_EQ(prefixes[0]->preferred, Seconds(4294967295));
  EXPECT_EQ(prefixes[0]->valid, Seconds(4294967295));
  // Wrapping the value as option code 25 gives the short text its IAPD heading.
  EXPECT_EQ(ShortText(Option{25, *v}),
            "IAPD: {IAID=0x00000000 T1=1193046h28m15s T2=1193046h28m15s Options={[IA Prefix: "
            "{PreferredLifetime=1193046h28m15s, ValidLifetime=1193046h28m15s, "
            "Prefix=2001:db8:1200::/56, Options={[]}}]}}");
  // And back to the same wire values.
  base::Writer w;
  Encode(*v, w);
  // Byte 4 is the first byte of T1 after the 4-byte IAID and byte 11 is the last byte of T2, so
  // the maximum lifetime encodes back to all ones.
  EXPECT_EQ(w.Data()[4], 0xff);
  EXPECT_EQ(w.Data()[11], 0xff);
}

TEST(IaPd, PrefixListTakesOnlyItsOwnIaPrefixes) {
  // Status Code, IA Prefix ::/64 with lifetimes 1 and 2, an IA_PD holding an
  // IA Prefix of its own, IA Prefix with length 0 (still listed).
  auto v = Decode<IaPd>(Hex("01 00 00 00  00 00 00 00  00 00 00 00"
                            "  00 0d 00 02  00 06"
                            "  00 1a 00 19  00 00 00 01  00 00 00 02  40"
                            "  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
                            "  00 19 00 29  02 00 00 00  00 00 00 00  00 00 00 00"
                            "  00 1a 00 19  00 00 00 09  00 00 00 09  40"
                            "  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
                            "  00 1a 00 19  00 00 00 03  00 00 00 04  00"
                            "  20 01 0d b8 00 00 00 00 00 00 00 00 00 00 00 01"));
  ASSERT_TRUE(v);
  // The list keeps all four nested options: Status Code 13, the IA Prefix with lifetimes 1 and 2,
  // the IA_PD of length 0x29 and the IA Prefix with length 0.
  ASSERT_EQ(v->options.size(), 4u);
  auto prefixes = PrefixList(*v);
  // PrefixList returns just the two IA Prefixes at this level, in list order. It leaves out the
  // Status Code and the IA Prefix with lifetimes 9 that sits inside the nested IA_PD.
  ASSERT_EQ(prefixes.size(), 2u);
  EXPECT_EQ(prefixes[0]->preferred, Seconds(1));
  EXPECT_EQ(utils::IPNetText(prefixes[0]->prefix), "::/64");
  EXPECT_EQ(prefixes[1]->preferred, Seconds(3));
  // Prefix length 0 leaves the prefix absent, but the entry is still listed.
  EXPECT_FALSE(prefixes[1]->prefix);
}

TEST(IaPd, RoundTrip) {
  // The second case has an IA Prefix of length 0x1f = 31: its 25 fixed bytes plus a 6-byte unknown
  // option 0x1000. It also has an empty unknown option at the IA_PD level. The third case nests a
  // 12-byte IA_PD holding only its fixed part.
  const struct {
    const char* name;
    base::Bytes data;
  } cases[] = {
      {"fixed part only", Hex("de ad be ef  00 00 07 08  00 00 0b 40")},
      {"prefixes, a status code and an unknown option",
       Hex("01 00 00 00  00 00 07 08  00 00 0b 40"
           "  00 1a 00 19  00 00 0e 10  00 00 1c 20  38"
           "  20 01 0d b8 12 00 00 00 00 00 00 00 00 00 00 00"
           "  00 0d 00 04  00 00 6f 6b"
           "  00 1a 00 1f  ff ff ff ff  ff ff ff ff  30"
           "  20 01 0d b8 00 00 00 00 00 00 00 00 00 00 00 01"
           "  10 00 00 02 01 02"
           "  10 00 00 00")},
      {"nested IA_PD", Hex("01 00 00 00  00 00 00 00  00 00 00 00"
                           "  00 19 00 0c  02 00 00 00  00 00 00 01  00 00 00 02")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectRoundTrip<IaPd>(c.data);
  }
  // Length 0 and length 128 both come back byte for byte; only lengths above 128 do not.
  ExpectRoundTrip<IaPrefix>(prefixData("00  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"));
  ExpectRoundTrip<IaPrefix>(prefixData("80  20 01 0d b8 00 00 00 00 00 00 00 00 00 00 00 01"));
}

// The one exception to the round trip: a prefix without a mask (length above
// 128) encodes length 0 and so comes back absent.
TEST(IaPrefix, MasklessPrefixIsAbsentAfterRoundTrip) {
  // 0xc8 = 200 is above 128, so the prefix is present but its mask is empty.
  auto v = Decode<IaPrefix>(prefixData("c8  20 01 0d b8 00 00 00 00 00 00 00 00 00 00 00 00"));
  ASSERT_TRUE(v && v->prefix);
  base::Writer w;
  Encode(*v, w);
  // With no mask to measure, the length byte is written as 0 while the address bytes are kept.
  EXPECT_EQ(w.Data(), prefixData("00  20 01 0d b8 00 00 00 00 00 00 00 00 00 00 00 00"));
  auto again = Decode<IaPrefix>(w.Data());
  ASSERT_TRUE(again);
  // Length 0 then decodes as no prefix, so only the lifetimes still match the first value.
  EXPECT_FALSE(again->prefix);
  EXPECT_EQ(again->valid, v->valid);
}

TEST(IaPrefix, EncodesBuiltPrefixes) {
  // These are values built in code whose fields do not fit the wire as they are. The encoder
  // derives the length byte from the mask, writes the address as 16 bytes and turns durations into
  // 32-bit whole seconds.
  const struct {
    const char* name;
    std::optional<utils::IPNet> prefix;
    Duration lifetime;
    const char* want;  // lifetimes, length byte, address field
  } cases[] = {
      // The hint 10.0.0.0/8: 4 address bytes with a 16-byte mask.
      {"IPv4 hint", utils::IPNet{utils::V4(10, 0, 0, 0), utils::MaskOf(8, 16)}, Duration(0),
       "00000000 00000000 08  00 00 00 00 00 00 00 00 00 00 ff ff 0a 00 00 00"},
      {"no prefix", std::nullopt, Duration(0),
       "00000000 00000000 00  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
      {"non-canonical mask",
       utils::IPNet{utils::IP(Hex("20 01 0d b8 00 00 00 00 00 00 00 00 00 00 00 00")),
                    utils::IP(Hex("ff ff ff ff 0f 00 00 00 00 00 00 00 00 00 00 00"))},
       Duration(0), "00000000 00000000 00  20 01 0d b8 00 00 00 00 00 00 00 00 00 00 00 00"},
      {"address of another length",
       utils::IPNet{utils::IP(Hex("01 02 03 04 05")), utils::MaskOf(8, 16)}, Duration(0),
       "00000000 00000000 08  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
      // Whole seconds, rounded to the nearest; spans outside 32 bits clamp.
      {"half a second rounds up", std::nullopt, std::chrono::milliseconds(1500),
       "00000002 00000002 00  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
      {"just under half rounds down", std::nullopt, std::chrono::milliseconds(2499),
       "00000002 00000002 00  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
      {"negative", std::nullopt, Seconds(-5),
       "00000000 00000000 00  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
      {"beyond 32 bits", std::nullopt, Seconds(int64_t{1} << 33),
       "ffffffff ffffffff 00  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    base::Writer w;
    Encode(IaPrefix{c.lifetime, c.lifetime, c.prefix, {}}, w);
    EXPECT_EQ(w.Data(), Hex(c.want));
  }
  // The hint prints with its length counted over the last 32 mask bits.
  EXPECT_EQ(ShortText(Option{26, IaPrefix{{}, {}, cases[0].prefix, {}}}),
            "IA Prefix: {PreferredLifetime=0s, ValidLifetime=0s, Prefix=10.0.0.0/0, Options={[]}}");
}

TEST(IaPdText, LongFormInsideAMessage) {
  // The cases are whole options, code and length included, since DecodeOptionList reads a list. In
  // the nested case the outer length 0x3d = 61 is 12 + 4 + 45. The inner IA_PD's 45 is 12 + 4 +
  // 29, and its IA Prefix's 29 is 25 plus an empty 4-byte unknown option.
  const struct {
    const char* name;
    base::Bytes options;
    const char* want;  // the option list at indent 2, as a message shows it
  } cases[] = {
      {"the SOLICIT's IA_PD",
       Hex("00 19 00 29  01 00 00 00  00 00 00 00  00 00 00 00"
           "  00 1a 00 19  00 00 00 00  00 00 00 00  40"
           "  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"),
       R"([
    IAPD: IAID=0x01000000 T1=0s T2=0s Options=[
      IA Prefix: {PreferredLifetime=0s, ValidLifetime=0s, Prefix=::/64, Options={[]}}
    ]
  ])"},
      {"an ADVERTISE's IA_PD",
       Hex("00 19 00 29  01 00 00 00  00 00 07 08  00 00 0b 40"
           "  00 1a 00 19  00 00 0e 10  00 00 1c 20  38"
           "  20 01 0d b8 12 00 00 00 00 00 00 00 00 00 00 00"),
       R"([
    IAPD: IAID=0x01000000 T1=30m0s T2=48m0s Options=[
      IA Prefix: {PreferredLifetime=1h0m0s, ValidLifetime=2h0m0s, Prefix=2001:db8:1200::/56, Options={[]}}
    ]
  ])"},
      {"empty IA_PD", Hex("00 19 00 0c  00 00 00 00  00 00 00 00  00 00 00 00"), R"([
    IAPD: IAID=0x00000000 T1=0s T2=0s Options=[]
  ])"},
      // A nested IA_PD lays out its own list two columns further in; an
      // option inside an IA Prefix stays on the IA Prefix's line.
      {"nested IA_PD",
       Hex("00 19 00 3d  01 00 00 00  00 00 00 00  00 00 00 00"
           "  00 19 00 2d  02 00 00 00  00 00 00 01  00 00 00 02"
           "  00 1a 00 1d  00 00 00 00  00 00 00 00  c8"
           "  20 01 0d b8 00 00 00 00 00 00 00 00 00 00 00 00"
           "  10 00 00 00"),
       R"([
    IAPD: IAID=0x01000000 T1=0s T2=0s Options=[
      IAPD: IAID=0x02000000 T1=1s T2=2s Options=[
        IA Prefix: {PreferredLifetime=0s, ValidLifetime=0s, Prefix=<nil>, Options={[unknown (4096)]}}
      ]
    ]
  ])"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The dispatch table decodes code 0x19 as an IA_PD and 0x1a inside it as an IA Prefix, as the
    // expected text shows.
    auto list = DecodeOptionList(c.options, kOptionDispatch);
    ASSERT_TRUE(list);
    // Indent 2 puts each top-level option line at column 4 and each closing bracket two columns
    // back, as the expected strings show.
    EXPECT_EQ(OptionListLongText(*list, 2), c.want);
  }
}

TEST(IaPdText, ShortForm) {
  // Length 0x31 = 49 is the 12-byte fixed part, a 29-byte IA Prefix option and an 8-byte unknown
  // option. That option's code 0x1000 = 4096 carries data 00 01 02 ff, which prints as [0 1 2
  // 255].
  auto list = DecodeOptionList(Hex("00 19 00 31  01 00 00 00  00 00 07 08  00 00 0b 40"
                                   "  00 1a 00 19  00 00 0e 10  00 00 1c 20  38"
                                   "  20 01 0d b8 12 00 00 00 00 00 00 00 00 00 00 00"
                                   "  10 00 00 04 00 01 02 ff"),
                               kOptionDispatch);
  ASSERT_TRUE(list);
  EXPECT_EQ(OptionListShortText(*list),
            "[IAPD: {IAID=0x01000000 T1=30m0s T2=48m0s Options={[IA Prefix: "
            "{PreferredLifetime=1h0m0s, ValidLifetime=2h0m0s, Prefix=2001:db8:1200::/56, "
            "Options={[]}} unknown (4096): [0 1 2 255]]}}]");
}

}  // namespace
}  // namespace dhcp6
