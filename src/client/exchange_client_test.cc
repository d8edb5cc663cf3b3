#include "client/exchange_client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>
#include <variant>

#include "base/testing.h"
#include "client/exchange_testing.h"
#include "dhcp6/message.h"

namespace client {
namespace {

using base::Bytes;
using base::Hex;
using namespace std::chrono_literals;
using testing::FakeNet;
using testing::FakeSocket;
using testing::RecordingSink;

const dhcp6::TransactionId kXid{0x0a, 0x0b, 0x0c};

dhcp6::ClientServerMessage message(uint8_t type, dhcp6::TransactionId xid = kXid, uint8_t mark = 0) {
  dhcp6::ClientServerMessage m;
  m.type = type;
  m.xid = xid;
  // Preference (7) decodes as a generic option; the mark tells replies apart.
  m.options.push_back(dhcp6::Option{7, dhcp6::GenericOption{{mark}}});
  return m;
}

Bytes wire(const dhcp6::ClientServerMessage& m) { return dhcp6::EncodeToBytes(m); }

Bytes withZeros(Bytes b, size_t n) {
  b.resize(b.size() + n);
  return b;
}

Verdict isAdvertise(const dhcp6::ClientServerMessage& m) {
  return m.type == dhcp6::kAdvertise ? Verdict::kAccept : Verdict::kReject;
}

// ADVERTISEs marked below 10 are kept, the others accepted; the rest is
// rejected.
Verdict keepBelowTen(const dhcp6::ClientServerMessage& m) {
  if (m.type != dhcp6::kAdvertise) return Verdict::kReject;
  const auto& mark = std::get<dhcp6::GenericOption>(m.options[0].body).data;
  return mark[0] < 10 ? Verdict::kKeep : Verdict::kAccept;
}

// Delivers each message at its time after the send, from a thread of its own
// that the test joins.
class Server {
 public:
  using Script = std::vector<std::pair<std::chrono::milliseconds, dhcp6::ClientServerMessage>>;
  Server(std::shared_ptr<FakeNet> net, Script script) {
    net->OnSend([this, net, script = std::move(script)](const Bytes&) {
      if (thread_.joinable()) return;
      thread_ = std::thread([net, script] {
        auto start = std::chrono::steady_clock::now();
        for (const auto& [at, m] : script) {
          std::this_thread::sleep_until(start + at);
          net->Deliver(wire(m));
        }
      });
    });
  }
  ~Server() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::thread thread_;
};

class ExchangeClientTest : public ::testing::Test {
 protected:
  void Open(std::vector<ExchangeSetting> settings) {
    client_ = NewExchangeClient(std::make_unique<FakeSocket>(net_), Hex("02 00 5e 10 20 30"),
                                settings);
    client_->SetTraceSink(sink_);
    client_->SetDestination(AllServersEndpoint("veth0"));
  }
  void TearDown() override { net_->Close(); }

  base::Result<dhcp6::ClientServerMessage> Run(const dhcp6::ClientServerMessage& m,
                                        std::stop_token stop = {}) {
    return client_->Exchange(stop, client_->destination(), m, isAdvertise);
  }

  std::shared_ptr<FakeNet> net_ = std::make_shared<FakeNet>();
  std::shared_ptr<RecordingSink> sink_ = std::make_shared<RecordingSink>();
  std::unique_ptr<ExchangeClient> client_;
};

TEST(ExchangeSettingsTest, DefaultsThenSettingsInOrder) {
  auto net = std::make_shared<FakeNet>();
  auto plain = NewExchangeClient(std::make_unique<FakeSocket>(net), {}, {});
  EXPECT_EQ(plain->settings().timeout, 5s);
  EXPECT_EQ(plain->settings().attempts, 3);
  EXPECT_EQ(plain->destination().port, 547);
  EXPECT_EQ(plain->destination().zone, "");
  auto set = NewExchangeClient(std::make_unique<FakeSocket>(net), {},
                               {WithAttempts(7), WithTimeout(2s), WithAttempts(1)});
  EXPECT_EQ(set->settings().timeout, 2s);
  EXPECT_EQ(set->settings().attempts, 1);
  net->Close();
}

TEST_F(ExchangeClientTest, SendsTheMessageAndReturnsTheFirstAcceptedReply) {
  Open({WithTimeout(10s), WithAttempts(1)});
  dhcp6::ClientServerMessage solicit = message(dhcp6::kSolicit);
  // Two ADVERTISEs queued back to back: the first one wins.
  net_->OnSend([&](const Bytes&) {
    net_->Deliver(wire(message(dhcp6::kAdvertise, kXid, 1)));
    net_->Deliver(wire(message(dhcp6::kAdvertise, kXid, 2)));
  });
  auto reply = Run(solicit);
  ASSERT_TRUE(reply.has_value()) << reply.error().message;
  EXPECT_EQ(*reply, message(dhcp6::kAdvertise, kXid, 1));

  auto sent = net_->SentDatagrams();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].datagram, Hex("01 0a0b0c  0007 0001 00"));
  EXPECT_EQ(sent[0].to.port, 547);
  EXPECT_EQ(sent[0].to.zone, "veth0");
  EXPECT_EQ(base::ToBytes(sent[0].to.ip.View()), Hex("ff02 0000 0000 0000 0000 0000 0001 0002"));
  auto traced = sink_->Entries();
  ASSERT_EQ(traced.size(), 2u);
  EXPECT_EQ(traced[0].first, "sent message");
  EXPECT_EQ(traced[0].second, solicit);
  EXPECT_EQ(traced[1].first, "received message");
  EXPECT_EQ(traced[1].second, *reply);

