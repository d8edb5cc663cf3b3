// Captured frames: the frame walker, the IPv6 fragment reassembly and the
// decoder's outputs over them. A capture file is untrusted input exactly
// like a datagram. The input is a link-type selector byte, then frames, each
// a 2-byte big-endian length and that many bytes (a length past the end takes
// what is left); frames are fed in order, each a millisecond after the last,
// through both output forms and the summary. Properties: nothing crashes,
// and the totals add up.
#include <cstddef>
#include <cstdint>
#include <string>

#include "capture/frame.h"
#include "check.h"
#include "decode/decoder.h"

namespace {

constexpr uint32_t kLinks[] = {capture::kLinkEthernet, capture::kLinkLinuxSll,
                               capture::kLinkLinuxSll2, capture::kLinkRaw,
                               capture::kLinkNull,     capture::kLinkLoop};

void run(decode::Format format, const uint8_t* data, size_t size) {
  decode::DecoderOptions options;
  options.format = format;
  // Small limits, so that the fuzzer reaches eviction and the caps.
  options.limits.clients = 4;
  options.limits.transactions_per_client = 2;
  options.limits.servers = 2;
  options.limits.pending = 8;
  options.limits.exact_latencies = 2;
  size_t written = 0;
  decode::Decoder decoder(options, [&](std::string_view text) { written += text.size(); });
  const uint32_t link = kLinks[data[0] % std::size(kLinks)];
  size_t pos = 1;
  int64_t time_ns = 1'700'000'000'000'000'000;
  uint64_t messages = 0;
  while (pos + 2 <= size) {
    size_t len = size_t{data[pos]} << 8 | data[pos + 1];
    pos += 2;
    len = std::min(len, size - pos);
    messages += static_cast<uint64_t>(decoder.Frame(link, time_ns, base::ByteView(data + pos, len)));
    pos += len;
    time_ns += 1'000'000;
  }
  decoder.Finish();
  const decode::Totals& t = decoder.Counts();
  fuzz::Check(t.decoded + t.undecodable == messages, "every DHCPv6 message is counted once");
  fuzz::Check(t.frames - t.fragments + t.reassembled == t.decoded + t.undecodable + t.not_dhcpv6,
              "datagrams add up");
  fuzz::Check(t.fragments == t.fragments_used + t.fragments_dropped + t.fragments_pending,
              "fragments add up");
  fuzz::Check(written > 0, "the summary is written");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  run(decode::Format::kText, data, size);
  run(decode::Format::kJson, data, size);
  return 0;
}
