// Benchmarks of the message codec and the text forms, on three messages:
//   advertise    122 bytes, an ADVERTISE a Kea server sent (the probe's case)
//   heavy_inner  1161 bytes, 41 options of most kinds, nested lists included
//   heavy_relay  heavy_inner inside two RELAY-REPL levels
// Each benchmark reports bytes per second (of the input message) and heap
// allocations per iteration ("allocs"). scripts/bench runs them and holds the
// medians against their budgets.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <variant>

#include "alloc_counter.h"
#include "base/bytes.h"
#include "base/testing.h"
#include "dhcp6/message.h"
#include "dhcp6/option.h"
#include "client/solicit.h"
#include "probe/report.h"

namespace {

using base::Bytes;
using base::ByteView;

Bytes loadHex(const std::string& name) {
  std::ifstream in(std::string(PDSCOUT_BENCH_DATA) + "/" + name + ".hex");
  std::stringstream text;
  text << in.rdbuf();
  Bytes b = base::Hex(text.str());
  if (b.empty()) {
    std::fprintf(stderr, "bench data %s missing or empty\n", name.c_str());
    std::exit(1);
  }
  return b;
}

// Reports the counters every benchmark here carries. `bytes` is the size of
// the message the benchmark works on.
class Counters {
 public:
  explicit Counters(benchmark::State& state) : state_(state), start_(bench::AllocationCount()) {}
  void Finish(size_t bytes) {
    const uint64_t allocs = bench::AllocationCount() - start_;
    state_.SetBytesProcessed(static_cast<int64_t>(state_.iterations() * bytes));
    state_.counters["allocs"] =
        benchmark::Counter(static_cast<double>(allocs), benchmark::Counter::kAvgIterations);
  }

 private:
  benchmark::State& state_;
  uint64_t start_;
};

void fail(benchmark::State& state, const std::string& why) { state.SkipWithError(why.c_str()); }

// A bare walk over the option headers of a client/server message: the least
// any decoder must do, for scale.
void headerWalk(benchmark::State& state, const Bytes& data) {
  Counters c(state);
  for (auto _ : state) {
    size_t pos = 4, options = 0;
    const uint8_t* p = data.data();
    while (data.size() - pos >= 4) {
      size_t len = size_t{p[pos + 2]} << 8 | p[pos + 3];
      pos += 4 + len;
      ++options;
      if (pos > data.size()) break;
    }
    benchmark::DoNotOptimize(options);
  }
  c.Finish(data.size());
}

void decodeClientServer(benchmark::State& state, const Bytes& data) {
  Counters c(state);
  for (auto _ : state) {
    auto m = dhcp6::DecodeClientServerMessage(data);
    if (!m) return fail(state, m.error().message);
    benchmark::DoNotOptimize(m);
  }
  c.Finish(data.size());
}

void decodeMessage(benchmark::State& state, const Bytes& data) {
  Counters c(state);
  for (auto _ : state) {
    auto m = dhcp6::DecodeMessage(data);
    if (!m) return fail(state, m.error().message);
    benchmark::DoNotOptimize(m);
  }
  c.Finish(data.size());
}

// What the trace does with a received message: decode, then the long form.
void decodeLongText(benchmark::State& state, const Bytes& data) {
  Counters c(state);
  for (auto _ : state) {
    auto m = dhcp6::DecodeMessage(data);
    if (!m) return fail(state, m.error().message);
    std::string text = dhcp6::MessageLongText(*m, 0);
    benchmark::DoNotOptimize(text);
  }
  c.Finish(data.size());
}

// The long form alone, of a message decoded once beforehand.
void longText(benchmark::State& state, const Bytes& data) {
  auto m = dhcp6::DecodeMessage(data);
  if (!m) return fail(state, m.error().message);
  Counters c(state);
  for (auto _ : state) {
    std::string text = dhcp6::MessageLongText(*m, 0);
    benchmark::DoNotOptimize(text);
  }
  c.Finish(data.size());
}

// A decoded message encoded again.
void encodeMessage(benchmark::State& state, const Bytes& data) {
  auto m = dhcp6::DecodeMessage(data);
  if (!m) return fail(state, m.error().message);
  Counters c(state);
  for (auto _ : state) {
    base::Writer w;
    dhcp6::EncodeMessage(*m, w);
    benchmark::DoNotOptimize(w.Data().data());
  }
  c.Finish(data.size());
}

// Fixed sources, so that every iteration builds the same SOLICIT.
const client::SolicitSources& fixedSources() {
  static const client::SolicitSources sources{
      [](std::span<uint8_t> out) -> base::Result<size_t> {
        for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<uint8_t>(0xa0 + i);
        return out.size();
      },
      [] { return std::chrono::system_clock::time_point(std::chrono::seconds(1700000000)); }};
  return sources;
}

// The probe's SOLICIT (default hint ::/64) built and encoded, as Solicit does
// before sending.
void encodeSolicit(benchmark::State& state) {
  const Bytes hw = base::Hex("02 00 00 00 00 01");
  const auto hint = utils::ParsePrefix("::/64");
  if (!hint) return fail(state, hint.error().message);
  const std::vector<client::MessageModifier> modifiers = {
      client::WithIaPd({0x01, 0x00, 0x00, 0x00}, {client::IaPrefixFromHint(*hint)})};
  size_t size = 0;
  Counters c(state);
  for (auto _ : state) {
    auto m = client::NewSolicit(hw, modifiers, fixedSources());
    if (!m) return fail(state, m.error().message);
    Bytes wire = dhcp6::EncodeToBytes(*m);
    size = wire.size();
    benchmark::DoNotOptimize(wire.data());
  }
  c.Finish(size);
}

// The report on an ADVERTISE: first IA_PD encoded and decoded again, one
// line per prefix.
void reportLines(benchmark::State& state, const Bytes& data) {
  auto m = dhcp6::DecodeClientServerMessage(data);
  if (!m) return fail(state, m.error().message);
  Counters c(state);
  for (auto _ : state) {
    auto lines = probe::ReportLines(*m, "12345678");
    if (!lines) return fail(state, lines.error().message);
    benchmark::DoNotOptimize(lines);
  }
  c.Finish(data.size());
}

// The report's IA_PD step alone: the option's data encoded and read afresh.
void iaPdReencode(benchmark::State& state, const Bytes& data) {
  auto m = dhcp6::DecodeClientServerMessage(data);
  if (!m) return fail(state, m.error().message);
  const dhcp6::Option* iapd = nullptr;
  for (const dhcp6::Option& o : m->options)
    if (o.code == 25) {
      iapd = &o;
      break;
    }
  if (iapd == nullptr) return fail(state, "no IA_PD");
  size_t size = 0;
  Counters c(state);
  for (auto _ : state) {
    base::Writer w;
    std::visit([&w](const auto& body) { dhcp6::Encode(body, w); }, iapd->body);
    auto again = dhcp6::Decode<dhcp6::IaPd>(w.Data());
    if (!again) return fail(state, again.error().message);
    size = w.Size();
    benchmark::DoNotOptimize(again);
  }
  c.Finish(size);
}

}  // namespace

