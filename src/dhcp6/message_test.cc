/*
 * Tests message framing and the message text forms. Messages are decoded from hex; long forms are
 * compared exactly against raw-string literals at several indents, short forms and decoded fields
 * are checked, and re-encoding is compared byte for byte. One table-driven test pins the failure
 * reason of each of the three decoders, and a sweep over all 256 type bytes checks which decoder
 * accepts a four-byte message.
 */
#include "dhcp6/message.h"

#include <gtest/gtest.h>

#include <string>

#include "base/testing.h"

namespace dhcp6 {
namespace {

using base::Hex;

// EXPECT rather than ASSERT, so a failed decode is recorded and the caller still gets a default
// message to keep testing.
ClientServerMessage decodeOk(const base::Bytes& data) {
  auto m = DecodeClientServerMessage(data);
  EXPECT_TRUE(m) << m.error().message;
  return m ? *m : ClientServerMessage{};
}

// Type 2 with transaction ID 0x123456 and no option bytes gives an empty "[]" list.
TEST(ClientServerMessageText, WithoutOptions) {
  EXPECT_EQ(LongText(decodeOk(Hex("02 123456")), 0), R"(Message{
  MessageType=ADVERTISE
  TransactionID=0x123456
  Options: []
})");
}

// Unnamed types print the fallback; the transaction ID keeps leading zeros.
TEST(ClientServerMessageText, TypeFallbackAndTransactionId) {
  struct Case {
    const char* data;
    const char* type_line;
    const char* xid_line;
  } cases[] = {
      {"00 000001", "  MessageType=unknown (0)\n", "  TransactionID=0x000001\n"},
      {"12 abcdef", "  MessageType=unknown (18)\n", "  TransactionID=0xabcdef\n"},
      {"ff 000000", "  MessageType=unknown (255)\n", "  TransactionID=0x000000\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    std::string text = LongText(decodeOk(Hex(c.data)), 0);
    // Substring search keeps each row independent of the rest of the layout.
    EXPECT_NE(text.find(c.type_line), std::string::npos) << text;
    EXPECT_NE(text.find(c.xid_line), std::string::npos) << text;
  }
}

// At indent n a client/server message puts n spaces before every line but
// its first, the closing brace included.
TEST(ClientServerMessageText, IndentedFormLeavesTheFirstLineToTheCaller) {
  auto m = decodeOk(Hex("07 000102  000e 0000"));
  EXPECT_EQ(LongText(m, 3), R"(Message{
     MessageType=REPLY
     TransactionID=0x000102
     Options: [
       Rapid Commit
     ]
   })");
}

// A relay message puts the indent before its first line and none before its
// closing brace.
TEST(RelayMessageText, IndentedForm) {
  // Type 0x0d, hop count 2, then link and peer addresses and option 7 with one byte 05. At indent
  // 2 the header line gets 2 spaces, the fields 4, the option 6, and the final brace none.
  auto m = DecodeRelayMessage(
      Hex("0d 02  20010db8000000000000000000000001  fe800000000000000000000000000001"
          "0007 0001 05"));
  ASSERT_TRUE(m) << m.error().message;
  EXPECT_EQ(LongText(*m, 2), R"(  RelayMessage{
    MessageType=RELAY-REPL
    HopCount=2
    LinkAddr=2001:db8::1
    PeerAddr=fe80::1
    Options: [
      Preference: [5]
    ]
})");
}

TEST(MessageText, ShortForms) {
  // The count is 3 whatever the options hold, including option 7 with an empty payload; the
  // all-zero link address prints as "::".
  EXPECT_EQ(ShortText(decodeOk(Hex("02 00ab01  000e 0000  0007 0001 ff  0007 0000"))),
            "Message(MessageType=ADVERTISE, TransactionID=0x00ab01, 3 options)");
  auto relay = DecodeRelayMessage(
      Hex("0c 00  00000000000000000000000000000000  fe800000000000000000000000000001"));
  ASSERT_TRUE(relay) << relay.error().message;
  EXPECT_EQ(ShortText(*relay),
            "RelayMessage(MessageType=RELAY-FORW, HopCount=0, LinkAddr=::, PeerAddr=fe80::1, "
            "0 options)");
}

TEST(ClientServerMessageDecode, FieldsAndOptionsInWireOrder) {
  // Options keep wire order, repeated code 7 included, and the empty option 14 becomes an empty
  // GenericOption.
  auto m = decodeOk(Hex("02 010203  0007 0001 01  000e 0000  0007 0001 02"));
  EXPECT_EQ(m.type, kAdvertise);
  EXPECT_EQ(m.xid, (TransactionId{1, 2, 3}));
  ASSERT_EQ(m.options.size(), 3u);
  EXPECT_EQ(m.options[0], (Option{7, GenericOption{{1}}}));
  EXPECT_EQ(m.options[1], (Option{14, GenericOption{}}));
  EXPECT_EQ(m.options[2], (Option{7, GenericOption{{2}}}));
  // Re-encoding reproduces the input bytes exactly.
  EXPECT_EQ(EncodeToBytes(m), Hex("02 010203  0007 0001 01  000e 0000  0007 0001 02"));
}

