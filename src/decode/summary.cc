/*
 * Builds a per-client, per-transaction and per-server summary of decoded DHCPv6 messages and
 * prints it as text or JSON. Add unwraps any relay levels down to the client/server message. It
 * keys each request and its answers by a hash of the Client ID's DUID bytes and the transaction
 * ID, and keeps open requests in a bounded pending table. Requests open transactions under clients
 * found by DUID and first IAID. Answers attach to the matching transaction and feed the answering
 * server's SOLICIT counts and LatencyStats. Text and Json only read the accumulated vectors, so
 * either may be called at any point.
 */
#include "decode/summary.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "base/text.h"
#include "decode/json.h"
#include "dhcp6/message.h"
#include "dhcp6/names.h"
#include "utils/anonymize.h"

namespace decode {
namespace {

using dhcp6::ClientServerMessage;

// True for the message types a client sends; Add treats these as requests that open or repeat a
// transaction.
bool isClientMessage(uint8_t type) {
  switch (type) {
    case 1:   // SOLICIT
    case 3:   // REQUEST
    case 4:   // CONFIRM
    case 5:   // RENEW
    case 6:   // REBIND
    case 8:   // RELEASE
    case 9:   // DECLINE
    case 11:  // INFORMATION-REQUEST
      return true;
    default:
      return false;
  }
}
// Types counted as answers from a server; a type in neither list is counted in
// messages_without_client_.
bool isServerMessage(uint8_t type) { return type == 2 || type == 7 || type == 10; }

// The client/server message inside any relay levels, or null when a relay
// message carries none.
const ClientServerMessage* innermost(const dhcp6::Message& m) {
  const dhcp6::Message* at = &m;
  // Each pass unwraps one relay level through its first Relay Message option, so a message under
  // two relay levels takes three passes.
  for (;;) {
    if (auto* cs = std::get_if<ClientServerMessage>(at)) return cs;
    const auto& relay = std::get<dhcp6::RelayMessage>(*at);
    const dhcp6::Message* inner = nullptr;
    for (const dhcp6::Option& o : relay.options)
      if (auto* r = std::get_if<dhcp6::RelayMessageOption>(&o.body)) {
        inner = &r->message;
        break;
      }
    // A relay without a Relay Message option ends the walk with null, which Add counts as a
    // message without a client.
    if (inner == nullptr) return nullptr;
    at = inner;
  }
}

// The DUID of the first option with this code, or null when that option is absent or its body is
// not a DUID; Add uses code 1 for the client and 2 for the Server ID.
const dhcp6::Duid* duidOption(const ClientServerMessage& m, uint16_t code) {
  const dhcp6::Option* o = dhcp6::FirstOption(m.options, code);
  const auto* d = o != nullptr ? std::get_if<dhcp6::DuidOption>(&o->body) : nullptr;
  return d != nullptr ? &d->duid : nullptr;
}

// Re-encodes the DUID to its wire bytes; these bytes are what client, server and pending keys
// hash, and what JSON shows.
base::Bytes duidBytes(const dhcp6::Duid& d) {
  base::Writer w;
  dhcp6::EncodeDuid(d, w);
  return std::move(w).Take();
}

// 64-bit FNV-1a over a then b, with the standard offset basis and prime.
uint64_t fnv1a(base::ByteView a, base::ByteView b) {
  uint64_t h = 1469598103934665603ull;
  for (uint8_t c : a) h = (h ^ c) * 1099511628211ull;
  // A 0xff byte between the inputs puts the boundary into the hash rather than hashing a plain
  // concatenation; with an empty b, as for servers, the hash covers the DUID and this byte.
  h = (h ^ 0xff) * 1099511628211ull;
  for (uint8_t c : b) h = (h ^ c) * 1099511628211ull;
  return h;
}

// duration_cast truncates toward zero, so 1.9 s gives 1.
int64_t seconds(base::Duration d) {
  return std::chrono::duration_cast<std::chrono::seconds>(d).count();
}

// The prefixes of the message's IA_PDs and every status code in it, at the
// top and inside IA_PD, IA_NA and their nested options.
void collect(const dhcp6::OptionList& list, std::vector<Summary::Prefix>& prefixes,
             std::vector<Summary::Status>& statuses, int depth) {
  // The top level is depth 0, and the options of an IA_PD, of its prefixes and of an IA_NA are one
  // deeper; lists below depth 3 are skipped, which bounds recursion through nested IAs.
  if (depth > 3) return;
  for (const dhcp6::Option& o : list) {
    if (auto* st = std::get_if<dhcp6::StatusCode>(&o.body)) {
      statuses.push_back({st->code, st->message});
    } else if (auto* pd = std::get_if<dhcp6::IaPd>(&o.body)) {
      // Prefixes come only from the IA_PD's direct children; each prefix's own options are then
      // searched for statuses.
      for (const dhcp6::Option& inner : pd->options)
        if (auto* p = std::get_if<dhcp6::IaPrefix>(&inner.body)) {
          prefixes.push_back({p->prefix, seconds(p->preferred), seconds(p->valid)});
          collect(p->options, prefixes, statuses, depth + 1);
        }
      // This second pass over the same options matches only status codes and nested IAs, never IA
      // prefixes, so no prefix is collected twice.
      collect(pd->options, prefixes, statuses, depth + 1);
    } else if (auto* na = std::get_if<dhcp6::IaNa>(&o.body)) {
      // For IA_NA only statuses are gathered; its addresses are not reported.
      collect(na->options, prefixes, statuses, depth + 1);
    }
  }
}

// An IA_PD's IAID wins over an IA_NA's wherever each sits in the list; with neither present there
// is no IAID.
std::optional<dhcp6::Iaid> firstIaid(const ClientServerMessage& m) {
  for (const dhcp6::Option& o : m.options)
    if (auto* pd = std::get_if<dhcp6::IaPd>(&o.body)) return pd->iaid;
  for (const dhcp6::Option& o : m.options)
    if (auto* na = std::get_if<dhcp6::IaNa>(&o.body)) return na->iaid;
  return std::nullopt;
}

std::string addressText(const capture::Address& a) { return utils::IPText(a); }

}  // namespace

// ---- Latency -----------------------------------------------------------------

// Values below 128 us have a bucket each; above, each power of two has 64
// buckets, so a bucket is at most 1/64 of its value wide.
size_t LatencyStats::bucketOf(uint64_t us) {
  if (us < 128) return static_cast<size_t>(us);
  // For 1000 us, bit_width is 10, so e is 3 and 1000 >> 3 is 125. The bucket is then 128 + 2*64 +
  // 61 = 317. For 128 us, e is 1 and the bucket is 128.
  const int e = std::bit_width(us) - 7;  // shift that leaves 7 significant bits
  return 128 + static_cast<size_t>(e - 1) * 64 + static_cast<size_t>((us >> e) - 64);
}
uint64_t LatencyStats::bucketValue(size_t bucket) {
  if (bucket < 128) return bucket;
  // Inverts bucketOf to the bucket's lowest value: bucket 317 gives e = 3 and (64 + 61) << 3 =
  // 1000 us, so 1000 to 1007 us all report 1000.
  const size_t e = (bucket - 128) / 64 + 1;
  return (uint64_t{64} + (bucket - 128) % 64) << e;
}

void LatencyStats::Add(int64_t ns) {
  // A clock step backwards counts as no delay.
  ns = std::max<int64_t>(ns, 0);
  ++count_;
  if (exact_.size() < exact_limit_) {
    exact_.push_back(ns);
    return;
  }
  if (histogram_.empty()) {
    // Sized for the largest possible value: bucketOf(UINT64_MAX) is 128 + 56*64 + 63 = 3775, so
    // there are 3776 counters.
    histogram_.assign(bucketOf(UINT64_MAX) + 1, 0);
    // Samples are nanoseconds but buckets are microseconds; the division truncates, so 999 ns
    // lands in bucket 0.
    for (int64_t v : exact_) ++histogram_[bucketOf(static_cast<uint64_t>(v) / 1000)];
    exact_.clear();
    exact_.shrink_to_fit();
    // A limit of 0 keeps the size check above false from now on, so later samples go straight to
    // the histogram instead of refilling exact_.
    exact_limit_ = 0;
  }
  ++histogram_[bucketOf(static_cast<uint64_t>(ns) / 1000)];
}

int64_t LatencyStats::Quantile(double p) const {
  if (count_ == 0) return 0;
  // Nearest rank. With 100 samples, p = 99 gives rank 99. With 2 samples, p = 50 gives ceil(1.0) =
  // 1. The max keeps p = 0 at rank 1.
  const uint64_t rank =
      std::max<uint64_t>(1, static_cast<uint64_t>(std::ceil(p / 100.0 * static_cast<double>(count_))));
  if (histogram_.empty()) {
    // Works on a copy so the method stays const; nth_element puts the rank-th smallest at index
    // rank - 1 without a full sort.
    std::vector<int64_t> sorted = exact_;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(rank - 1),
                     sorted.end());
    return sorted[rank - 1];
  }
  uint64_t seen = 0;
  // The first bucket whose running count reaches the rank gives its lowest value, scaled back to
  // nanoseconds, so a result may sit up to 1/64 below the true sample.
  for (size_t b = 0; b < histogram_.size(); ++b) {
    seen += histogram_[b];
    if (seen >= rank) return static_cast<int64_t>(bucketValue(b) * 1000);
  }
  return 0;
}

