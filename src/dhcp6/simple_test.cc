/*
 * Checks the simple option kinds from end to end: each case names an option code and a hex
 * payload, decodes it through DecodeOption or Decode<K>, and compares the printed forms, the exact
 * error messages, the decoded fields, or the bytes that Encode writes back. Case tables run in
 * loops, with SCOPED_TRACE naming the failing payload. The later tests cover the encoder's own
 * rules: spans rounded and wrapped into fixed-width fields, and items too long for a 16-bit length
 * left out. Round trips and truncation runs use the helpers from dhcp6/testing.h.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <initializer_list>
#include <string>

#include "base/testing.h"
#include "dhcp6/names.h"
#include "dhcp6/option.h"
#include "dhcp6/testing.h"

namespace dhcp6 {
namespace {

using base::Hex;
using namespace std::string_literals;

// The message the Reader's Finish gives when a decoder stops with bytes still unread; many limit
// cases below expect it.
constexpr const char kUnread[] = "buffer contains unread bytes";


// For code 8, "00 96" is 150 hundredths, so 1.5s, and "ff ff" is 65535 × 10ms = 655.35s, which
// prints as 10m55.35s. For code 32, "ff ff ff ff" is 4294967295 seconds, which prints as
// 1193046h28m15s. For code 6, the repeated 0x17 is dropped, so two payloads print the same.
TEST(SimpleOptions, PrintedForms) {
  const struct {
    uint16_t code;
    const char* payload;
    // A std::string rather than const char*, so that the "s"-literal expectations keep their
    // embedded NUL bytes instead of ending at them.
    std::string want;
  } cases[] = {
      {6, "00 17 00 18", "Requested Options: DNS, Domain Search List"},
      {6, "00 17 00 18 00 17", "Requested Options: DNS, Domain Search List"},
      {6, "00 0a 00 07", "Requested Options: unknown (10), Preference"},
      {6, "", "Requested Options: "},
      {8, "00 00", "Elapsed Time: 0s"},
      {8, "00 96", "Elapsed Time: 1.5s"},
      {8, "00 01", "Elapsed Time: 10ms"},
      {8, "ff ff", "Elapsed Time: 10m55.35s"},
      {32, "00 01 51 80", "Information Refresh Time: 24h0m0s"},
      {32, "ff ff ff ff", "Information Refresh Time: 1193046h28m15s"},
      {13, "00 06  6e 6f", "Status Code: {Code=NoPrefixAvail (6); Message=no}"},
      {13, "00 00", "Status Code: {Code=Success (0); Message=}"},
      {13, "00 63", "Status Code: {Code=Unknown (99); Message=}"},
      // Wire texts are written byte for byte, NUL bytes included.
      {13, "00 01  61 00 62", "Status Code: {Code=UnspecFail (1); Message=a\0b}"s},
      {15, "00 03 61 62 63  00 00", "User Class: [abc, ]"},
      {16, "00 00 00 09  00 01 61  00 01 62", "Vendor Class: {EnterpriseNumber=9 Data=[a, b]}"},
      {16, "ff ff ff ff  00 02 00 61", "Vendor Class: {EnterpriseNumber=4294967295 Data=[\0a]}"s},
      {17, "00 00 00 09  00 01 00 01 41",
       "Vendor Options: {EnterpriseNumber=9 VendorOptions=[Client ID: [65]]}"},
      {17, "00 00 00 09", "Vendor Options: {EnterpriseNumber=9 VendorOptions=[]}"},
      // Suboptions are generic whatever their code.
      {17, "00 00 00 09  00 07 00 00  00 c8 00 02 01 02",
       "Vendor Options: {EnterpriseNumber=9 VendorOptions=[Preference unknown (200): [1 2]]}"},
      {23,
       "20 01 0d b8 00 00 00 00 00 00 00 00 00 00 00 01"
       "20 01 0d b8 00 00 00 00 00 00 00 00 00 00 00 02",
       "DNS: [2001:db8::1 2001:db8::2]"},
      {23, "", "DNS: []"},
      {23, "00 00 00 00 00 00 00 00 00 00 ff ff c0 00 02 01", "DNS: [192.0.2.1]"},
      {88, "20 01 0d b8 00 00 00 00 00 00 00 00 00 00 00 01",
       "DHCPv4-over-DHCPv6 Server: [2001:db8::1]"},
      {59, "61 62 63", "Boot File URL: abc"},
      {59, "", "Boot File URL: "},
      {60, "00 01 61  00 01 62", "Boot File Parameters: [a b]"},
      {60, "", "Boot File Parameters: []"},
      {61, "00 07 00 09", "Client Architecture: EFI x86-64, EFI BC"},
      {61, "00 64 00 07 00 07", "Client Architecture: unknown, EFI x86-64, EFI x86-64"},
      {62, "01 02 01", "Network Interface ID: First gen. PXE boot ROMs (Revision 2.1)"},
      {62, "09 02 01", "Network Interface ID: NetworkInterfaceType(9, unknown) (Revision 2.1)"},
      {135, "02 23", "Relay Source Port: 547"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.payload);
    // DecodeOption chooses the kind from the code, so these cases also test the dispatch from each
    // code to its kind.
    auto o = DecodeOption(c.code, Hex(c.payload));
    ASSERT_TRUE(o.has_value()) << o.error().message;
    EXPECT_EQ(ShortText(*o), c.want);
    // Only Vendor-specific Information has a long form of its own.
    EXPECT_EQ(HasLongText(*o), c.code == 17);
    // For codes with no long form of their own, the long form at any indent is the short form
    // unchanged.
    if (c.code != 17) {
      EXPECT_EQ(LongText(*o, 4), c.want);
    }
  }
}

// The suboption list of Vendor-specific Information stands at the option's
// own indent, not two more.
TEST(SimpleOptions, VendorOptionsLongForm) {
  // Enterprise number 9, then suboption 1 with the one byte 0x41, then suboption 7 with no data.
  // The entries come out at indent 6 and the closing bracket at indent 4.
  auto vendor = DecodeOption(17, Hex("00 00 00 09  00 01 00 01 41  00 07 00 00"));
  ASSERT_TRUE(vendor.has_value()) << vendor.error().message;
  EXPECT_EQ(LongText(*vendor, 4), R"(Vendor Options: EnterpriseNumber=9 VendorOptions=[
      Client ID: [65]
      Preference
    ])");

  auto elapsed = DecodeOption(8, Hex("00 00"));
  ASSERT_TRUE(elapsed.has_value());
  // In a list at indent 2, entries sit at 4, so the vendor option's suboptions sit at 6 and its
  // bracket at 4, in line with the sibling Elapsed Time entry.
  EXPECT_EQ(OptionListLongText({*vendor, *elapsed}, 2), R"([
    Vendor Options: EnterpriseNumber=9 VendorOptions=[
      Client ID: [65]
      Preference
    ]
    Elapsed Time: 0s
  ])");

  // An empty suboption list prints as "[]" on the same line, with no newline.
  auto empty = DecodeOption(17, Hex("00 00 00 09"));
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(LongText(*empty, 4), "Vendor Options: EnterpriseNumber=9 VendorOptions=[]");
}

// Status code 22 is the last named one here: 23 and 65535 both print "Unknown". Interface types 0
// and 5 have names, while 6 and 255 use the "NetworkInterfaceType(n, unknown)" fallback.
TEST(SimpleOptions, NameTables) {
  EXPECT_EQ(StatusCodeName(22), "ExcessiveTimeSkew");
  EXPECT_EQ(StatusCodeName(23), "Unknown");
  EXPECT_EQ(StatusCodeName(65535), "Unknown");
  EXPECT_EQ(NetworkInterfaceTypeName(0), "LANDesk service agent boot ROMs. No PXE");
  EXPECT_EQ(NetworkInterfaceTypeName(5), "UNDI 32/64 bit. UEFI runtime 2nd gen");
  EXPECT_EQ(NetworkInterfaceTypeName(6), "NetworkInterfaceType(6, unknown)");
  EXPECT_EQ(NetworkInterfaceTypeName(255), "NetworkInterfaceType(255, unknown)");
}

TEST(SimpleOptions, DecodingAtTheLimits) {
  const char kNoVendorClassData[] = "buffer too short: vendor class data should not be empty";
  const char kAddr[] = "20 01 0d b8 00 00 00 00 00 00 00 00 00 00 00 01";
  const std::string addr17 = kAddr + " 00"s;
  // Each byte takes three characters ("xx "), so the first 44 characters hold 15 bytes with no
  // trailing space. addr17 adds one byte, and addr32 holds two whole addresses.
  const std::string addr15 = std::string(kAddr).substr(0, 44);
  const std::string addr32 = kAddr + " "s + kAddr;
  const struct {
    uint16_t code;
    std::string payload;
    // A null error means the payload must decode. In the cases below, each error position is an
    // offset into the data being read at that moment. For code 16, "00 00 00 09 00 02 61" fails at
    // 6: 4 bytes of enterprise number and 2 of length come first, then 1 byte is left where 2 are
    // wanted. For code 16, "00 00 00 09 00" gives the no-data message, not unread bytes, because
    // the empty-items check runs before Finish. For code 17, the error at position 4 counts from
    // the start of the suboption list.
    const char* error;  // nullptr: decodes
  } cases[] = {
      {6, "00 17 00", kUnread},
      {8, "00", "buffer too short at position 0: have 1 bytes, want 2 bytes"},
      {8, "00 00 00", kUnread},
      {32, "00 01 51", "buffer too short at position 0: have 3 bytes, want 4 bytes"},
      {32, "00 01 51 80 00", kUnread},
      {135, "02", "buffer too short at position 0: have 1 bytes, want 2 bytes"},
      {135, "02 23 00", kUnread},
      {62, "01 02", "buffer too short at position 2: have 0 bytes, want 1 bytes"},
      {62, "01 02 01 00", kUnread},
      {13, "00", "buffer too short at position 0: have 1 bytes, want 2 bytes"},
      {13, "00 00", nullptr},
      {15, "", "buffer too short: user class option must not be empty"},
      {15, "00 05 61", "buffer too short at position 2: have 1 bytes, want 5 bytes"},
      {15, "00 01 61 00", kUnread},
      {15, "00", kUnread},
      {16, "", kNoVendorClassData},
      {16, "00 00 00", kNoVendorClassData},
      {16, "00 00 00 09", kNoVendorClassData},
      {16, "00 00 00 09  00", kNoVendorClassData},
      {16, "00 00 00 09  00 00", nullptr},
      {16, "00 00 00 09  00 02 61", "buffer too short at position 6: have 1 bytes, want 2 bytes"},
      {16, "00 00 00 09  00 01 61  00", kUnread},
      // With the enterprise number short, the suboption list is read over all
      // of the payload, and its reason comes first.
      {17, "00 00 09", kUnread},
      {17, "", "buffer too short at position 0: have 0 bytes, want 4 bytes"},
      {17, "00 00 00 09  00", kUnread},
      {17, "00 00 00 09  00 01 00", kUnread},
      {17, "00 00 00 09  00 01 00 02 41",
       "buffer too short at position 4: have 1 bytes, want 2 bytes"},
      {23, addr17, kUnread},
      {23, addr15, kUnread},
      {23, addr32, nullptr},
      {88, addr17, kUnread},
      {88, addr32, nullptr},
      {60, "00", kUnread},
      {60, "00 02 61", "buffer too short at position 2: have 1 bytes, want 2 bytes"},
      {60, "00 01 61  00", kUnread},
      {61, "", "must have at least one archtype if option is present"},
      {61, "00 07 00", kUnread},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + ": " + c.payload);
    auto o = DecodeOption(c.code, Hex(c.payload));
    if (c.error == nullptr) {
      // On success, o.error() is evaluated only if the check fails.
      EXPECT_TRUE(o.has_value()) << o.error().message;
    } else {
      ASSERT_FALSE(o.has_value());
      EXPECT_EQ(o.error().message, c.error);
    }
  }
}

TEST(SimpleOptions, DecodedContent) {
  // A zero-length item still counts as one item: it is an empty Bytes, not an empty list.
  auto vendor_class = Decode<VendorClass>(Hex("00 00 00 09  00 00"));
  ASSERT_TRUE(vendor_class.has_value());
  EXPECT_EQ(*vendor_class, (VendorClass{9, {base::Bytes{}}}));

  auto dns = Decode<AddressList>(Hex("20 01 0d b8 00 00 00 00 00 00 00 00 00 00 00 01"
                                     "20 01 0d b8 00 00 00 00 00 00 00 00 00 00 00 02"));
  ASSERT_TRUE(dns.has_value());
  ASSERT_EQ(dns->addrs.size(), 2u);
  // Each address is stored as its 16 raw bytes.
  EXPECT_EQ(dns->addrs[1].size, 16);

  auto arch = Decode<ClientArchType>(Hex("00 07 00 07"));
  ASSERT_TRUE(arch.has_value());
  // Architecture types keep repeated values, unlike the Option Request's codes.
  EXPECT_EQ(arch->types, (std::vector<uint16_t>{7, 7}));

  auto vendor = Decode<VendorOpts>(Hex("00 00 00 09  00 01 00 01 41"));
  ASSERT_TRUE(vendor.has_value());
  ASSERT_EQ(vendor->suboptions.size(), 1u);
  // Vendor suboptions go through kVendorSuboptionDispatch, and code 1 stays a GenericOption
  // holding the raw byte.
  EXPECT_EQ(vendor->suboptions[0], (Option{1, GenericOption{{0x41}}}));
}

// Each payload decodes as K and encodes back to itself.
template <class K>
void roundTrips(std::initializer_list<std::string> payloads) {
  for (const std::string& hex : payloads) {
    SCOPED_TRACE(hex);
    ExpectRoundTrip<K>(Hex(hex));
  }
}

TEST(SimpleOptions, RoundTrip) {
  const std::string addr = "20 01 0d b8 00 00 00 00 00 00 00 00 00 00 00 01";
  roundTrips<OptionRequest>({"", "00 17 00 18"});
  roundTrips<ElapsedTime>({"00 00", "00 96", "ff ff"});
  roundTrips<StatusCode>({"00 06 6e 6f", "00 00", "00 01 61 00 62"});
  roundTrips<UserClass>({"00 03 61 62 63  00 00", "00 00"});
  roundTrips<VendorClass>({"00 00 00 09  00 01 61  00 01 62", "00 00 00 09  00 00"});
  roundTrips<VendorOpts>({"00 00 00 09", "00 00 00 09  00 01 00 01 41  00 07 00 00"});
  roundTrips<AddressList>({"", addr, "00 00 00 00 00 00 00 00 00 00 ff ff c0 00 02 01 " + addr});
  roundTrips<InfoRefreshTime>({"00 00 00 00", "00 01 51 80", "ff ff ff ff"});
  roundTrips<BootFileUrl>({"", "61 00 62"});
  // The middle "00 00" is an empty parameter. It must survive the round trip rather than vanish.
  roundTrips<BootFileParams>({"", "00 01 61  00 00  00 01 62"});
  roundTrips<ClientArchType>({"00 07", "00 64 00 07 00 07"});
  roundTrips<NetworkInterfaceId>({"01 02 01"});
  roundTrips<RelaySourcePort>({"02 23"});

  // Repeated codes were dropped on decoding, so they do not come back.
  auto request = Decode<OptionRequest>(Hex("00 17 00 18 00 17"));
  ASSERT_TRUE(request.has_value());
  base::Writer w;
  Encode(*request, w);
  // Decoding kept only the first 0x17, so the encoding is 4 bytes where the input had 6.
  EXPECT_EQ(w.Data(), Hex("00 17 00 18"));
}

// Spans are written to the nearest unit, halves away from zero, and wrap
// like the fixed-width wire fields they go into.
TEST(SimpleOptions, EncodingRoundsSpans) {
  using std::chrono::milliseconds;
  using std::chrono::nanoseconds;
  using std::chrono::seconds;
  // Worked through roundedCount with a 10ms unit. 5ms leaves a remainder of 5, and 2×5 ≥ 10, so it
  // counts as 1. 4999999ns leaves 9999998 < 10000000 when doubled, so it counts as 0. -5ms counts
  // as -1, which wraps to ff ff. 655360ms is 65536 hundredths, which wraps to 0. 655375ms is
  // 65537.5, which rounds to 65538 and wraps to 2.
  const struct {
    Duration elapsed;
    const char* want;
  } elapsed_cases[] = {
      {milliseconds(0), "00 00"},
      {milliseconds(4), "00 00"},
      {nanoseconds(4999999), "00 00"},
      {milliseconds(5), "00 01"},
      {milliseconds(15), "00 02"},
      {milliseconds(1500), "00 96"},
      {milliseconds(-5), "ff ff"},
      {nanoseconds(-4999999), "00 00"},
      {milliseconds(655350), "ff ff"},
      {milliseconds(655360), "00 00"},
      {milliseconds(655375), "00 02"},
  };
  for (const auto& c : elapsed_cases) {
    SCOPED_TRACE(c.elapsed.count());
    base::Writer w;
    Encode(ElapsedTime{c.elapsed}, w);
    EXPECT_EQ(w.Data(), Hex(c.want));
  }
  // With a one-second unit, -500ms rounds to -1 and so writes ff ff ff ff, while -499ms rounds to
  // 0. 4294967296s is 2^32, which wraps to 0.
  const struct {
    Duration refresh;
    const char* want;
  } refresh_cases[] = {
      {seconds(86400), "00 01 51 80"},
      {milliseconds(1499), "00 00 00 01"},
      {milliseconds(1500), "00 00 00 02"},
      {milliseconds(-500), "ff ff ff ff"},
      {milliseconds(-499), "00 00 00 00"},
      {seconds(4294967295), "ff ff ff ff"},
      {seconds(4294967296), "00 00 00 00"},
      {seconds(4294967297), "00 00 00 01"},
  };
  for (const auto& c : refresh_cases) {
    SCOPED_TRACE(c.refresh.count());
    base::Writer w;
    Encode(InfoRefreshTime{c.refresh}, w);
    EXPECT_EQ(w.Data(), Hex(c.want));
  }
}

// A text or item of 65536 bytes or more cannot carry its 16-bit length: it
// is left out, and the rest stays readable.
TEST(SimpleOptions, EncodingLeavesOutOverlongTexts) {
  // max is the longest item a 16-bit length can carry; over is one byte too long.
  const std::string max(65535, 'a'), over(65536, 'b');

  base::Writer params;
  Encode(BootFileParams{{"x", over, max}}, params);
  // Only "x" and max are on the wire, so decoding finds two parameters and no unread bytes.
  auto back = Decode<BootFileParams>(params.Data());
  ASSERT_TRUE(back.has_value()) << back.error().message;
  EXPECT_EQ(back->params, (std::vector<std::string>{"x", max}));

  base::Writer user;
  Encode(UserClass{{base::Bytes(over.begin(), over.end()), base::Bytes{'y'}}}, user);
  // The overlong item leaves no length field behind, so only the 'y' item is written: length 1,
  // then 0x79.
  EXPECT_EQ(user.Data(), Hex("00 01 79"));
}

// VendorOpts is given no expected text. As the limit cases show, a cut payload such as "00 00 09"
// fails with the unread-bytes message from its suboption list, not a buffer-too-short one.
TEST(SimpleOptions, TruncationSweep) {
  const char kShort[] = "buffer too short";
  ExpectTruncationFails<ElapsedTime>(Hex("00 96"), 2, kShort);
  ExpectTruncationFails<StatusCode>(Hex("00 06 6e 6f"), 2, kShort);
  ExpectTruncationFails<VendorClass>(Hex("00 00 00 09  00 01 61"), 7, kShort);
  ExpectTruncationFails<VendorOpts>(Hex("00 00 00 09  00 01 00 01 41"), 4);
  ExpectTruncationFails<InfoRefreshTime>(Hex("00 01 51 80"), 4, kShort);
  ExpectTruncationFails<NetworkInterfaceId>(Hex("01 02 01"), 3, kShort);
  ExpectTruncationFails<RelaySourcePort>(Hex("02 23"), 2, kShort);
}

}  // namespace
}  // namespace dhcp6
