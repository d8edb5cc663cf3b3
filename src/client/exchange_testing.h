// Test doubles for the exchange client: a socket whose far end the test
// drives, and a trace sink that records what it is given.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "base/bytes.h"
#include "base/result.h"
#include "client/trace.h"
#include "platform/net.h"

namespace client::testing {

using base::Bytes;
using namespace std::chrono_literals;

// The far end of a fake socket, shared by the test and the socket. Datagrams
// the test delivers are read in order; once the queue is empty, reads block
// until more arrive or the net is closed.
class FakeNet {
 public:
  struct Sent {
    Bytes datagram;
    platform::UdpEndpoint to;
    std::chrono::steady_clock::time_point at;
  };

  void Deliver(Bytes datagram) { push(std::move(datagram)); }
  void FailRead(std::string text) { push(base::Error{std::move(text)}); }
  void Close() {
    std::lock_guard lock(mu_);
    closed_ = true;
    cv_.notify_all();
  }
  void FailSends(std::string text) {
    std::lock_guard lock(mu_);
    send_error_ = std::move(text);
  }
  // Called on every successful send, outside the net's lock.
  void OnSend(std::function<void(const Bytes&)> f) {
    std::lock_guard lock(mu_);
    on_send_ = std::move(f);
  }

  std::vector<Sent> SentDatagrams() {
    std::lock_guard lock(mu_);
    return sent_;
  }
  int Reads() {
    std::lock_guard lock(mu_);
    return reads_;
  }
  // Waits (up to a generous bound) until `n` datagrams have been read.
  bool WaitForReads(int n) {
    std::unique_lock lock(mu_);
    return cv_.wait_for(lock, 10s, [&] { return reads_ >= n; });
  }
  bool WaitForSends(size_t n) {
    std::unique_lock lock(mu_);
    return cv_.wait_for(lock, 10s, [&] { return sent_.size() >= n; });
  }

  base::Result<void> send(base::ByteView d, const platform::UdpEndpoint& to) {
    std::function<void(const Bytes&)> hook;
    {
      std::lock_guard lock(mu_);
      if (!send_error_.empty()) return base::Error{send_error_};
      sent_.push_back({base::ToBytes(d), to, std::chrono::steady_clock::now()});
      hook = on_send_;
      cv_.notify_all();
    }
    if (hook) hook(base::ToBytes(d));
    return {};
  }
  base::Result<Bytes> receive() {
    std::unique_lock lock(mu_);
    cv_.wait(lock, [&] { return closed_ || !inbound_.empty(); });
    if (inbound_.empty()) return base::Error{"read udp6: use of closed network connection"};
    base::Result<Bytes> r = std::move(inbound_.front());
    inbound_.pop_front();
    ++reads_;
    cv_.notify_all();
    return r;
  }

 private:
  void push(base::Result<Bytes> r) {
    std::lock_guard lock(mu_);
    inbound_.push_back(std::move(r));
    cv_.notify_all();
  }

  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<base::Result<Bytes>> inbound_;
  std::vector<Sent> sent_;
  std::string send_error_;
  std::function<void(const Bytes&)> on_send_;
  int reads_ = 0;
  bool closed_ = false;
};

class FakeSocket final : public platform::UdpSocket {
 public:
  explicit FakeSocket(std::shared_ptr<FakeNet> net) : net_(std::move(net)) {}
  base::Result<void> SendTo(base::ByteView d, const platform::UdpEndpoint& to) override {
    return net_->send(d, to);
  }
  base::Result<Bytes> Receive() override { return net_->receive(); }

 private:
  std::shared_ptr<FakeNet> net_;
};

class RecordingSink final : public TraceSink {
 public:
  void TraceMessage(std::string_view label, const dhcp6::ClientServerMessage& m) override {
    std::lock_guard lock(mu_);
    entries_.push_back({std::string(label), m});
  }
  std::vector<std::pair<std::string, dhcp6::ClientServerMessage>> Entries() {
    std::lock_guard lock(mu_);
    return entries_;
  }
  std::vector<std::string> Lines() {
    std::lock_guard lock(mu_);
    return lines_;
  }
  bool WaitForLine() {
    std::unique_lock lock(mu_);
    return cv_.wait_for(lock, 10s, [&] { return !lines_.empty(); });
  }

 protected:
  void traceText(std::string text) override {
    std::lock_guard lock(mu_);
    lines_.push_back(text);
    cv_.notify_all();
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::vector<std::pair<std::string, dhcp6::ClientServerMessage>> entries_;  // TraceMessage calls
  std::vector<std::string> lines_;    // TraceLine calls
};

}  // namespace client::testing