  // The second ADVERTISE finds no entry and is dropped; the next exchange
  // with the same ID gets a fresh one. (The receive task reads the marker
  // only once it is done with the second ADVERTISE.)
  net_->Deliver(Hex(""));
  ASSERT_TRUE(net_->WaitForReads(3));
  net_->OnSend([&](const Bytes&) { net_->Deliver(wire(message(dhcp6::kAdvertise, kXid, 3))); });
  auto again = Run(solicit);
  ASSERT_TRUE(again.has_value()) << again.error().message;
  EXPECT_EQ(*again, message(dhcp6::kAdvertise, kXid, 3));
}

TEST_F(ExchangeClientTest, DropsDatagramsThatAreNotAClientServerMessageForUs) {
  Open({WithTimeout(10s), WithAttempts(1)});
  const std::vector<std::pair<const char*, Bytes>> junk = {
      {"empty", Hex("")},
      {"1 byte", Hex("02")},
      {"3 bytes", Hex("02 0a0b")},
      {"other transaction ID", wire(message(dhcp6::kAdvertise, {0x0a, 0x0b, 0x0d}))},
      {"RELAY-FORW", withZeros(Hex("0c 00"), 32)},
      {"RELAY-REPL", withZeros(Hex("0d 00"), 32)},
      {"1 byte left over", Hex("02 0a0b0c  0007 0000  00")},
      {"3 bytes left over", Hex("02 0a0b0c  0007 0000  00 00 00")},
      {"option runs past the end", Hex("02 0a0b0c  0007 0002  00")},
  };
  net_->OnSend([&](const Bytes&) {
    for (const auto& [name, d] : junk) net_->Deliver(d);
    // A bare 4-byte header is a message with no options.
    net_->Deliver(Hex("02 0a0b0c"));
  });
  auto reply = Run(message(dhcp6::kSolicit));
  ASSERT_TRUE(reply.has_value()) << reply.error().message;
  EXPECT_EQ(reply->type, dhcp6::kAdvertise);
  EXPECT_TRUE(reply->options.empty());
  EXPECT_EQ(net_->Reads(), static_cast<int>(junk.size()) + 1);
  EXPECT_EQ(sink_->Entries().size(), 2u);  // sent and received, nothing for the junk
  EXPECT_TRUE(sink_->Lines().empty());
}

TEST_F(ExchangeClientTest, RejectedReplyRestartsTheFullWait) {
  // The REPLY comes at 0.6 s and the ADVERTISE at 1.3 s: past the first
  // deadline (1 s) but within the restarted one (0.6 + 1 s).
  Open({WithTimeout(1s), WithAttempts(1)});
  std::thread server;
  net_->OnSend([&](const Bytes&) {
    server = std::thread([net = net_] {
      std::this_thread::sleep_for(600ms);
      net->Deliver(wire(message(dhcp6::kReply)));
      std::this_thread::sleep_for(700ms);
      net->Deliver(wire(message(dhcp6::kAdvertise)));
    });
  });
  auto reply = Run(message(dhcp6::kSolicit));
  server.join();
  ASSERT_TRUE(reply.has_value()) << reply.error().message;
  EXPECT_EQ(reply->type, dhcp6::kAdvertise);
  EXPECT_EQ(net_->SentDatagrams().size(), 1u);
}

