#include "client/exchange_client.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "dhcp6/message.h"

namespace client {

using base::Error;
using base::Result;

namespace {

constexpr size_t kQueueCapacity = 5;
constexpr uint16_t kClientPort = 546;
constexpr uint16_t kServerPort = 547;
constexpr const char kClosedSocket[] = "use of closed network connection";

using Clock = std::chrono::steady_clock;

// How often a waiting exchange looks for a stop request. The request does not
// wake the wait through a std::stop_callback: unregistering one waits for the
// callback when it is running on another thread, and the MinGW libstdc++ (whose
// atomic waits have no futex behind them) can miss that wake-up and hang for
// good, as seen under Wine. A short timed wait costs next to nothing and ends
// a cancelled exchange soon enough.
constexpr std::chrono::milliseconds kStopCheck{10};

// now + wait, saturating instead of overflowing for very long waits.
Clock::time_point deadlineAfter(base::Duration wait) {
  Clock::time_point now = Clock::now();
  auto room = Clock::time_point::max() - now;
  if (wait >= room) return Clock::time_point::max();
  return now + std::chrono::duration_cast<Clock::duration>(wait);
}

base::Duration doubled(base::Duration wait) {
  if (wait > base::Duration::max() / 2) return base::Duration::max();
  return wait * 2;
}

}  // namespace

ExchangeSetting WithTimeout(base::Duration timeout) {
  return [timeout](ExchangeSettings& s) { s.timeout = timeout; };
}

ExchangeSetting WithAttempts(int attempts) {
  return [attempts](ExchangeSettings& s) { s.attempts = attempts; };
}

ExchangeSetting WithLongestWait(base::Duration longest_wait) {
  return [longest_wait](ExchangeSettings& s) { s.longest_wait = longest_wait; };
}

platform::UdpEndpoint AllServersEndpoint(std::string zone) {
  utils::IP ip;
  ip.size = 16;
  ip.bytes = {0xff, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 2};
  return platform::UdpEndpoint{ip, kServerPort, std::move(zone)};
}

// One waiting exchange: its delivery queue and its done signal. The
// entry's own mutex guards both; the client's lock guards only the table.
// Every change is signalled on cv after the change is made under mu: a
// delivery, a message taken (room for a blocked receive task) and the done
// signal.
struct ExchangeClient::Pending {
  std::mutex mu;
  std::condition_variable cv;             // queue changed or done raised
  std::deque<dhcp6::ClientServerMessage> queue;  // guarded by mu; at most kQueueCapacity
  bool done = false;                      // guarded by mu; raised once
};

// What the client and its receive task share.
struct ExchangeClient::Shared {
  explicit Shared(std::unique_ptr<platform::UdpSocket> s) : socket(std::move(s)) {}

  // The sink has a lock of its own: the exchange traces while a receive task
  // may hold the client's lock, blocked on a full queue.
  std::shared_ptr<TraceSink> Sink() {
    std::lock_guard lock(sink_mu);
    return sink;
  }