TEST(RelayMessageDecode, FieldsAndEncoding) {
  const base::Bytes data =
      Hex("0c 07  20010db8000000000000000000000001  fe800000000000000000000000000002"
          "0012 0002 6162");
  // The generic decoder sees 0x0c and returns the relay alternative; the trailing option is code
  // 18 with payload "ab".
  auto m = DecodeMessage(data);
  ASSERT_TRUE(m) << m.error().message;
  const auto* relay = std::get_if<RelayMessage>(&*m);
  ASSERT_NE(relay, nullptr);
  EXPECT_EQ(relay->type, kRelayForw);
  EXPECT_EQ(relay->hop_count, 7);
  EXPECT_EQ(relay->link_addr.size, 16);
  EXPECT_EQ(relay->options.size(), 1u);
  base::Writer w;
  EncodeMessage(*m, w);
  EXPECT_EQ(w.Data(), data);
}

// Each decoder's failures and the reasons they carry. Positions in buffer
// failures count from the start of the sequence being read: the message for
// header fields, the option list for options.
TEST(MessageDecode, FailureReasons) {
  // Trace for "02 000001  0007 0005 ff": the option header spans list positions 0 to 3, so the
  // 5-byte payload is wanted at position 4 where one byte remains. The trailing "0001" after a
  // full 34-byte relay header is reported as unread bytes.
  enum Decoder { kClientServer, kRelay, kEither };
  struct Case {
    Decoder decoder;
    const char* data;
    const char* reason;
  } cases[] = {
      {kClientServer, "",
       "failed to parse DHCPv6 header: buffer too short at position 0: have 0 bytes, want 1 bytes"},
      {kClientServer, "01 0000",
       "failed to parse DHCPv6 header: buffer too short at position 1: have 2 bytes, want 3 bytes"},
      {kClientServer, "02",
       "failed to parse DHCPv6 header: buffer too short at position 1: "
       "have 0 bytes, want 3 bytes"},
      {kClientServer, "0c 000000", "wrong message type"},
      {kClientServer, "0d 000000  0007 0000", "wrong message type"},
      {kClientServer, "02 000001  0007 0005 ff",
       "buffer too short at position 4: have 1 bytes, want 5 bytes"},
      {kClientServer, "02 000001  000e 0000  aa", "buffer contains unread bytes"},
      {kClientServer, "02 000001  000e 0000  aa bb cc", "buffer contains unread bytes"},
      {kRelay, "01 000000", "wrong message type"},
      {kRelay, "",
       "Error parsing RelayMessage header: buffer too short at position 0: "
       "have 0 bytes, want 1 bytes"},
      {kRelay, "0c",
       "Error parsing RelayMessage header: buffer too short at position 1: have 0 bytes, "
       "want 1 bytes"},
      {kRelay, "0c 00  00000000000000000000",
       "Error parsing RelayMessage header: buffer too short at position 2: have 10 bytes, "
       "want 16 bytes"},
      {kRelay, "0c 00  00000000000000000000000000000000  000000000000000000000000000000",
       "Error parsing RelayMessage header: buffer too short at position 18: have 15 bytes, "
       "want 16 bytes"},
      {kRelay, "0d 00  00000000000000000000000000000000  00000000000000000000000000000000  0001",
       "buffer contains unread bytes"},
      {kEither, "", "buffer too short at position 0: have 0 bytes, want 1 bytes"},
      {kEither, "0d 00",
       "Error parsing RelayMessage header: buffer too short at position 2: "
       "have 0 bytes, want 16 bytes"},
      {kEither, "07 00",
       "failed to parse DHCPv6 header: buffer too short at position 1: "
       "have 1 bytes, want 3 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    base::Bytes data = Hex(c.data);
    // Stays empty when decoding succeeds, so a row expecting failure then fails the comparison.
    std::string reason;
    switch (c.decoder) {
      case kClientServer:
        if (auto m = DecodeClientServerMessage(data); !m) reason = m.error().message;
        break;
      case kRelay:
        if (auto m = DecodeRelayMessage(data); !m) reason = m.error().message;
        break;
      case kEither:
        if (auto m = DecodeMessage(data); !m) reason = m.error().message;
        break;
    }
    EXPECT_EQ(reason, c.reason);
  }
}

// Every type but the two relay types is a client/server message, and four
// bytes are a whole message.
TEST(MessageDecode, EveryNonRelayTypeIsAClientServerMessage) {
  // Each four-byte buffer is type, then transaction ID 00 00 01.
  for (int type = 0; type <= 255; ++type) {
    SCOPED_TRACE(type);
    base::Bytes data = {static_cast<uint8_t>(type), 0, 0, 1};
    auto m = DecodeClientServerMessage(data);
    auto either = DecodeMessage(data);
    // The client/server decoder refuses these types, and DecodeMessage sends them to the relay
    // decoder, which wants 34 bytes.
    if (type == kRelayForw || type == kRelayRepl) {
      EXPECT_FALSE(m);
      EXPECT_FALSE(either);  // too short for a relay message
      continue;
    }
    ASSERT_TRUE(m);
    EXPECT_EQ(m->type, type);
    EXPECT_TRUE(m->options.empty());
    ASSERT_TRUE(either);
    EXPECT_TRUE(std::holds_alternative<ClientServerMessage>(*either));
  }
}

}  // namespace
}  // namespace dhcp6