TEST_F(ExchangeClientTest, KeptRepliesAreTracedAndTheFirstIsTheLastResort) {
  struct Case {
    const char* name;
    std::vector<uint8_t> marks;  // ADVERTISEs delivered back to back on the send
    uint8_t want;                // the mark of the reply returned
  };
  const Case cases[] = {
      {"an accepted reply after kept ones wins", {1, 2, 10, 11}, 10},
      {"an accepted reply first ends the wait at once", {10, 1}, 10},
      {"only kept replies: the first, once the wait runs out", {1, 2}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    net_ = std::make_shared<FakeNet>();
    sink_ = std::make_shared<RecordingSink>();
    // Three attempts: a kept reply still ends the exchange after the first.
    Open({WithTimeout(200ms), WithAttempts(3)});
    net_->OnSend([&](const Bytes&) {
      for (uint8_t mark : c.marks) net_->Deliver(wire(message(dhcp6::kAdvertise, kXid, mark)));
    });
    auto start = std::chrono::steady_clock::now();
    auto reply = client_->Exchange({}, client_->destination(), message(dhcp6::kSolicit),
                                   keepBelowTen);
    auto elapsed = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(reply.has_value()) << reply.error().message;
    EXPECT_EQ(*reply, message(dhcp6::kAdvertise, kXid, c.want));
    EXPECT_EQ(net_->SentDatagrams().size(), 1u);
    if (c.want < 10) {
      EXPECT_GE(elapsed, 200ms);
    }

    // Every message judged before the end is traced, in order, once.
    std::vector<std::string> want_trace = {"sent message"};
    for (uint8_t mark : c.marks) {
      want_trace.push_back("received message " + std::to_string(mark));
      if (mark >= 10) break;
    }
    std::vector<std::string> trace;
    for (const auto& [label, m] : sink_->Entries()) {
      trace.push_back(label);
      if (m.type == dhcp6::kAdvertise)
        trace.back() += " " + std::to_string(std::get<dhcp6::GenericOption>(m.options[0].body).data[0]);
    }
    EXPECT_EQ(trace, want_trace);
    net_->Close();
  }
}

TEST_F(ExchangeClientTest, OnlyARejectionRestartsTheWait) {
  // Wait 1 s. A kept ADVERTISE at 0.5 s leaves the deadline at 1 s, so the
  // accepted one at 1.3 s comes too late and the kept one is returned; a
  // REPLY at 0.5 s moves the deadline to 1.5 s, and the accepted one wins,
  // also over a reply kept before the REPLY.
  const dhcp6::ClientServerMessage kept = message(dhcp6::kAdvertise, kXid, 1);
  const dhcp6::ClientServerMessage accepted = message(dhcp6::kAdvertise, kXid, 10);
  struct Case {
    const char* name;
    Server::Script script;
    uint8_t want;
  };
  const Case cases[] = {
      {"kept", {{500ms, kept}, {1300ms, accepted}}, 1},
      {"rejected", {{0ms, kept}, {500ms, message(dhcp6::kReply)}, {1300ms, accepted}}, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    net_ = std::make_shared<FakeNet>();
    Open({WithTimeout(1s), WithAttempts(1)});
    {
      Server server(net_, c.script);
      auto reply = client_->Exchange({}, client_->destination(), message(dhcp6::kSolicit),
                                     keepBelowTen);
      ASSERT_TRUE(reply.has_value()) << reply.error().message;
      EXPECT_EQ(*reply, message(dhcp6::kAdvertise, kXid, c.want));
    }
    net_->Close();
  }
}

TEST_F(ExchangeClientTest, RejectionsStretchAnAttemptOnlyUpToTheLongestWait) {
  // A REPLY every 40 ms (for up to 5 s) would restart a 100 ms wait for as
  // long as it lasts; each attempt ends 300 ms after its send instead, while
  // the stream still runs. The second attempt's own wait (200 ms) is shorter
  // than the bound too.
  Open({WithTimeout(100ms), WithAttempts(2), WithLongestWait(300ms)});
  std::atomic<bool> stop = false, ran_out = false;
  std::thread stream;
  net_->OnSend([&](const Bytes&) {
    if (stream.joinable()) return;
    stream = std::thread([&, net = net_] {
      auto start = std::chrono::steady_clock::now();
      for (auto t = 40ms; !stop; t += 40ms) {
        if (t > 5s) {
          ran_out = true;
          return;
        }
        std::this_thread::sleep_until(start + t);
        net->Deliver(wire(message(dhcp6::kReply)));
      }
    });
  });
  auto reply = Run(message(dhcp6::kSolicit));
  auto done = std::chrono::steady_clock::now();
  const bool ended_during_the_stream = !ran_out;
  stop = true;
  stream.join();
  ASSERT_FALSE(reply.has_value());
  EXPECT_EQ(reply.error().message, "no matching response packet received");
  EXPECT_TRUE(ended_during_the_stream);
  auto sent = net_->SentDatagrams();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_GE(sent[1].at - sent[0].at, 300ms);
  EXPECT_GE(done - sent[1].at, 300ms);
}

TEST_F(ExchangeClientTest, ResendsTheSameBytesWithADoublingWait) {
  Open({WithTimeout(20ms), WithAttempts(3)});
  net_->OnSend([&](const Bytes&) { net_->Deliver(wire(message(dhcp6::kReply))); });
  auto start = std::chrono::steady_clock::now();
  auto reply = Run(message(dhcp6::kSolicit));
  ASSERT_FALSE(reply.has_value());
  EXPECT_EQ(reply.error().message, "no matching response packet received");
  auto sent = net_->SentDatagrams();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[1].datagram, sent[0].datagram);
  EXPECT_EQ(sent[2].datagram, sent[0].datagram);
  // Waits of 20, 40 and 80 ms: lower bounds only.
  EXPECT_GE(sent[1].at - sent[0].at, 20ms);
  EXPECT_GE(sent[2].at - sent[1].at, 40ms);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 140ms);
}

