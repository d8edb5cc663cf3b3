/*
 * Tests SOLICIT building and its exchange. FixedSources fixes the transaction ID and DUID time so
 * that wire images can be compared byte for byte, and hint and iaPdFor turn prefix texts into the
 * IA_PD modifier. The wire tests check the encoding of NewSolicit's output, and the failure test
 * checks the order of its checks. The SolicitTest cases run Solicit through an ExchangeClient on a
 * FakeNet, whose OnSend hook answers each datagram sent.
 */
#include "client/solicit.h"

#include <gtest/gtest.h>

#include "base/testing.h"
#include "client/exchange_testing.h"
#include "dhcp6/message.h"

namespace client {
namespace {

using base::Bytes;
using base::Hex;
using namespace std::chrono_literals;
using Clock = std::chrono::system_clock;

// 2000-01-01 00:00:00 UTC.
const Clock::time_point kEpoch2000 = Clock::time_point(946684800s);

// Fixed sources: transaction ID 12 34 56, DUID time 0x01020304.
struct FixedSources {
  // Counts calls to the random source; the failure cases check it.
  int random_calls = 0;
  // Returned as the random source's result whatever bytes were written, so a test can report a
  // short draw or an error while the span is still filled.
  base::Result<size_t> random_result = size_t{3};