  // Read only by the receive task, written only by the exchange.
  const std::unique_ptr<platform::UdpSocket> socket;
  std::mutex mu;  // the client's lock
  std::map<dhcp6::TransactionId, std::shared_ptr<Pending>> pending;  // guarded by mu
  std::mutex sink_mu;
  std::shared_ptr<TraceSink> sink = std::make_shared<SilentSink>();  // guarded by sink_mu
};

// Reads datagrams until a read fails, delivering each decoded message to the
// exchange that waits for its transaction ID.
void ExchangeClient::receiveLoop(const std::shared_ptr<Shared>& s) {
  for (;;) {
    Result<base::Bytes> datagram = s->socket->Receive();
    if (!datagram) {
      const std::string& text = datagram.error().message;
      if (text.find(kClosedSocket) == std::string::npos)
        s->Sink()->TraceLine("error reading from UDP connection: %s", text.c_str());
      return;
    }
    Result<dhcp6::ClientServerMessage> m = dhcp6::DecodeClientServerMessage(*datagram);
    if (!m) continue;

    std::shared_ptr<Pending> delivered;
    {
      std::lock_guard lock(s->mu);
      auto it = s->pending.find(m->xid);
      if (it == s->pending.end()) continue;
      Pending& p = *it->second;
      std::unique_lock q(p.mu);
      // Still holding the client's lock: the exchange's done signal is what
      // frees us when nobody takes from a full queue.
      p.cv.wait(q, [&] { return p.done || p.queue.size() < kQueueCapacity; });
      if (p.done) {
        p.queue.clear();  // closed: nothing more is delivered
        q.unlock();
        s->pending.erase(it);
        continue;
      }
      p.queue.push_back(std::move(*m));
      delivered = it->second;
    }
    // Signalled with no lock held, so the woken exchange finds both locks
    // free (it takes the client's lock to clean up right after) instead of
    // going back to sleep on one of them.
    delivered->cv.notify_all();
  }
}

ExchangeClient::ExchangeClient(std::unique_ptr<platform::UdpSocket> socket,
                               base::Bytes hardware_addr,
                               const std::vector<ExchangeSetting>& settings)
    : shared_(std::make_shared<Shared>(std::move(socket))),
      hardware_addr_(std::move(hardware_addr)) {
  for (const ExchangeSetting& set : settings) set(settings_);
  std::thread([s = shared_] { receiveLoop(s); }).detach();
}

ExchangeClient::~ExchangeClient() = default;

void ExchangeClient::SetTraceSink(std::shared_ptr<TraceSink> sink) {
  if (!sink) sink = std::make_shared<SilentSink>();
  std::lock_guard lock(shared_->sink_mu);
  shared_->sink = std::move(sink);
}

void ExchangeClient::cleanUp(const dhcp6::TransactionId& xid, const std::shared_ptr<Pending>& entry) {
  // Done first, without the client's lock: a receive task blocked on a full
  // queue holds that lock and waits for exactly this.
  {
    std::lock_guard q(entry->mu);
    entry->done = true;
  }
  entry->cv.notify_all();
  std::lock_guard lock(shared_->mu);
  auto it = shared_->pending.find(xid);
  if (it != shared_->pending.end() && it->second == entry) {
    {
      std::lock_guard q(entry->mu);
      entry->queue.clear();
    }
    shared_->pending.erase(it);
  }
}

ExchangeClient::AttemptEnd ExchangeClient::attempt(std::stop_token& stop,
                                                   const platform::UdpEndpoint& to,
                                                   const dhcp6::ClientServerMessage& message,
                                                   base::ByteView wire,
                                                   const ReplyMatcher& matcher,
                                                   base::Duration wait,
                                                   Result<dhcp6::ClientServerMessage>& out) {
  auto entry = std::make_shared<Pending>();
  {
    std::lock_guard lock(shared_->mu);
    if (shared_->pending.contains(message.xid)) {
      out = Error{"transaction ID " + dhcp6::TransactionIdText(message.xid) + " already in use"};
      return AttemptEnd::kError;
    }
    shared_->pending.emplace(message.xid, entry);
  }

  Result<void> sent = shared_->socket->SendTo(wire, to);
  if (!sent) {
    cleanUp(message.xid, entry);
    out = Error{"error writing packet to connection: " + sent.error().message};
    return AttemptEnd::kError;
  }
  // Every restart of the wait ends by this bound at the latest.
  const Clock::time_point limit = deadlineAfter(std::max(wait, settings_.longest_wait));
  shared_->Sink()->TraceMessage("sent message", message);

  // The first message the matcher kept, returned if the wait runs out.
  std::optional<dhcp6::ClientServerMessage> kept;
  Clock::time_point deadline = std::min(deadlineAfter(wait), limit);
  for (;;) {
    std::unique_lock q(entry->mu);
    // A delivery wakes the wait. When a stop can be requested, it is looked
    // for every kStopCheck (see there why it does not wake the wait);
    // otherwise the wait sleeps until a delivery or the deadline.
    if (!stop.stop_possible()) {
      entry->cv.wait_until(q, deadline, [&] { return !entry->queue.empty(); });
    }
    while (!stop.stop_requested() && entry->queue.empty()) {
      const Clock::time_point now = Clock::now();
      if (now >= deadline) break;
      entry->cv.wait_until(q, deadline - now > kStopCheck ? now + kStopCheck : deadline);
    }
    if (stop.stop_requested()) {
      q.unlock();
      cleanUp(message.xid, entry);
      out = Error{kCanceled};
      return AttemptEnd::kError;
    }
    if (entry->queue.empty()) {
      q.unlock();
      cleanUp(message.xid, entry);
      if (!kept) return AttemptEnd::kDeadline;
      out = std::move(*kept);
      return AttemptEnd::kAccepted;
    }
    dhcp6::ClientServerMessage reply = std::move(entry->queue.front());
    entry->queue.pop_front();
    q.unlock();
    entry->cv.notify_all();  // room for a receive task waiting on a full queue
    switch (matcher ? matcher(reply) : Verdict::kAccept) {
      case Verdict::kAccept:
        shared_->Sink()->TraceMessage("received message", reply);
        cleanUp(message.xid, entry);
        out = std::move(reply);
        return AttemptEnd::kAccepted;
      case Verdict::kKeep:
        // The deadline stays: only a rejection restarts the wait.
        shared_->Sink()->TraceMessage("received message", reply);
        if (!kept) kept = std::move(reply);
        break;
      case Verdict::kReject:
        // A full wait again; the time already spent is not deducted.
        deadline = std::min(deadlineAfter(wait), limit);
        break;
    }
  }
}

Result<dhcp6::ClientServerMessage> ExchangeClient::Exchange(std::stop_token stop,
                                                     const platform::UdpEndpoint& to,
                                                     const dhcp6::ClientServerMessage& message,
                                                     const ReplyMatcher& matcher) {
  // The same bytes go out on every attempt.
  const base::Bytes wire = dhcp6::EncodeToBytes(message);
  base::Duration wait = settings_.timeout;
  for (int n = 0; settings_.attempts < 0 || n < settings_.attempts; ++n) {
    Result<dhcp6::ClientServerMessage> out = Error{};
    AttemptEnd end = attempt(stop, to, message, wire, matcher, wait, out);
    if (end != AttemptEnd::kDeadline) return out;
    wait = doubled(wait);
    if (settings_.attempts < 0) n = 0;  // no limit, and no overflow of the count
  }
  return Error{"no matching response packet received"};
}

std::unique_ptr<ExchangeClient> NewExchangeClient(std::unique_ptr<platform::UdpSocket> socket,
                                                  base::Bytes hardware_addr,
                                                  const std::vector<ExchangeSetting>& settings) {
  return std::make_unique<ExchangeClient>(std::move(socket), std::move(hardware_addr), settings);
}

Result<std::unique_ptr<ExchangeClient>> NewExchangeClient(
    const std::string& ifname, const std::vector<ExchangeSetting>& settings) {
  Result<platform::InterfaceInfo> ifc = platform::InterfaceByName(ifname);
  if (!ifc) return ifc.error();
  std::optional<utils::IP> local = platform::LinkLocalAddress(*ifc);
  if (!local) return Error{"no matching address found for interface " + ifname};

  auto socket = platform::ListenUdp(platform::UdpEndpoint{*local, kClientPort, ifname});
  if (!socket) return socket.error();

  // Looked up again: the hardware address as it is once the socket is bound.
  Result<platform::InterfaceInfo> again = platform::InterfaceByName(ifname);
  if (!again) return again.error();
  return NewExchangeClient(std::move(*socket), std::move(again->hardware_addr), settings);
}

}  // namespace client