TEST_F(ExchangeClientTest, ZeroAttemptsSendNothing) {
  Open({WithAttempts(0)});
  auto reply = Run(message(dhcp6::kSolicit));
  ASSERT_FALSE(reply.has_value());
  EXPECT_EQ(reply.error().message, "no matching response packet received");
  EXPECT_TRUE(net_->SentDatagrams().empty());
  EXPECT_TRUE(sink_->Entries().empty());
}

TEST_F(ExchangeClientTest, SendFailureFreesTheTransactionId) {
  Open({WithTimeout(10s), WithAttempts(3)});
  net_->FailSends("write udp6: network is unreachable");
  auto reply = Run(message(dhcp6::kSolicit));
  ASSERT_FALSE(reply.has_value());
  EXPECT_EQ(reply.error().message,
            "error writing packet to connection: write udp6: network is unreachable");
  EXPECT_TRUE(sink_->Entries().empty());

  net_->FailSends("");
  net_->OnSend([&](const Bytes&) { net_->Deliver(wire(message(dhcp6::kAdvertise))); });
  EXPECT_TRUE(Run(message(dhcp6::kSolicit)).has_value());
}

TEST_F(ExchangeClientTest, BusyTransactionIdAndCancellation) {
  Open({WithTimeout(60s), WithAttempts(1)});
  std::stop_source stop;
  auto first = std::async(std::launch::async, [&] { return Run(message(dhcp6::kSolicit), stop.get_token()); });
  ASSERT_TRUE(net_->WaitForSends(1));

  auto busy = Run(message(dhcp6::kSolicit));
  ASSERT_FALSE(busy.has_value());
  EXPECT_EQ(busy.error().message, "transaction ID 0x0a0b0c already in use");

  stop.request_stop();
  auto cancelled = first.get();
  ASSERT_FALSE(cancelled.has_value());
  EXPECT_EQ(cancelled.error().message, kCanceled);
  EXPECT_EQ(net_->SentDatagrams().size(), 1u);
}

TEST_F(ExchangeClientTest, ContextEndedBeforehandCancelsRightAfterSending) {
  // Stopped before the exchange starts: the SOLICIT still leaves, and the
  // exchange ends at once instead of waiting out the long timeout.
  Open({WithTimeout(60s), WithAttempts(1)});
  std::stop_source stop;
  stop.request_stop();
  auto cancelled = Run(message(dhcp6::kSolicit), stop.get_token());
  ASSERT_FALSE(cancelled.has_value());
  EXPECT_EQ(cancelled.error().message, kCanceled);
  EXPECT_EQ(net_->SentDatagrams().size(), 1u);
}