  SolicitSources Get() {
    // The lambda captures this, so the FixedSources must outlive every use of the returned
    // sources; the tests keep it on the stack beside the call.
    return {[this](std::span<uint8_t> out) -> base::Result<size_t> {
              ++random_calls;
              const uint8_t xid[] = {0x12, 0x34, 0x56};
              // Copies out.size() bytes from a 3-byte array; NewSolicit passes a 3-byte span.
              std::copy_n(xid, out.size(), out.begin());
              return random_result;
            },
            [] { return kEpoch2000 + 0x01020304s; }};
  }
};

// The hints as ParsePrefix gives them: address bytes as written and length.
utils::Prefix hint(std::string_view text) {
  struct Known {
    std::string_view text;
    const char* addr;
    int bits;
  };
  static const Known kKnown[] = {
      {"::/64", "0000 0000 0000 0000 0000 0000 0000 0000", 64},
      {"::/0", "0000 0000 0000 0000 0000 0000 0000 0000", 0},
      {"2001:db8::1/48", "2001 0db8 0000 0000 0000 0000 0000 0001", 48},
      {"10.0.0.0/8", "0a 00 00 00", 8},
  };
  // An unknown text records a test failure and returns a default Prefix instead of stopping the
  // test.
  for (const Known& k : kKnown)
    if (k.text == text) return utils::Prefix{utils::IP(Hex(k.addr)), k.bits};
  ADD_FAILURE() << "unknown hint " << text;
  return {};
}

std::vector<MessageModifier> iaPdFor(std::string_view text) {
  // IAID 1 0 0 0 with one IA Prefix from the hint; the IA_PD is appended because NewSolicit adds
  // none.
  return {WithIaPd({1, 0, 0, 0}, {IaPrefixFromHint(hint(text))})};
}

TEST(NewSolicitTest, DefaultHintWireImage) {
  FixedSources src;
  auto m = NewSolicit(Hex("02 00 5e 10 20 30"), iaPdFor("::/64"), src.Get());
  ASSERT_TRUE(m.has_value()) << m.error().message;
  Bytes wire = dhcp6::EncodeToBytes(*m);
  // 81 bytes: 4 of header, 18 of Client Identifier (4 + 8 of DUID-LLT fields + 6 of address), 8 of
  // Option Request, 6 of Elapsed Time and 45 of IA_PD (4 + 12 + a 29-byte IA Prefix option).
  EXPECT_EQ(wire.size(), 81u);
  EXPECT_EQ(wire, Hex("01  12 34 56"
                      "0001 000e  0001 0001 01020304  02 00 5e 10 20 30"
                      "0006 0004  0017 0018"
                      "0008 0002  0000"
                      "0019 0029  01000000 00000000 00000000"
                      "  001a 0019  00000000 00000000 40  00000000 00000000 00000000 00000000"));
}

TEST(NewSolicitTest, HintsAndHardwareAddressLengths) {
  struct Case {
    const char* hint;
    Bytes hw;
    Bytes client_id;   // the whole Client Identifier option
    Bytes prefix;      // prefix length byte and the 16-byte address field
  };
  // The IPv4 hint keeps its prefix length 8 rather than 104, and its 4 address bytes reach the
  // wire in IPv4-mapped form, as the expected field shows.
  const Case cases[] = {
      {"2001:db8::1/48", Hex("02 00 5e 10 20 30"),
       Hex("0001 000e 0001 0001 01020304 02 00 5e 10 20 30"),
       Hex("30  2001 0db8 0000 0000 0000 0000 0000 0001")},
      {"10.0.0.0/8", Hex("02 00 5e 10 20 30"),
       Hex("0001 000e 0001 0001 01020304 02 00 5e 10 20 30"),
       Hex("08  0000 0000 0000 0000 0000 ffff 0a00 0000")},
      {"::/0", Hex("02 00 5e 10 20 30"),
       Hex("0001 000e 0001 0001 01020304 02 00 5e 10 20 30"),
       Hex("00  0000 0000 0000 0000 0000 0000 0000 0000")},
      {"::/64", Hex("02 00 5e 10 20 30 40 50"),
       Hex("0001 0010 0001 0001 01020304 02 00 5e 10 20 30 40 50"),
       Hex("40  0000 0000 0000 0000 0000 0000 0000 0000")},
      {"::/64", Hex("02 00 5e 10"),
       Hex("0001 000c 0001 0001 01020304 02 00 5e 10"),
       Hex("40  0000 0000 0000 0000 0000 0000 0000 0000")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.hint) + " with " + std::to_string(c.hw.size()) + " bytes");
    FixedSources src;
    auto m = NewSolicit(c.hw, iaPdFor(c.hint), src.Get());
    ASSERT_TRUE(m.has_value()) << m.error().message;
    Bytes want = Hex("01 123456");
    want.insert(want.end(), c.client_id.begin(), c.client_id.end());
    Bytes middle = Hex("0006 0004 0017 0018  0008 0002 0000"
                       "0019 0029  01000000 00000000 00000000"
                       "  001a 0019  00000000 00000000");
    want.insert(want.end(), middle.begin(), middle.end());
    want.insert(want.end(), c.prefix.begin(), c.prefix.end());
    Bytes wire = dhcp6::EncodeToBytes(*m);
    // 75 is the 81 of the default image minus the 6-byte address, so 4- and 8-byte addresses give
    // 79 and 83 bytes and Client Identifier lengths of 0x0c and 0x10.
    EXPECT_EQ(wire.size(), 75 + c.hw.size());
    EXPECT_EQ(wire, want);
  }
}

TEST(NewSolicitTest, Failures) {
  struct Case {
    const char* name;
    Bytes hw;
    base::Result<size_t> random;
    std::string error;
  };
  const std::string kShortHw = "short hardware addrss: less than 4 bytes";
  const Case cases[] = {
      {"no hardware address", Hex(""), size_t{3}, kShortHw},
      {"3-byte hardware address", Hex("02 00 5e"), size_t{3}, kShortHw},
      {"random source fails", Hex("02 00 5e 10 20 30"), base::Error{"getrandom: No entropy"},
       "getrandom: No entropy"},
      {"random source runs short", Hex("02 00 5e 10 20 30"), size_t{2},
       "invalid random sequence: shorter than 3 bytes"},
      // The random draw comes first.
      {"both", Hex("02"), size_t{0}, "invalid random sequence: shorter than 3 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from new sources, so random_calls counts only this build.
    FixedSources src;
    src.random_result = c.random;
    auto m = NewSolicit(c.hw, iaPdFor("::/64"), src.Get());
    ASSERT_FALSE(m.has_value());
    EXPECT_EQ(m.error().message, c.error);
    EXPECT_EQ(src.random_calls, 1);  // the ID is drawn even when the address is short
  }
}

TEST(DuidTimeTest, SecondsSince2000ModuloTwoToThe32) {
  struct Case {
    Clock::duration since_2000;
    uint32_t want;
  };
  // 900 ms floors to 0 and -500 ms floors to -1 s, which wraps to 4294967295; 2^32 s on either
  // side of the epoch wraps to 0.
  const Case cases[] = {
      {0s, 0},
      {900ms, 0},
      {1s, 1},
      {4294967295s, 4294967295u},
      {4294967296s, 0},
      {4294967297s, 1},
      // A clock set before 2000 keeps counting modulo 2^32.
      {-1s, 4294967295u},
      {-500ms, 4294967295u},
      {-4294967296s, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.since_2000.count());
    EXPECT_EQ(DuidTime(kEpoch2000 + c.since_2000), c.want);
  }
}

TEST(IaPdModifierTest, FillsTheFirstIaPdOrAppendsOne) {
  dhcp6::IaPrefix hinted = IaPrefixFromHint(hint("2001:db8::1/48"));
  ASSERT_TRUE(hinted.prefix.has_value());
  EXPECT_EQ(base::ToBytes(hinted.prefix->ip.View()),
            Hex("2001 0db8 0000 0000 0000 0000 0000 0001"));
  EXPECT_EQ(base::ToBytes(hinted.prefix->mask.View()),
            Hex("ffff ffff ffff 0000 0000 0000 0000 0000"));
  EXPECT_EQ(hinted.preferred, base::Duration{});
  EXPECT_EQ(hinted.valid, base::Duration{});
  EXPECT_TRUE(hinted.options.empty());

  // An IPv4 hint keeps its 4 bytes and gets a 16-byte mask of 8 bits.
  dhcp6::IaPrefix v4 = IaPrefixFromHint(hint("10.0.0.0/8"));
  EXPECT_EQ(base::ToBytes(v4.prefix->ip.View()), Hex("0a 00 00 00"));
  EXPECT_EQ(base::ToBytes(v4.prefix->mask.View()), Hex("ff00 0000 0000 0000 0000 0000 0000 0000"));

  const dhcp6::Option other{7, dhcp6::GenericOption{{1}}};
  dhcp6::IaPrefix kept;
  kept.valid = 60s;
  dhcp6::IaPd existing{{9, 9, 9, 9}, 100s, 200s, {dhcp6::Option{26, kept}}};
  dhcp6::IaPd second{{8, 8, 8, 8}, 1s, 2s, {}};

  // An unrelated option comes first and two IA_PDs follow, to show that option order is kept and
  // only the first IA_PD changes.
  dhcp6::ClientServerMessage with{dhcp6::kSolicit, {}, {other, dhcp6::Option{25, existing}, dhcp6::Option{25, second}}};
  WithIaPd({1, 0, 0, 0}, {hinted})(with);
  // IAID 9 9 9 9 becomes 1 0 0 0, T1 100 s and T2 200 s survive, and the hinted prefix follows the
  // existing one.
  dhcp6::IaPd filled{{1, 0, 0, 0}, 100s, 200s, {dhcp6::Option{26, kept}, dhcp6::Option{26, hinted}}};
  EXPECT_EQ(with.options,
            (dhcp6::OptionList{other, dhcp6::Option{25, filled}, dhcp6::Option{25, second}}));

  dhcp6::ClientServerMessage without{dhcp6::kSolicit, {}, {other}};
  // With no IA_PD present, the new one is appended after the other option, with zero T1 and T2.
  WithIaPd({1, 0, 0, 0}, {hinted})(without);
  EXPECT_EQ(without.options,
            (dhcp6::OptionList{other, dhcp6::Option{25, dhcp6::IaPd{{1, 0, 0, 0}, {}, {}, {dhcp6::Option{26, hinted}}}}}));
}

TEST(SolicitTest, ExchangesFromTheClientsAddressAndDestination) {
  auto net = std::make_shared<testing::FakeNet>();
  auto client = NewExchangeClient(std::make_unique<testing::FakeSocket>(net),
                                  Hex("02 00 5e 10 20 30"), {WithTimeout(10s), WithAttempts(1)});
  client->SetDestination(AllServersEndpoint("pd-client"));
  // The hook runs after FakeNet has recorded the send and released its lock, so Deliver can take
  // the lock again from inside it.
  net->OnSend([&](const Bytes& sent) {
    // A REPLY is not an answer to a SOLICIT, and an ADVERTISE without a
    // prefix only a last resort; the ADVERTISE with a prefix after them is.
    const Bytes xid(sent.begin() + 1, sent.begin() + 4);
    const Bytes offer = Hex(
        "0019 0029 01000000 00000000 00000000"
        "  001a 0019 00000e10 00001c20 38 20010db8 12000000 00000000 00000000");
    for (Bytes d : {Hex("07"), Hex("02"), Hex("02")}) {
      d.insert(d.end(), xid.begin(), xid.end());
      net->Deliver(d);
    }
    Bytes full = Hex("02");
    full.insert(full.end(), xid.begin(), xid.end());
    full.insert(full.end(), offer.begin(), offer.end());
    net->Deliver(full);
  });
  FixedSources src;
  auto got = Solicit({}, *client, iaPdFor("::/64"), src.Get());
  ASSERT_TRUE(got.has_value()) << got.error().message;
  EXPECT_EQ(got->type, dhcp6::kAdvertise);
  EXPECT_EQ(got->xid, (dhcp6::TransactionId{0x12, 0x34, 0x56}));
  // Only the last answer carries an option, so a single option of code 25 shows that the accepted
  // message is the fourth and not a kept one.
  ASSERT_EQ(got->options.size(), 1u);
  EXPECT_EQ(got->options[0].code, 25);

  auto sent = net->SentDatagrams();
  ASSERT_EQ(sent.size(), 1u);
  // The same fixed sources give the same ID and time, so rebuilding yields the exact bytes that
  // were sent.
  auto want = NewSolicit(Hex("02 00 5e 10 20 30"), iaPdFor("::/64"), src.Get());
  EXPECT_EQ(sent[0].datagram, dhcp6::EncodeToBytes(*want));
  EXPECT_EQ(sent[0].to.zone, "pd-client");
  EXPECT_EQ(sent[0].to.port, 547);
  // Closing wakes any read still blocked in FakeNet, which then fails, so the client's reading can
  // end.
  net->Close();
}

// Only an ADVERTISE whose first IA_PD holds an IA Prefix is the answer;
// other ADVERTISEs are a last resort, other types no answer at all.
TEST(MatchAdvertiseTest, AcceptsAnOfferKeepsOtherAdvertisesRejectsTheRest) {
  const dhcp6::Option prefix{26, dhcp6::IaPrefix{3600s, 7200s,
                                                 utils::IPNet{utils::IP(Hex("20010db8 12000000 00000000 00000000")),
                                                              utils::MaskOf(56, 16)},
                                                 {}}};
  const dhcp6::Option no_network{26, dhcp6::IaPrefix{3600s, 7200s, std::nullopt, {}}};
  const dhcp6::Option status{13, dhcp6::StatusCode{6, "no prefixes available"}};
  auto ia_pd = [](dhcp6::OptionList options) {
    return dhcp6::Option{25, dhcp6::IaPd{{1, 0, 0, 0}, {}, {}, std::move(options)}};
  };
  struct Case {
    const char* name;
    uint8_t type;
    dhcp6::OptionList options;
    Verdict want;
  };
  // Acceptance is not blocked by a Status Code beside the prefix, and an IA Prefix with no network
  // still counts; a prefix in a second IA_PD, in a nested one or outside any IA_PD leaves the
  // message only kept.
  const Case cases[] = {
      {"a prefix", dhcp6::kAdvertise, {ia_pd({status, prefix})}, Verdict::kAccept},
      {"a prefix without a network", dhcp6::kAdvertise, {ia_pd({no_network})}, Verdict::kAccept},
      {"no options", dhcp6::kAdvertise, {}, Verdict::kKeep},
      {"no IA_PD", dhcp6::kAdvertise, {status}, Verdict::kKeep},
      {"an IA_PD with a Status Code only", dhcp6::kAdvertise, {ia_pd({status})}, Verdict::kKeep},
      {"the prefix in the second IA_PD", dhcp6::kAdvertise, {ia_pd({}), ia_pd({prefix})},
       Verdict::kKeep},
      {"the prefix in an IA_PD inside the IA_PD", dhcp6::kAdvertise, {ia_pd({ia_pd({prefix})})},
       Verdict::kKeep},
      {"the prefix outside any IA_PD", dhcp6::kAdvertise, {prefix}, Verdict::kKeep},
      {"a REPLY with a prefix", dhcp6::kReply, {ia_pd({prefix})}, Verdict::kReject},
      {"a SOLICIT with a prefix", dhcp6::kSolicit, {ia_pd({prefix})}, Verdict::kReject},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MatchAdvertise(dhcp6::ClientServerMessage{c.type, {1, 2, 3}, c.options}), c.want);
  }
}

TEST(SolicitTest, SendsNothingWhenTheSolicitCannotBeBuilt) {
  auto net = std::make_shared<testing::FakeNet>();
  // A 3-byte address, one short of the minimum NewSolicit requires.
  auto client = NewExchangeClient(std::make_unique<testing::FakeSocket>(net), Hex("02 00 5e"),
                                  {WithAttempts(1)});
  FixedSources src;
  auto got = Solicit({}, *client, iaPdFor("::/64"), src.Get());
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error().message, "short hardware addrss: less than 4 bytes");
  // NewSolicit fails before Exchange is called, so no datagram reaches the net.
  EXPECT_TRUE(net->SentDatagrams().empty());
  net->Close();
}

}  // namespace
}  // namespace client
