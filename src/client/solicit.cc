/*
 * Builds the prefix-delegation SOLICIT and runs its exchange. NewSolicit draws a 3-byte
 * transaction ID from the SolicitSources and stamps a DUID-LLT with DuidTime of the sources'
 * clock. It then adds the Client Identifier, Option Request and Elapsed Time options in that order
 * and applies each modifier, such as one from WithIaPd, in list order. Solicit gives that message
 * to the ExchangeClient with MatchAdvertise as the matcher, so the message must build before
 * anything is sent.
 */
#include "client/solicit.h"

#include <array>
#include <variant>

#include "platform/random.h"

namespace client {

using base::Error;
using base::Result;

namespace {

using dhcp6::kOptionClientId;
using dhcp6::kOptionDnsServers;
using dhcp6::kOptionDomainList;
using dhcp6::kOptionElapsedTime;
using dhcp6::kOptionIaPd;
using dhcp6::kOptionIaPrefix;
using dhcp6::kOptionRequest;
constexpr uint16_t kHardwareTypeEthernet = 1;

// 2000-01-01 00:00:00 UTC on the Unix clock.
constexpr std::chrono::seconds kDuidEpoch{946684800};

}  // namespace

// Each call returns new wrappers around the platform random source and the system clock;
// NewSolicit's default argument calls it again for every SOLICIT.
SolicitSources PlatformSources() {
  return {[](std::span<uint8_t> out) { return platform::RandomBytes(out); },
          [] { return std::chrono::system_clock::now(); }};
}

uint32_t DuidTime(std::chrono::system_clock::time_point t) {
  // floor rounds toward negative infinity before the epoch is subtracted, so an instant 500 ms
  // before 2000 gives -1 s, and the two casts turn -1 into 4294967295.
  auto since = std::chrono::floor<std::chrono::seconds>(t.time_since_epoch()) - kDuidEpoch;
  // Two's complement: the conversion is the reduction modulo 2^32.
  return static_cast<uint32_t>(static_cast<uint64_t>(since.count()));
}

dhcp6::IaPrefix IaPrefixFromHint(const utils::Prefix& hint) {
  dhcp6::IaPrefix p;
  // MaskOf(bits, 16) builds a 16-byte mask for any family, so /48 gives six ff bytes then ten zero
  // bytes, even beside a 4-byte IPv4 address.
  p.prefix = utils::IPNet{hint.ip, utils::MaskOf(hint.bits, 16)};
  return p;
}

MessageModifier WithIaPd(dhcp6::Iaid iaid, std::vector<dhcp6::IaPrefix> prefixes) {
  // The prefixes are captured by value, so the modifier can be applied to many messages; each
  // application appends them again.
  return [iaid, prefixes = std::move(prefixes)](dhcp6::ClientServerMessage& m) {
    dhcp6::Option* first = dhcp6::FirstOption(m.options, kOptionIaPd);
    dhcp6::IaPd iapd;
    if (first != nullptr)
      if (const dhcp6::IaPd* existing = std::get_if<dhcp6::IaPd>(&first->body)) iapd = *existing;
    iapd.iaid = iaid;
    for (const dhcp6::IaPrefix& p : prefixes) iapd.options.push_back(dhcp6::Option{kOptionIaPrefix, p});
    dhcp6::Option o{kOptionIaPd, std::move(iapd)};
    if (first != nullptr)
      *first = std::move(o);
    else
      m.options.push_back(std::move(o));
  };
}

Result<dhcp6::ClientServerMessage> NewSolicit(base::ByteView hardware_addr,
                                       const std::vector<MessageModifier>& modifiers,
                                       const SolicitSources& sources) {
  dhcp6::DuidLlt duid{kHardwareTypeEthernet, DuidTime(sources.now()), base::ToBytes(hardware_addr)};

  dhcp6::ClientServerMessage m;
  m.type = dhcp6::kSolicit;
  std::array<uint8_t, 3> xid{};
  Result<size_t> n = sources.random(xid);
  if (!n) return n.error();
  if (*n < xid.size()) return Error{"invalid random sequence: shorter than 3 bytes"};
  m.xid = xid;

  m.options.push_back(dhcp6::Option{kOptionClientId, dhcp6::DuidOption{std::move(duid)}});
  m.options.push_back(dhcp6::Option{kOptionRequest, dhcp6::OptionRequest{{kOptionDnsServers, kOptionDomainList}}});
  m.options.push_back(dhcp6::Option{kOptionElapsedTime, dhcp6::ElapsedTime{}});

  // Checked only now, after the transaction ID has been drawn.
  if (hardware_addr.size() < 4) return Error{"short hardware addrss: less than 4 bytes"};

  // Modifiers run last and in order, so they see the three base options and may change or replace
  // them.
  for (const MessageModifier& modify : modifiers) modify(m);
  return m;
}

Verdict MatchAdvertise(const dhcp6::ClientServerMessage& m) {
  if (m.type != dhcp6::kAdvertise) return Verdict::kReject;
  const dhcp6::Option* first = dhcp6::FirstOption(m.options, kOptionIaPd);
  if (first == nullptr) return Verdict::kKeep;
  // Code 25 always decodes as an IA_PD; checked all the same.
  const dhcp6::IaPd* iapd = std::get_if<dhcp6::IaPd>(&first->body);
  if (iapd == nullptr || dhcp6::PrefixList(*iapd).empty()) return Verdict::kKeep;
  return Verdict::kAccept;
}

Result<dhcp6::ClientServerMessage> Solicit(std::stop_token stop, ExchangeClient& client,
                                    const std::vector<MessageModifier>& modifiers,
                                    const SolicitSources& sources) {
  const base::Bytes hardware_addr = client.hardware_addr();
  Result<dhcp6::ClientServerMessage> solicit = NewSolicit(hardware_addr, modifiers, sources);
  if (!solicit) return solicit.error();
  const platform::UdpEndpoint to = client.destination();
  return client.Exchange(stop, to, *solicit, MatchAdvertise);
}

}  // namespace client