// ---- Accumulating ------------------------------------------------------------

int32_t Summary::clientIndex(const base::Bytes& duid, const ClientServerMessage& m) {
  // 64-bit hashes as keys: no allocation per message, and a collision
  // among the few thousand itemised keys is out of reach.
  std::optional<dhcp6::Iaid> iaid = firstIaid(m);
  // A client is a DUID plus its first IAID: the same DUID with another IAID becomes a separate
  // client, and a message with no IA uses the DUID alone.
  const uint64_t key = iaid ? fnv1a(duid, *iaid) : fnv1a(duid, {});
  if (auto it = client_by_key_.find(key); it != client_by_key_.end()) return it->second;
  // Past the cap, -1 is returned and the caller counts the message as not itemised; clients
  // already itemised still match.
  if (clients_.size() >= limits_.clients) return -1;
  Client c;
  c.duid = duid;
  // Add calls this only after finding a Client ID in m, so there is an option to read here.
  c.duid_text = dhcp6::DuidText(*duidOption(m, 1));
  c.iaid = iaid;
  clients_.push_back(std::move(c));
  const auto index = static_cast<int32_t>(clients_.size() - 1);
  client_by_key_.emplace(key, index);
  return index;
}

size_t Summary::serverIndex(const base::Bytes& duid, const capture::Address& src) {
  // Every answer without a Server ID brings empty bytes and so shares a single entry, which Add
  // labels.
  const uint64_t key = fnv1a(duid, {});
  if (auto it = server_by_duid_.find(key); it != server_by_duid_.end()) return it->second;
  if (servers_.size() >= limits_.servers) {
    // One entry stands for every server past the cap.
    if (servers_.size() == limits_.servers) {
      Server other;
      other.duid_text = "(other servers)";
      other.src = src;
      other.latency = std::make_unique<LatencyStats>(limits_.exact_latencies);
      servers_.push_back(std::move(other));
    }
    return servers_.size() - 1;
  }
  Server s;
  s.duid = duid;
  s.src = src;
  s.latency = std::make_unique<LatencyStats>(limits_.exact_latencies);
  servers_.push_back(std::move(s));
  server_by_duid_.emplace(key, servers_.size() - 1);
  return servers_.size() - 1;
}