// The matcher holds on to the first message, so nothing is taken from the
// queue while more arrive.
class BlockingMatcher {
 public:
  Verdict operator()(const dhcp6::ClientServerMessage& m) {
    std::unique_lock lock(mu_);
    ++calls_;
    cv_.notify_all();
    cv_.wait(lock, [&] { return released_; });
    return isAdvertise(m);
  }
  void Release() {
    std::lock_guard lock(mu_);
    released_ = true;
    cv_.notify_all();
  }
  bool WaitForCall() {
    std::unique_lock lock(mu_);
    return cv_.wait_for(lock, 10s, [&] { return calls_ > 0; });
  }
  int Calls() {
    std::lock_guard lock(mu_);
    return calls_;
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  int calls_ = 0;
  bool released_ = false;
};

TEST_F(ExchangeClientTest, FullQueueHoldsTheReceiveTaskWithoutLosingMessages) {
  Open({WithTimeout(60s), WithAttempts(1)});
  BlockingMatcher matcher;
  net_->OnSend([&](const Bytes&) {
    for (uint8_t i = 1; i <= 7; ++i) net_->Deliver(wire(message(dhcp6::kReply, kXid, i)));
    net_->Deliver(wire(message(dhcp6::kAdvertise, kXid, 8)));
  });
  auto result = std::async(std::launch::async, [&] {
    return client_->Exchange({}, client_->destination(), message(dhcp6::kSolicit),
                             [&](const dhcp6::ClientServerMessage& m) { return matcher(m); });
  });
  // One message in the matcher, five in the queue, the seventh held by the
  // receive task, which reads nothing more until there is room.
  ASSERT_TRUE(matcher.WaitForCall());
  ASSERT_TRUE(net_->WaitForReads(7));
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(net_->Reads(), 7);

  matcher.Release();
  auto reply = result.get();
  ASSERT_TRUE(reply.has_value()) << reply.error().message;
  EXPECT_EQ(*reply, message(dhcp6::kAdvertise, kXid, 8));
  EXPECT_EQ(matcher.Calls(), 8);
}

TEST_F(ExchangeClientTest, EndingExchangeFreesAReceiveTaskBlockedOnAFullQueue) {
  Open({WithTimeout(60s), WithAttempts(1)});
  BlockingMatcher matcher;
  net_->OnSend([&](const Bytes&) {
    for (uint8_t i = 1; i <= 7; ++i) net_->Deliver(wire(message(dhcp6::kReply, kXid, i)));
  });
  std::stop_source stop;
  auto result = std::async(std::launch::async, [&] {
    return client_->Exchange(stop.get_token(), client_->destination(), message(dhcp6::kSolicit),
                             [&](const dhcp6::ClientServerMessage& m) { return matcher(m); });
  });
  ASSERT_TRUE(matcher.WaitForCall());
  ASSERT_TRUE(net_->WaitForReads(7));
  stop.request_stop();
  matcher.Release();
  auto cancelled = result.get();
  ASSERT_FALSE(cancelled.has_value());
  EXPECT_EQ(cancelled.error().message, kCanceled);

  // The receive task let go of the lock and the entry: the same ID registers
  // again and its reply gets through.
  net_->OnSend([&](const Bytes&) { net_->Deliver(wire(message(dhcp6::kAdvertise, kXid, 9))); });
  auto reply = Run(message(dhcp6::kSolicit));
  ASSERT_TRUE(reply.has_value()) << reply.error().message;
  EXPECT_EQ(*reply, message(dhcp6::kAdvertise, kXid, 9));
}

TEST_F(ExchangeClientTest, ReadErrorEndsTheReceiveTask) {
  struct Case {
    const char* error;
    std::vector<std::string> trace;
  };
  const Case cases[] = {
      {"read udp6 [fe80::1%veth0]:546: Bad file descriptor",
       {"error reading from UDP connection: read udp6 [fe80::1%veth0]:546: Bad file "
        "descriptor"}},
      {"read udp6 [fe80::1%veth0]:546: use of closed network connection", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    net_ = std::make_shared<FakeNet>();
    sink_ = std::make_shared<RecordingSink>();
    Open({WithTimeout(30ms), WithAttempts(1)});
    net_->FailRead(c.error);
    net_->OnSend([&](const Bytes&) { net_->Deliver(wire(message(dhcp6::kAdvertise))); });
    // The ADVERTISE is never read: the exchange runs out its wait.
    auto reply = Run(message(dhcp6::kSolicit));
    ASSERT_FALSE(reply.has_value());
    EXPECT_EQ(reply.error().message, "no matching response packet received");
    EXPECT_EQ(net_->Reads(), 1);
    if (!c.trace.empty()) {
      ASSERT_TRUE(sink_->WaitForLine());
    }
    EXPECT_EQ(sink_->Lines(), c.trace);
    net_->Close();
  }
}

}  // namespace
}  // namespace client
