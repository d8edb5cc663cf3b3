#include <gtest/gtest.h>

#include <string>

#include "base/testing.h"
#include "dhcp4/testing.h"
#include "dhcp6/message.h"
#include "dhcp6/option.h"
#include "dhcp6/testing.h"

namespace dhcp6 {
namespace {

using base::Bytes;
using base::Hex;

// The ACK with 53 (ACK), 1, 3, 51 and a Relay Agent Information option.
const char kAckOptions[] =
    "35 01 05  01 04 ff ff ff 00  03 04 c0 00 02 01  33 04 00 00 0e 10"
    "52 06 01 04 65 74 68 30  ff";

// An ADVERTISE with transaction ID 000001 holding `options` (hex).
Bytes advertise(const Bytes& options) {
  Bytes b = Hex("02 00 00 01");
  b.insert(b.end(), options.begin(), options.end());
  return b;
}

Bytes option87(const Bytes& dhcp4) {
  base::Writer w;
  w.PutOption(87, [&](base::Writer& b) { b.Append(dhcp4); });
  return std::move(w).Take();
}

TEST(Dhcp4MessageOption, LongFormInsideAMessage) {
  Bytes options = Hex("00 07 00 01 ff");
  Bytes encapsulated = option87(dhcp4::AckBytes(kAckOptions));
  options.insert(options.end(), encapsulated.begin(), encapsulated.end());
  auto m = DecodeClientServerMessage(advertise(options));
  ASSERT_TRUE(m.has_value()) << m.error().message;
  // The host name and boot file lines end in a space; the Relay Agent
  // Information option is followed by an empty line.
  EXPECT_EQ(LongText(*m, 0), R"(Message{
  MessageType=ADVERTISE
  TransactionID=0x000001
  Options: [
    Preference: [255]
    Encapsulated DHCPv4 Message: {DHCPv4 Message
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
        Relay Agent Information: 
            Agent Circuit ID Sub-option: eth0 ([101 116 104 48])

    }
  ]
})");
}

TEST(Dhcp4MessageOption, ShortForm) {
  auto list = DecodeOptionList(option87(dhcp4::AckBytes(kAckOptions)), kOptionDispatch);
  ASSERT_TRUE(list.has_value()) << list.error().message;
  ASSERT_EQ(list->size(), 1u);
  EXPECT_TRUE(HasLongText(list->front()));
  EXPECT_EQ(ShortText(list->front()),
            "Encapsulated DHCPv4 Message: DHCPv4(xid=0x01020304 hwaddr=00:11:22:33:44:55 "
            "msg_type=ACK, your_ip=192.0.2.10, server_ip=192.0.2.1)");
  EXPECT_EQ(OptionListShortText(*list), "[" + ShortText(list->front()) + "]");
}

TEST(Dhcp4MessageOption, FailingDhcp4MessageFailsTheDhcp6Message) {
  Bytes short_message = dhcp4::AckBytes("");
  short_message.pop_back();
  const struct {
    const char* what;
    Bytes data;
  } cases[] = {
      {"empty", {}},
      {"239 bytes", short_message},
      {"no End option", dhcp4::AckBytes("35 01 05")},
      {"stray byte after End", dhcp4::AckBytes("ff 01")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(Decode<Dhcp4MessageOption>(c.data).has_value());
    EXPECT_FALSE(DecodeClientServerMessage(advertise(option87(c.data))).has_value());
  }
}

TEST(Dhcp4MessageOption, RoundTrips) {
  // Options in ascending order with End last, as the encoder writes them.
  ExpectRoundTrip<Dhcp4MessageOption>(
      dhcp4::AckBytes("01 04 ff ff ff 00  35 01 05  52 06 01 04 65 74 68 30  ff"));
  // Data over 255 bytes travel as consecutive occurrences of the code.
  std::string long_option = "2b ff";
  for (int i = 0; i < 255; ++i) long_option += " 01";
  long_option += " 2b 2d";
  for (int i = 0; i < 45; ++i) long_option += " 02";
  auto v = ExpectRoundTrip<Dhcp4MessageOption>(dhcp4::AckBytes(long_option + " ff"));
  EXPECT_EQ(v.message.options.at(43).size(), 300u);
}

TEST(Dhcp4MessageOption, ReencodedInsideAnIaPd) {
  // The report encodes the IA_PD again and decodes it afresh. A DHCPv4
  // message whose options stand out of order, split and padded comes back
  // in another layout that decodes to the same message.
  std::string host = "0c 02 68 68  00  35 01 02  0c 01 68  ff 00";
  Bytes iapd = Hex("01 00 00 00  00 00 07 08  00 00 0b 40");
  Bytes inner = option87(dhcp4::AckBytes(host));
  iapd.insert(iapd.end(), inner.begin(), inner.end());
  auto first = Decode<IaPd>(iapd);
  ASSERT_TRUE(first.has_value()) << first.error().message;
  base::Writer w;
  Encode(*first, w);
  EXPECT_NE(w.Data(), iapd);
  auto again = Decode<IaPd>(w.Data());
  ASSERT_TRUE(again.has_value()) << again.error().message;
  EXPECT_EQ(*again, *first);
  const auto& m = std::get<Dhcp4MessageOption>(again->options.at(0).body).message;
  EXPECT_EQ(m.options.at(12), Hex("68 68 68"));
}

}  // namespace
}  // namespace dhcp6
