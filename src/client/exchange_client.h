// The exchange client: the program's one UDP socket on a link, the client
// end of DHCPv6 (port 546). It sends a message, waits for a reply with the
// same transaction ID that the caller's matcher accepts, and returns it.
// The matcher may also keep a reply as a last resort, returned when nothing
// better comes before the wait runs out (see Verdict).
//
// A background receive task reads every datagram, decodes it as a
// client/server message and hands it to the exchange waiting for its
// transaction ID; anything else is dropped without a word. Each waiting
// exchange has a delivery queue with room for five messages and a done
// signal. The task delivers while holding the client's lock, also while it
// waits for room in a full queue; an exchange raises its done signal before
// it takes the lock to clean up, which frees such a task, so neither side can
// block the other for good.
//
// The receive task is detached: it ends when a read fails (in this program
// never, the process ends first). Its state is shared with the client, so
// dropping the client while the task runs is safe.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/result.h"
#include "base/text.h"
#include "dhcp6/option.h"
#include "client/trace.h"
#include "platform/net.h"

namespace client {

// The longest an attempt waits after sending, however often the matcher's
// rejections restart its wait (an attempt whose own wait is longer waits
// that long). The transaction ID is no secret: any host on the link sees the
// multicast SOLICIT, and a message with that ID that the matcher rejects,
// sent every second or so, would otherwise hold the exchange for as long as
// the stream lasts, and with it whatever runs the probe. Ten seconds leaves
// room for several restarts of a wait of a few seconds, so an honest server
// that answers late after some other message is still heard.
inline constexpr std::chrono::seconds kLongestWait{10};

struct ExchangeSettings {
  // The wait of the first attempt; each later attempt waits twice as long
  // as the one before.
  base::Duration timeout = std::chrono::seconds(5);
  // Number of attempts; negative means no limit, 0 sends nothing.
  int attempts = 3;
  // The bound on an attempt's restarted waits; changed only by tests.
  base::Duration longest_wait = kLongestWait;
};
// One setting, applied in the order given after the defaults.
using ExchangeSetting = std::function<void(ExchangeSettings&)>;
ExchangeSetting WithTimeout(base::Duration timeout);
ExchangeSetting WithAttempts(int attempts);
ExchangeSetting WithLongestWait(base::Duration longest_wait);

// What a matcher says of a message with the exchange's transaction ID.
enum class Verdict {
  // Not an answer: dropped without a trace, and the full wait starts again.
  kReject,
  // An answer of last resort: traced as received, and the first such message
  // is kept. The wait goes on, to the deadline it already had, for a message
  // the matcher accepts; if none comes, the kept message is returned when
  // the wait runs out.
  kKeep,
  // The answer: traced as received and returned at once.
  kAccept,
};

// Judges each message with the right transaction ID, in the order they
// arrive. An empty matcher accepts every one.
using ReplyMatcher = std::function<Verdict(const dhcp6::ClientServerMessage&)>;

// ff02::1:2 (All_DHCP_Relay_Agents_and_Servers), port 547, no zone.
platform::UdpEndpoint AllServersEndpoint(std::string zone = "");

// The text of the error a cancelled exchange returns.
inline constexpr const char kCanceled[] = "context canceled";

class ExchangeClient {
 public:
  // Takes an open socket and starts the receive task on it. Used by
  // NewExchangeClient and by tests with a socket of their own.
  ExchangeClient(std::unique_ptr<platform::UdpSocket> socket, base::Bytes hardware_addr,
                 const std::vector<ExchangeSetting>& settings);
  ~ExchangeClient();
  ExchangeClient(const ExchangeClient&) = delete;
  ExchangeClient& operator=(const ExchangeClient&) = delete;

  const base::Bytes& hardware_addr() const { return hardware_addr_; }
  const ExchangeSettings& settings() const { return settings_; }

  // Set before Exchange runs; the silent sink until then. Never null.
  void SetTraceSink(std::shared_ptr<TraceSink> sink);
  const platform::UdpEndpoint& destination() const { return destination_; }
  void SetDestination(platform::UdpEndpoint d) { destination_ = std::move(d); }

  // Sends `message` to `to` and waits for a reply with its transaction ID
  // that `matcher` accepts; resends after each wait that runs out with
  // nothing kept, doubling the wait. A message that the matcher rejects
  // restarts the full wait, but an attempt never waits longer after sending
  // than the longer of its own wait and settings().longest_wait. A wait that
  // runs out with a kept message returns that message.
  // Errors: "transaction ID %s already in use", "error writing packet to
  // connection: %v", "no matching response packet received", kCanceled.
  base::Result<dhcp6::ClientServerMessage> Exchange(std::stop_token stop,
                                             const platform::UdpEndpoint& to,
                                             const dhcp6::ClientServerMessage& message,
                                             const ReplyMatcher& matcher);

 private:
  struct Shared;
  struct Pending;
  enum class AttemptEnd { kAccepted, kDeadline, kError };

  AttemptEnd attempt(std::stop_token& stop, const platform::UdpEndpoint& to,
                     const dhcp6::ClientServerMessage& message, base::ByteView wire,
                     const ReplyMatcher& matcher, base::Duration wait,
                     base::Result<dhcp6::ClientServerMessage>& out);
  static void receiveLoop(const std::shared_ptr<Shared>& s);
  void cleanUp(const dhcp6::TransactionId& xid, const std::shared_ptr<Pending>& entry);

  std::shared_ptr<Shared> shared_;  // also held by the receive task
  const base::Bytes hardware_addr_;
  ExchangeSettings settings_;
  platform::UdpEndpoint destination_ = AllServersEndpoint();
};

// A client on a socket that is already open, with the given hardware
// address; for tests and for callers that bind the socket themselves.
std::unique_ptr<ExchangeClient> NewExchangeClient(std::unique_ptr<platform::UdpSocket> socket,
                                                  base::Bytes hardware_addr,
                                                  const std::vector<ExchangeSetting>& settings);

// Opens a client on the interface named `ifname`: bound to its first IPv6
// link-local address, port 546, in its zone. Errors: the platform's lookup
// and bind errors, "no matching address found for interface %s".
base::Result<std::unique_ptr<ExchangeClient>> NewExchangeClient(
    const std::string& ifname, const std::vector<ExchangeSetting>& settings = {});

}  // namespace client
