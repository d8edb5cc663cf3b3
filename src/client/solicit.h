// The prefix-delegation SOLICIT (RFC 8415 with the IA_PD of RFC 3633): a
// DUID-LLT Client Identifier, an dhcp6::Option Request for DNS servers (23) and the
// domain search list (24), Elapsed Time 0, and the IA_PD that the modifiers
// put in. Sent through the exchange client; an ADVERTISE that offers a
// prefix ends the wait (see MatchAdvertise).
#pragma once

#include <chrono>
#include <functional>
#include <span>
#include <stop_token>
#include <vector>

#include "base/bytes.h"
#include "base/result.h"
#include "client/exchange_client.h"
#include "dhcp6/option.h"
#include "utils/ip.h"

namespace client {

// Changes a freshly built message in place.
using MessageModifier = std::function<void(dhcp6::ClientServerMessage&)>;

// Where a SOLICIT gets its transaction ID and its DUID time. The defaults
// are the platform's strong random source and the system clock.
struct SolicitSources {
  // Fills the span, returning how many bytes it delivered.
  std::function<base::Result<size_t>(std::span<uint8_t>)> random;
  std::function<std::chrono::system_clock::time_point()> now;
};
SolicitSources PlatformSources();

// Seconds since 2000-01-01 00:00:00 UTC, modulo 2^32 (RFC 8415, DUID-LLT).
// Whole seconds are counted down (floor), so a clock set before 2000 keeps
// counting backwards from 2^32: one second before the epoch is 4294967295.
uint32_t DuidTime(std::chrono::system_clock::time_point t);

// The IA Prefix asked for by a hint: lifetimes 0, the address as written
// (host bits kept, 4 bytes for IPv4), and a 16-byte mask of `bits` leading
// ones whatever the family.
dhcp6::IaPrefix IaPrefixFromHint(const utils::Prefix& hint);

// Puts an IA_PD with `iaid` into the message: the first IA_PD already there,
// else a new one with T1 and T2 0; the prefixes are appended to its options,
// and it replaces the first option of code 25 or, failing that, is appended.
MessageModifier WithIaPd(dhcp6::Iaid iaid, std::vector<dhcp6::IaPrefix> prefixes);

// A SOLICIT with a fresh transaction ID from 3 random bytes. Errors: the
// source's error, "invalid random sequence: shorter than 3 bytes", "short
// hardware addrss: less than 4 bytes" (checked after the ID is drawn).
base::Result<dhcp6::ClientServerMessage> NewSolicit(base::ByteView hardware_addr,
                                             const std::vector<MessageModifier>& modifiers,
                                             const SolicitSources& sources = PlatformSources());

// The matcher of a SOLICIT's exchange. Only an ADVERTISE answers a SOLICIT;
// every other type is rejected. An ADVERTISE whose first IA_PD holds an IA
// Prefix is accepted. Any other ADVERTISE (no IA_PD, or a first IA_PD
// without a prefix, as from a server with nothing to delegate or one that
// answers NoPrefixAvail) is only kept: RFC 8415 has a client ignore an
// Advertise that offers nothing, and another server on the link may still
// offer a prefix. Only the first IA_PD counts, because only it is reported.
Verdict MatchAdvertise(const dhcp6::ClientServerMessage& m);

// Builds a SOLICIT from the client's hardware address and runs one exchange
// to the client's destination with MatchAdvertise.
base::Result<dhcp6::ClientServerMessage> Solicit(std::stop_token stop, ExchangeClient& client,
                                          const std::vector<MessageModifier>& modifiers,
                                          const SolicitSources& sources = PlatformSources());

}  // namespace client
