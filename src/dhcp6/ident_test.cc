/*
 * Checks the identifier option kinds (DUID options under codes 1 and 2, Interface ID 18, Remote ID
 * 37 and Client Link-Layer Address 79) by decoding hex payloads through DecodeOption and comparing
 * the text forms or the exact error message. Payloads are option bodies without the option header,
 * so each starts at the DUID type or the kind's first field. Two tests work on the Duid variant
 * directly, and the last two hand whole payloads to the ExpectRoundTrip and ExpectTruncationFails
 * helpers.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/testing.h"
#include "dhcp6/names.h"
#include "dhcp6/option.h"
#include "dhcp6/testing.h"

namespace dhcp6 {
namespace {

using base::Hex;
using namespace std::string_literals;


// Each row is a code, a payload and the expected short text; "00 02  00 00 00 09  61 62" is DUID
// type 2, enterprise number 9 and identifier bytes 61 62, printed as "ab". Hardware type 0x24
// prints "unknown", and DUID types 0, 7 and 65535 fall to the opaque shape.
TEST(IdentifierOptions, PrintedForms) {
  const struct {
    uint16_t code;
    const char* payload;
    // A std::string, so the row built with the s suffix keeps the bytes after its embedded NUL.
    std::string want;
  } cases[] = {
      {1, "00 01  00 01  00 00 01 00  00 11 22 33 44 55",
       "Client ID: DUID-LLT{HWType=Ethernet HWAddr=00:11:22:33:44:55 Time=256}"},
      {2, "00 03  00 01  00 11 22 33 44 55",
       "Server ID: DUID-LL{HWType=Ethernet HWAddr=00:11:22:33:44:55}"},
      {2, "00 02  00 00 00 09  61 62", "Server ID: DUID-EN{EnterpriseNumber=9 EnterpriseIdentifier=ab}"},
      {2, "00 04  00 11 22 33 44 55 66 77 88 99 aa bb cc dd ee ff",
       "Server ID: DUID-UUID{0x00112233445566778899aabbccddeeff}"},
      {1, "00 01  00 24  00 00 00 00", "Client ID: DUID-LLT{HWType=unknown HWAddr= Time=0}"},
      // The time is unsigned 32 bits.
      {1, "00 01  00 20  ff ff ff ff  01",
       "Client ID: DUID-LLT{HWType=Infiniband HWAddr=01 Time=4294967295}"},
      {1, "00 03  00 00", "Client ID: DUID-LL{HWType=unknown HWAddr=}"},
      {2, "00 07  01 02", "Server ID: DUID-Opaque{Type=7 Data=0x0102}"},
      {2, "00 00", "Server ID: DUID-Opaque{Type=0 Data=}"},
      {2, "ff ff  0a", "Server ID: DUID-Opaque{Type=65535 Data=0x0a}"},
      // Identifier bytes reach the text unchanged, NUL and control bytes too.
      {2, "00 02  ff ff ff ff  61 00 0a 62",
       "Server ID: DUID-EN{EnterpriseNumber=4294967295 EnterpriseIdentifier=a\0\nb}"s},
      {18, "41 42", "Interface ID: [65 66]"},
      {18, "", "Interface ID: []"},
      {37, "00 00 00 09", "Remote ID: {EnterpriseNumber=9 RemoteID=}"},
      {37, "00 00 00 09  0a", "Remote ID: {EnterpriseNumber=9 RemoteID=0x0a}"},
      {79, "00 01  00 11 22 33 44 55",
       "Client Link-Layer Address: Type=Ethernet LinkLayerAddress=00:11:22:33:44:55"},
      {79, "00 24", "Client Link-Layer Address: Type=unknown LinkLayerAddress="},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.payload);
    auto o = DecodeOption(c.code, Hex(c.payload));
    // The streamed message is evaluated only when the assertion fails, and ASSERT ends the whole
    // test at the first failing row.
    ASSERT_TRUE(o.has_value()) << o.error().message;
    EXPECT_EQ(ShortText(*o), c.want);
    // None of these kinds has a long form: a list prints the short one.
    EXPECT_FALSE(HasLongText(*o));
    // Indent 4 adds nothing because these kinds fall back to the short form.
    EXPECT_EQ(LongText(*o, 4), c.want);
  }
}

// Each kind at its shortest accepted payload and one byte less. In the second code-1 row the
// hardware type fills positions 0 and 1 and the time wants four bytes at position 2 where only
// three remain. The first two rows fail on the DUID type itself, whose message has no position.
TEST(IdentifierOptions, DecodingAtTheLimits) {
  const struct {
    uint16_t code;
    const char* payload;
    const char* error;  // nullptr: decodes
  } cases[] = {
      {1, "", "buffer too short: have 0 bytes, want 2 bytes"},
      {2, "00", "buffer too short: have 1 bytes, want 2 bytes"},
      // Positions count from the first byte after the DUID type.
      {1, "00 01", "buffer too short at position 0: have 0 bytes, want 2 bytes"},
      {1, "00 01  00 01  00 00 01", "buffer too short at position 2: have 3 bytes, want 4 bytes"},
      {1, "00 01  00 01  00 00 01 00", nullptr},
      {1, "00 03  00", "buffer too short at position 0: have 1 bytes, want 2 bytes"},
      {1, "00 03  00 01", nullptr},
      {2, "00 02  00 00 09", "buffer too short at position 0: have 3 bytes, want 4 bytes"},
      {2, "00 02  00 00 00 09", nullptr},
      {2, "00 04", "buffer is length 0, DUID-UUID must be exactly 16 bytes"},
      {2, "00 04  00 11 22 33 44 55 66 77 88 99 aa bb cc dd ee",
       "buffer is length 15, DUID-UUID must be exactly 16 bytes"},
      {2, "00 04  00 11 22 33 44 55 66 77 88 99 aa bb cc dd ee ff 00",
       "buffer is length 17, DUID-UUID must be exactly 16 bytes"},
      {2, "00 05", nullptr},
      {2, "00 00  01", nullptr},
      {37, "00 00 09", "buffer too short at position 0: have 3 bytes, want 4 bytes"},
      {79, "00", "buffer too short at position 0: have 1 bytes, want 2 bytes"},
      {79, "00 01", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.payload);
    auto o = DecodeOption(c.code, Hex(c.payload));
    if (c.error == nullptr) {
      EXPECT_TRUE(o.has_value()) << o.error().message;
    } else {
      // ASSERT_FALSE keeps error() from being read when a payload expected to fail decodes.
      ASSERT_FALSE(o.has_value());
      EXPECT_EQ(o.error().message, c.error);
    }
  }
}

// The LLT payload yields hardware type 1 and time 256 (00 00 01 00) with an empty address; type 9
// keeps its number and data byte in the opaque shape.
TEST(IdentifierOptions, DecodedDuidShapes) {
  auto llt = DecodeDuid(Hex("00 01  00 01  00 00 01 00"));
  ASSERT_TRUE(llt.has_value());
  EXPECT_EQ(*llt, Duid(DuidLlt{1, 256, {}}));

  // Type 4 is the UUID shape only with 16 bytes; other types keep their own
  // number in the opaque shape.
  auto opaque = DecodeDuid(Hex("00 09  01"));
  ASSERT_TRUE(opaque.has_value());
  EXPECT_EQ(*opaque, Duid(DuidOpaque{9, {1}}));
}

// The DUID-LLT the probe builds for its own Client Identifier.
TEST(IdentifierOptions, EncodesABuiltDuidLlt) {
  // The DUID type 1 goes first, then hardware type, then the time big-endian (0x2b3c4d5e as 2b 3c
  // 4d 5e), then the address bytes with no length before them.
  base::Writer w;
  EncodeDuid(DuidLlt{1, 0x2b3c4d5e, Hex("02 42 ac 11 00 02")}, w);
  EXPECT_EQ(w.Data(), Hex("00 01  00 01  2b 3c 4d 5e  02 42 ac 11 00 02"));
}

TEST(IdentifierOptions, RoundTrip) {
  for (const char* duid : {
           "00 01  00 01  00 00 01 00  00 11 22 33 44 55",
           "00 01  00 01  00 00 01 00",
           "00 02  00 00 00 09  61 00 62",
           "00 02  00 00 00 09",
           "00 03  00 06  00 11 22 33 44 55",
           "00 03  00 01",
           "00 04  00 11 22 33 44 55 66 77 88 99 aa bb cc dd ee ff",
           "00 00",
           "00 05  01 02 03",
       }) {
    SCOPED_TRACE(duid);
    ExpectRoundTrip<DuidOption>(Hex(duid));
  }
  for (const char* id : {"", "41 42 00"}) {
    SCOPED_TRACE(id);
    ExpectRoundTrip<InterfaceId>(Hex(id));
  }
  for (const char* remote : {"00 00 00 09", "00 00 00 09  0a 0b"}) {
    SCOPED_TRACE(remote);
    ExpectRoundTrip<RemoteId>(Hex(remote));
  }
  for (const char* lla : {"00 01", "00 01  00 11 22 33 44 55"}) {
    SCOPED_TRACE(lla);
    ExpectRoundTrip<ClientLinkLayerAddr>(Hex(lla));
  }
}

// Each count equals the shape's fixed fields, the shortest payload shown decoding: 2+2+4=8 for
// LLT, 2+4=6 for EN, 2+2=4 for LL, 4 for the Remote ID enterprise number, 2 for the link-layer
// type; DUID-UUID is all fixed, so it passes its full 18 bytes and no error text.
TEST(IdentifierOptions, TruncationSweep) {
  const char kShort[] = "buffer too short";
  ExpectTruncationFails<DuidOption>(Hex("00 01  00 01  00 00 01 00  00 11"), 8, kShort);
  ExpectTruncationFails<DuidOption>(Hex("00 02  00 00 00 09  61"), 6, kShort);
  ExpectTruncationFails<DuidOption>(Hex("00 03  00 01  00 11"), 4, kShort);
  ExpectTruncationFails<DuidOption>(
      Hex("00 04  00 11 22 33 44 55 66 77 88 99 aa bb cc dd ee ff"), 18);
  ExpectTruncationFails<RemoteId>(Hex("00 00 00 09  0a"), 4, kShort);
  ExpectTruncationFails<ClientLinkLayerAddr>(Hex("00 01  00 11"), 2, kShort);
}

}  // namespace
}  // namespace dhcp6