Summary::Pending* Summary::pending(uint64_t key, int64_t, bool create) {
  // An existing entry is returned as is even when create is set; Add then decides whether it is a
  // repeat or a new request.
  if (auto it = pending_.find(key); it != pending_.end()) return &it->second;
  if (!create) return nullptr;
  // Reserving the full table on first use lets it fill without rehashing.
  if (pending_.empty()) pending_.reserve(limits_.pending);
  // Full: the oldest request goes (an entry made again since has a newer seq
  // and stays).
  while (pending_.size() >= limits_.pending && !pending_order_.empty()) {
    // Records come off the deque in creation order. The seq comparison erases the entry only if it
    // is the one that record was made for.
    auto [old_key, seq] = pending_order_.front();
    pending_order_.pop_front();
    if (auto it = pending_.find(old_key); it != pending_.end() && it->second.seq == seq)
      pending_.erase(it);
  }
  // operator[] creates a default entry: client and transaction -1, no servers counted.
  Pending& p = pending_[key];
  // seq starts at 1 and only grows, so it orders entries by creation.
  p.seq = ++pending_seq_;
  pending_order_.emplace_back(key, p.seq);
  return &p;
}

void Summary::Add(int64_t time_ns, const capture::Address& src, const dhcp6::Message& m) {
  const ClientServerMessage* cs = innermost(m);
  if (cs == nullptr) {
    ++messages_without_client_;
    return;
  }
  // Both directions are identified by the Client ID, since answers carry the client's DUID too.
  const dhcp6::Duid* client_duid = duidOption(*cs, 1);
  const bool from_client = isClientMessage(cs->type);
  const bool from_server = isServerMessage(cs->type);
  if (client_duid == nullptr || (!from_client && !from_server)) {
    ++messages_without_client_;
    return;
  }
  const base::Bytes duid = duidBytes(*client_duid);
  // Request and answers share this key: the same client DUID bytes and the same transaction ID.
  const uint64_t key = fnv1a(duid, cs->xid);

  if (from_client) {
    Pending* p = pending(key, time_ns, true);
    // Only an itemised request of the same type counts as a repeat; another type under the same
    // key falls through and opens a new transaction.
    if (p != nullptr && p->client >= 0 && p->type == cs->type) {
      // A retransmission (or the same request seen again past a relay).
      p->last_ns = time_ns;
      if (p->transaction >= 0) ++clients_[static_cast<size_t>(p->client)]
                                     .transactions[static_cast<size_t>(p->transaction)]
                                     .sent;
      return;
    }
    // When the client cap is reached this is -1. Later copies of the request and its answers then
    // go to messages_not_itemised_.
    int32_t client = clientIndex(duid, *cs);
    int32_t transaction = -1;
    if (client >= 0) {
      Client& c = clients_[static_cast<size_t>(client)];
      // Once a client has transactions_per_client entries, further requests are only counted in
      // transactions_not_itemised.
      if (c.transactions.size() < limits_.transactions_per_client) {
        Transaction t;
        t.type = cs->type;
        t.xid = cs->xid;
        t.time_ns = time_ns;
        t.sent = 1;
        c.transactions.push_back(std::move(t));
        transaction = static_cast<int32_t>(c.transactions.size() - 1);
      } else {
        ++c.transactions_not_itemised;
      }
    } else {
      ++messages_not_itemised_;
    }
    if (p != nullptr) {
      // The whole entry is reset, which drops the servers already counted. seq is kept so the
      // deque record made at creation still matches for eviction.
      const uint64_t seq = p->seq;
      *p = Pending{};
      p->seq = seq;
      p->type = cs->type;
      // Both times start at this send; only last_ns moves on a repeat.
      p->first_ns = p->last_ns = time_ns;
      p->client = client;
      p->transaction = transaction;
    }
    return;
  }

  // An answer: the server by its Server ID, the transaction by client and
  // transaction ID.
  const dhcp6::Duid* server_duid = duidOption(*cs, 2);
  // Without a Server ID the bytes are empty, so all such answers share one server entry.
  const base::Bytes sduid = server_duid ? duidBytes(*server_duid) : base::Bytes{};
  const size_t server = serverIndex(sduid, src);
  Server& s = servers_[server];
  // New entries start with an empty label; the catch-all already has one and keeps it.
  if (s.duid_text.empty()) s.duid_text = server_duid ? dhcp6::DuidText(*server_duid) : "(no Server ID)";
  // Counted for every answer, matched or not, itemised or not.
  ++s.answers;

  Answer a;
  a.type = cs->type;
  a.server = server;
  a.src = src;
  collect(cs->options, a.prefixes, a.statuses, 0);

  // Answers never create entries, so an answer whose request was not seen, or was evicted, takes
  // the unmatched path below.
  Pending* p = pending(key, time_ns, false);
  if (p != nullptr) {
    // Clamped at 0; every matched answer feeds the server's latency, REPLY as well as ADVERTISE.
    a.latency_ns = std::max<int64_t>(time_ns - p->last_ns, 0);
    s.latency->Add(*a.latency_ns);
    const auto id = static_cast<uint16_t>(server);
    const auto seen = p->answered.begin() + p->answered_count;
    // A server is counted once per SOLICIT even if it answers each copy. Up to six distinct
    // servers are remembered; a seventh or later is counted again on each answer.
    if (p->type == dhcp6::kSolicit && std::find(p->answered.begin(), seen, id) == seen) {
      if (p->answered_count < p->answered.size()) p->answered[p->answered_count++] = id;
      ++s.solicits_answered;
      // An answer counts as with a prefix when any collected IA prefix holds a value, so a status
      // alone counts as without.
      bool with_prefix = std::any_of(a.prefixes.begin(), a.prefixes.end(),
                                     [](const Prefix& x) { return x.prefix.has_value(); });
      ++(with_prefix ? s.with_prefix : s.without_prefix);
    }
  }

  // A matched request hands on its client and transaction, either of which may be -1 when it was
  // not itemised.
  int32_t client = p != nullptr ? p->client : -1;
  int32_t transaction = p != nullptr ? p->transaction : -1;
  if (p == nullptr) {
    // The request was not seen: the answer opens a transaction of its own.
    client = clientIndex(duid, *cs);
    if (client >= 0) {
      Client& c = clients_[static_cast<size_t>(client)];
      // Several answers to the same unseen request, such as from two servers, join one
      // transaction: the last type-0 entry with this transaction ID.
      for (size_t i = 0; i < c.transactions.size(); ++i)
        if (c.transactions[i].xid == cs->xid && c.transactions[i].type == 0)
          transaction = static_cast<int32_t>(i);
      // A new answers-only transaction has type 0 and sent 0, which Text shows as a request not
      // seen.
      if (transaction < 0 && c.transactions.size() < limits_.transactions_per_client) {
        Transaction t;
        t.xid = cs->xid;
        t.time_ns = time_ns;
        c.transactions.push_back(std::move(t));
        transaction = static_cast<int32_t>(c.transactions.size() - 1);
      }
    }
  }
  // Each answer ends up either under a transaction or in messages_not_itemised_, so the totals
  // still cover it.
  if (client < 0 || transaction < 0) {
    ++messages_not_itemised_;
    return;
  }
  clients_[static_cast<size_t>(client)].transactions[static_cast<size_t>(transaction)]
      .answers.push_back(std::move(a));
}

