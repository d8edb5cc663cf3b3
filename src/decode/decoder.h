// The decoder's flow for one capture: every frame through the walker, every
// UDP datagram on port 546 or 547 through the DHCPv6 codec, and what it
// shows: per datagram a header line and the message's long text form (or
// "undecodable: <reason>"), or a JSON line; at the end the summary. Pure:
// frames in, text out through a sink, so that tests and benchmarks feed it
// bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/bytes.h"
#include "capture/walker.h"
#include "decode/summary.h"

namespace decode {

enum class Format { kText, kJson };

struct DecoderOptions {
  Format format = Format::kText;
  bool summary_only = false;  // -s: nothing per datagram
  SummaryLimits limits;
};

class Decoder {
 public:
  // `sink` receives the output in pieces of whole lines.
  Decoder(DecoderOptions options, std::function<void(std::string_view)> sink);

  // One captured frame: the link type of its capture, the capture time, the
  // bytes kept. Returns the number of DHCPv6 messages (decoded or not) it
  // completed: 0 or 1.
  int Frame(uint32_t link_type, int64_t time_ns, base::ByteView frame);

  // Hands buffered output to the sink.
  void Flush();
  // Writes the summary (text or one JSON line) and flushes.
  void Finish();

  const Totals& Counts();

 private:
  void datagram(int64_t time_ns, const capture::Datagram& d);
  void headerLine(int64_t time_ns, const capture::Datagram& d);
  void maybeFlush();

  DecoderOptions options_;
  std::function<void(std::string_view)> sink_;
  capture::FrameWalker walker_;
  Summary summary_;
  Totals totals_;
  std::string out_;
};

// The header line of a datagram, without the newline:
// "2024-05-01T12:00:00.123456Z [fe80::1]:546 > [ff02::1:2]:547 length 98",
// and " reassembled" for a datagram put together from fragments.
void AppendHeaderLine(std::string& out, int64_t time_ns, const capture::Datagram& d);

// The reason for a datagram the capture cut short.
std::string CutReason(const capture::Datagram& d);

}  // namespace decode
