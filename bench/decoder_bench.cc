// Benchmarks of pdscout-decode's flow over captured frames (Linux builds):
// each iteration feeds one frame of a fixed mix through the walker, the codec
// and the output of one mode, the way the program does for every frame it
// reads. The mix is the decoder's fixtures: the Kea exchange (four frames),
// the SOLICIT and ADVERTISE two relay levels deep in VLAN frames, and the
// malformed datagram. bench/decode_bench.py measures the whole program
// against tshark on a generated capture.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "capture/frame.h"
#include "decode/decoder.h"

namespace {

using Frame = std::vector<uint8_t>;

// The frames of a little-endian classic pcap file.
std::vector<Frame> readPcap(const std::string& name) {
  std::ifstream in(std::string(PDSCOUT_DECODE_FIXTURES) + "/" + name, std::ios::binary);
  const std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
  if (data.size() < 24) {
    std::fprintf(stderr, "fixture %s missing\n", name.c_str());
    std::exit(1);
  }
  auto u32 = [&](size_t at) {
    return uint32_t{data[at]} | uint32_t{data[at + 1]} << 8 | uint32_t{data[at + 2]} << 16 |
           uint32_t{data[at + 3]} << 24;
  };
  std::vector<Frame> frames;
  for (size_t pos = 24; pos + 16 <= data.size();) {
    const size_t len = u32(pos + 8);
    if (pos + 16 + len > data.size()) break;
    frames.emplace_back(data.begin() + static_cast<std::ptrdiff_t>(pos + 16),
                        data.begin() + static_cast<std::ptrdiff_t>(pos + 16 + len));
    pos += 16 + len;
  }
  return frames;
}

const std::vector<Frame>& mix() {
  static const std::vector<Frame> frames = [] {
    std::vector<Frame> all = readPcap("kea_exchange.pcap");
    all.resize(4);
    for (Frame& f : readPcap("relayed.pcap")) all.push_back(std::move(f));
    all.push_back(readPcap("malformed.pcap").at(0));
    return all;
  }();
  return frames;
}

void run(benchmark::State& state, decode::Format format, bool summary_only) {
  decode::DecoderOptions options;
  options.format = format;
  options.summary_only = summary_only;
  size_t written = 0;
  decode::Decoder decoder(options, [&](std::string_view text) { written += text.size(); });
  const std::vector<Frame>& frames = mix();
  size_t i = 0;
  int64_t time_ns = 1'700'000'000'000'000'000;
  for (auto _ : state) {
    const Frame& f = frames[i];
    benchmark::DoNotOptimize(decoder.Frame(capture::kLinkEthernet, time_ns, f));
    i = i + 1 == frames.size() ? 0 : i + 1;
    time_ns += 500'000;
  }
  decoder.Flush();
  benchmark::DoNotOptimize(written);
  state.SetItemsProcessed(state.iterations());
}

void BM_DecodeFrame_Text(benchmark::State& s) { run(s, decode::Format::kText, false); }
void BM_DecodeFrame_Json(benchmark::State& s) { run(s, decode::Format::kJson, false); }
void BM_DecodeFrame_Summary(benchmark::State& s) { run(s, decode::Format::kText, true); }

}  // namespace

BENCHMARK(BM_DecodeFrame_Text)->Name("DecodeFrame/text");
BENCHMARK(BM_DecodeFrame_Json)->Name("DecodeFrame/json");
BENCHMARK(BM_DecodeFrame_Summary)->Name("DecodeFrame/summary");