// ---- Text ----------------------------------------------------------------------

namespace {

std::string durationText(int64_t ns) { return base::DurationText(base::Duration(ns)); }

// Lines for one answer, indented under it: each prefix with its lifetimes built from seconds, then
// each status by name with its quoted message.
void appendPrefixes(std::string& out, const Summary::Answer& a) {
  for (const Summary::Prefix& p : a.prefixes) {
    out += "      prefix ";
    utils::AppendIPNetText(out, p.prefix);
    out += " preferred ";
    base::AppendDurationText(out, base::Seconds(p.preferred_s));
    out += " valid ";
    base::AppendDurationText(out, base::Seconds(p.valid_s));
    out += '\n';
  }
  for (const Summary::Status& st : a.statuses) {
    out += "      status ";
    out += dhcp6::StatusCodeName(st.code);
    out += ' ';
    out += base::Quote(st.message);
    out += '\n';
  }
}

}  // namespace

// Clients come in order of first appearance, each with its transactions and answers, then the
// servers, then the totals.
std::string Summary::Text(const Totals& t) const {
  std::string out = "summary\n";
  for (const Client& c : clients_) {
    out += "client ";
    out += c.duid_text;
    if (c.iaid) {
      out += " IAID=";
      base::AppendHexByteText(out, *c.iaid);
    }
    out += '\n';
    for (const Transaction& tr : c.transactions) {
      out += "  ";
      // Type 0 marks a transaction opened by an answer.
      out += tr.type == 0 ? std::string("(request not seen)") : dhcp6::MessageTypeName(tr.type);
      out += ' ';
      out += dhcp6::TransactionIdText(tr.xid);
      out += " at ";
      out += TimeText(tr.time_ns);
      // Only repeated requests show a count; answers-only transactions have sent 0.
      if (tr.sent > 1) out += base::Sprintf(" (sent %u times)", tr.sent);
      out += '\n';
      for (const Answer& a : tr.answers) {
        // a.server came from serverIndex, and servers_ only grows, so the index still points at
        // its server.
        const Server& s = servers_[a.server];
        out += "    ";
        out += dhcp6::MessageTypeName(a.type);
        out += " from ";
        out += s.duid_text;
        out += " [";
        out += addressText(a.src);
        out += ']';
        // Absent when the request was not matched, so the latency part is left out.
        if (a.latency_ns) {
          out += " after ";
          out += durationText(*a.latency_ns);
        }
        out += '\n';
        appendPrefixes(out, a);
      }
    }
    if (c.transactions_not_itemised > 0)
      out += base::Sprintf("  (%llu more transactions not itemised)\n",
                    static_cast<unsigned long long>(c.transactions_not_itemised));
  }
  for (const Server& s : servers_) {
    out += "server ";
    out += s.duid_text;
    out += " [";
    out += addressText(s.src);
    out += "]\n";
    out += base::Sprintf("  answered %llu SOLICITs: %llu with a prefix, %llu without\n",
                  static_cast<unsigned long long>(s.solicits_answered),
                  static_cast<unsigned long long>(s.with_prefix),
                  static_cast<unsigned long long>(s.without_prefix));
    // With no matched answers the quantiles would read 0, so the answer count is printed instead.
    if (s.latency->Count() > 0)
      out += base::Sprintf("  latency median %s, p99 %s over %llu answers\n",
                    durationText(s.latency->Quantile(50)).c_str(),
                    durationText(s.latency->Quantile(99)).c_str(),
                    static_cast<unsigned long long>(s.latency->Count()));
    else
      out += base::Sprintf("  latency unknown: none of its %llu answers matched a request seen\n",
                    static_cast<unsigned long long>(s.answers));
  }
  out += "totals\n";
  // These two lines appear only when nonzero.
  if (messages_not_itemised_ > 0)
    out += base::Sprintf("  messages of clients or transactions not itemised %llu\n",
                  static_cast<unsigned long long>(messages_not_itemised_));
  if (messages_without_client_ > 0)
    out += base::Sprintf("  messages without a client (no Client ID, or not to or from one) %llu\n",
                  static_cast<unsigned long long>(messages_without_client_));
  // Unfragmented frames are derived as frames minus fragments, which relies on the caller's Totals
  // adding up.
  out += base::Sprintf("  frames %llu: %llu unfragmented, %llu fragments\n",
                static_cast<unsigned long long>(t.frames),
                static_cast<unsigned long long>(t.frames - t.fragments),
                static_cast<unsigned long long>(t.fragments));
  if (t.fragments > 0)
    out += base::Sprintf(
                  "  fragments %llu: %llu reassembled into %llu datagrams, %llu dropped, %llu "
                  "incomplete\n",
                  static_cast<unsigned long long>(t.fragments),
                  static_cast<unsigned long long>(t.fragments_used),
                  static_cast<unsigned long long>(t.reassembled),
                  static_cast<unsigned long long>(t.fragments_dropped),
                  static_cast<unsigned long long>(t.fragments_pending));
  // The datagram total is the sum of its three parts; the caller's Totals make it equal
  // unfragmented plus reassembled.
  out += base::Sprintf(
                "  datagrams %llu: %llu DHCPv6 messages decoded, %llu undecodable, %llu not "
                "DHCPv6\n",
                static_cast<unsigned long long>(t.decoded + t.undecodable + t.not_dhcpv6),
                static_cast<unsigned long long>(t.decoded),
                static_cast<unsigned long long>(t.undecodable),
                static_cast<unsigned long long>(t.not_dhcpv6));
  return out;
}

}  // namespace decode

