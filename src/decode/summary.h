// The prefix-delegation summary of a capture: per client (DUID and IAID,
// taken from the innermost message of any relay levels) and transaction,
// what each server answered and how fast; per server, the SOLICITs it
// answered and its latency; and totals that add up.
//
// Memory is bounded whatever the capture's size: the clients, transactions
// and servers itemised are capped (the rest are counted, and the per-server
// figures and totals still cover everything), the table that matches answers
// to requests forgets its oldest request once it is full, and
// latencies beyond the exact samples kept per server go to a histogram of
// about 1% resolution.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "capture/frame.h"
#include "dhcp6/option.h"

namespace decode {

struct SummaryLimits {
  size_t clients = 2048;                // itemised clients
  size_t transactions_per_client = 16;  // itemised transactions of one client
  size_t servers = 256;                 // itemised servers
  size_t pending = 1 << 14;             // requests remembered for matching
  size_t exact_latencies = 1024;        // per server, before the histogram
};

// Frame and datagram counts, kept by the caller and reported with the
// summary. They add up: frames = unfragmented + fragments;
// unfragmented + reassembled = decoded + undecodable + not_dhcpv6;
// fragments = used + dropped + pending.
struct Totals {
  uint64_t frames = 0;
  uint64_t fragments = 0;
  uint64_t fragments_used = 0;
  uint64_t fragments_dropped = 0;
  uint64_t fragments_pending = 0;
  uint64_t reassembled = 0;
  uint64_t decoded = 0;
  uint64_t undecodable = 0;
  uint64_t not_dhcpv6 = 0;
};

// Latency quantiles: exact over the first samples, then from a log-linear
// histogram (7 significant bits).
class LatencyStats {
 public:
  explicit LatencyStats(size_t exact_limit) : exact_limit_(exact_limit) {}
  void Add(int64_t ns);
  uint64_t Count() const { return count_; }
  // Nearest rank: the smallest sample with at least p% of the samples at or
  // below it. 0 when empty.
  int64_t Quantile(double p) const;

 private:
  static size_t bucketOf(uint64_t us);
  static uint64_t bucketValue(size_t bucket);

  size_t exact_limit_;
  uint64_t count_ = 0;
  std::vector<int64_t> exact_;
  std::vector<uint32_t> histogram_;  // microseconds, filled once exact_ is full
};

class Summary {
 public:
  explicit Summary(SummaryLimits limits = {}) : limits_(limits) {}

  // One decoded message (relay levels included) seen at `time_ns` from `src`.
  void Add(int64_t time_ns, const capture::Address& src, const dhcp6::Message& m);

  // The text form, ending in a newline.
  std::string Text(const Totals& totals) const;
  // The JSON object (one line, no newline).
  std::string Json(const Totals& totals) const;

  struct Prefix {
    std::optional<utils::IPNet> prefix;
    int64_t preferred_s = 0, valid_s = 0;
  };
  struct Status {
    uint16_t code = 0;
    std::string message;
  };
  struct Answer {
    uint8_t type = 0;
    size_t server = 0;  // index into servers_
    capture::Address src{};
    std::optional<int64_t> latency_ns;  // none when the request was not seen
    std::vector<Prefix> prefixes;
    std::vector<Status> statuses;
  };
  struct Transaction {
    uint8_t type = 0;  // the client's message type; 0 when only answers were seen
    dhcp6::TransactionId xid{};
    int64_t time_ns = 0;  // first request, or first answer
    uint32_t sent = 0;    // requests seen, retransmissions included
    std::vector<Answer> answers;
  };
  struct Client {
    std::string duid_text;
    base::Bytes duid;
    std::optional<dhcp6::Iaid> iaid;
    std::vector<Transaction> transactions;
    uint64_t transactions_not_itemised = 0;
  };
  struct Server {
    std::string duid_text;
    base::Bytes duid;
    capture::Address src{};
    uint64_t solicits_answered = 0, with_prefix = 0, without_prefix = 0, answers = 0;
    std::unique_ptr<LatencyStats> latency;
  };

 private:
  struct Pending {
    uint8_t type = 0;
    int64_t first_ns = 0, last_ns = 0;
    int32_t client = -1;       // itemised client, or -1
    int32_t transaction = -1;  // its transaction, or -1
    uint64_t seq = 0;          // when it was made, to tell it from a newer one
    // Servers already counted for this SOLICIT (a retransmission may be
    // answered twice); past the last slot, answers are counted again.
    std::array<uint16_t, 6> answered{};
    uint8_t answered_count = 0;
  };

  int32_t clientIndex(const base::Bytes& duid, const dhcp6::ClientServerMessage& m);
  size_t serverIndex(const base::Bytes& duid, const capture::Address& src);
  Pending* pending(uint64_t key, int64_t now_ns, bool create);

  SummaryLimits limits_;
  std::vector<Client> clients_;
  std::unordered_map<uint64_t, int32_t> client_by_key_;  // hash of DUID bytes and IAID
  uint64_t messages_not_itemised_ = 0;  // of clients or transactions past the caps
  std::vector<Server> servers_;  // the last one collects servers past the cap
  std::unordered_map<uint64_t, size_t> server_by_duid_;  // hash of the DUID bytes
  std::unordered_map<uint64_t, Pending> pending_;
  std::deque<std::pair<uint64_t, uint64_t>> pending_order_;  // key and seq, oldest first
  uint64_t pending_seq_ = 0;
  uint64_t messages_without_client_ = 0;
};

}  // namespace decode