int main(int argc, char** argv) {
  static const Bytes advertise = loadHex("advertise");
  static const Bytes heavy_inner = loadHex("heavy_inner");
  static const Bytes heavy_relay = loadHex("heavy_relay");

  struct Input {
    const char* name;
    const Bytes* data;
  };
  const Input client_server[] = {{"advertise", &advertise}, {"heavy_inner", &heavy_inner}};
  const Input all[] = {
      {"advertise", &advertise}, {"heavy_inner", &heavy_inner}, {"heavy_relay", &heavy_relay}};

  for (const Input& in : client_server) {
    benchmark::RegisterBenchmark((std::string("HeaderWalk/") + in.name).c_str(), headerWalk,
                                 *in.data);
    benchmark::RegisterBenchmark((std::string("DecodeClientServerMessage/") + in.name).c_str(),
                                 decodeClientServer, *in.data);
  }
  for (const Input& in : all) {
    benchmark::RegisterBenchmark((std::string("DecodeMessage/") + in.name).c_str(), decodeMessage,
                                 *in.data);
    benchmark::RegisterBenchmark((std::string("DecodeLongText/") + in.name).c_str(),
                                 decodeLongText, *in.data);
    benchmark::RegisterBenchmark((std::string("LongText/") + in.name).c_str(), longText, *in.data);
    benchmark::RegisterBenchmark((std::string("EncodeMessage/") + in.name).c_str(), encodeMessage,
                                 *in.data);
  }
  benchmark::RegisterBenchmark("EncodeSolicit", encodeSolicit);
  benchmark::RegisterBenchmark("ReportLines/advertise", reportLines, advertise);
  benchmark::RegisterBenchmark("IaPdReencode/advertise", iaPdReencode, advertise);

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