// ---- JSON ----------------------------------------------------------------------

namespace decode {

// Carries the same data as Text in one JSON object. Values left out there appear here as null, and
// raw DUID bytes and numeric status codes are written beside the names.
std::string Summary::Json(const Totals& t) const {
  rapidjson::StringBuffer buffer;
  JsonWriter w(buffer);
  // Writes a key followed by an unsigned 64-bit value.
  auto u64 = [&](std::string_view key, uint64_t v) {
    JsonKey(w, key);
    w.Uint64(v);
  };
  w.StartObject();
  JsonKey(w, "summary");
  w.StartObject();
  JsonKey(w, "clients");
  w.StartArray();
  for (const Client& c : clients_) {
    w.StartObject();
    JsonKey(w, "duid");
    JsonHex(w, c.duid);
    JsonWireText(w, "duid_text", c.duid_text);
    JsonKey(w, "iaid");
    if (c.iaid)
      JsonString(w, base::HexByteText(*c.iaid));
    else
      w.Null();
    JsonKey(w, "transactions");
    w.StartArray();
    for (const Transaction& tr : c.transactions) {
      w.StartObject();
      JsonKey(w, "type");
      // null for an answers-only transaction, where Text prints that the request was not seen.
      if (tr.type == 0)
        w.Null();
      else
        JsonString(w, dhcp6::MessageTypeName(tr.type));
      JsonKey(w, "xid");
      JsonString(w, dhcp6::TransactionIdText(tr.xid));
      JsonKey(w, "time");
      JsonString(w, TimeText(tr.time_ns));
      u64("sent", tr.sent);
      JsonKey(w, "answers");
      w.StartArray();
      for (const Answer& a : tr.answers) {
        const Server& s = servers_[a.server];
        w.StartObject();
        JsonKey(w, "type");
        JsonString(w, dhcp6::MessageTypeName(a.type));
        JsonKey(w, "server_duid");
        // Empty bytes for answers without a Server ID and for the catch-all.
        JsonHex(w, s.duid);
        JsonKey(w, "source");
        JsonAddress(w, a.src);
        JsonKey(w, "latency_ns");
        if (a.latency_ns)
          w.Int64(*a.latency_ns);
        else
          w.Null();
        JsonKey(w, "prefixes");
        w.StartArray();
        for (const Prefix& p : a.prefixes) {
          w.StartObject();
          JsonKey(w, "prefix");
          if (p.prefix)
            JsonString(w, utils::IPNetText(p.prefix));
          else
            w.Null();
          JsonKey(w, "preferred");
          w.Int64(p.preferred_s);
          JsonKey(w, "valid");
          w.Int64(p.valid_s);
          w.EndObject();
        }
        w.EndArray();
        JsonKey(w, "statuses");
        w.StartArray();
        for (const Status& st : a.statuses) {
          w.StartObject();
          JsonKey(w, "status");
          w.Uint(st.code);
          JsonKey(w, "status_name");
          JsonString(w, dhcp6::StatusCodeName(st.code));
          JsonWireText(w, "message", st.message);
          w.EndObject();
        }
        w.EndArray();
        w.EndObject();
      }
      w.EndArray();
      w.EndObject();
    }
    w.EndArray();
    u64("transactions_not_itemised", c.transactions_not_itemised);
    w.EndObject();
  }
  w.EndArray();
  JsonKey(w, "servers");
  w.StartArray();
  for (const Server& s : servers_) {
    w.StartObject();
    JsonKey(w, "duid");
    JsonHex(w, s.duid);
    JsonWireText(w, "duid_text", s.duid_text);
    JsonKey(w, "source");
    JsonAddress(w, s.src);
    u64("solicits_answered", s.solicits_answered);
    u64("with_prefix", s.with_prefix);
    u64("without_prefix", s.without_prefix);
    u64("answers", s.answers);
    u64("latencies", s.latency->Count());
    JsonKey(w, "latency_median_ns");
    // Quantiles only when samples exist; otherwise null rather than 0.
    if (s.latency->Count() > 0)
      w.Int64(s.latency->Quantile(50));
    else
      w.Null();
    JsonKey(w, "latency_p99_ns");
    if (s.latency->Count() > 0)
      w.Int64(s.latency->Quantile(99));
    else
      w.Null();
    w.EndObject();
  }
  w.EndArray();
  JsonKey(w, "totals");
  w.StartObject();
  u64("frames", t.frames);
  u64("fragments", t.fragments);
  // fragments_used is written as fragments_reassembled and fragments_pending as
  // fragments_incomplete.
  u64("fragments_reassembled", t.fragments_used);
  u64("fragments_dropped", t.fragments_dropped);
  u64("fragments_incomplete", t.fragments_pending);
  u64("reassembled_datagrams", t.reassembled);
  u64("decoded", t.decoded);
  u64("undecodable", t.undecodable);
  u64("not_dhcpv6", t.not_dhcpv6);
  u64("messages_not_itemised", messages_not_itemised_);
  u64("messages_without_client", messages_without_client_);
  w.EndObject();
  w.EndObject();
  w.EndObject();
  // Copies GetSize bytes, so the result is exactly the written JSON.
  return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace decode
