/*
 * Turns captured frames into per-datagram output and an end-of-run summary. Frame hands each frame
 * to the walker, and datagrams with port 546 or 547 at either end go to datagram. That method
 * decodes the payload, or records why it could not, updates totals_ and summary_, then appends a
 * text block or one JSON line to out_. out_ goes to the sink once it reaches kFlushAt bytes, on
 * Flush, or in Finish. Finish refreshes the fragment counts from the walker's reassembly state
 * before writing the summary, so it belongs after the last Frame.
 */
#include "decode/decoder.h"

#include "base/text.h"
#include "decode/json.h"
#include "dhcp6/text_forms.h"
#include "dhcp6/message.h"
#include "utils/anonymize.h"

namespace decode {
namespace {

constexpr uint16_t kClientPort = 546;
constexpr uint16_t kServerPort = 547;
// Output is handed on in pieces about this large.
constexpr size_t kFlushAt = 1 << 16;

// Either port on either end is enough, so a relay datagram from 547 to 547 qualifies, as does one
// from 546 to any other port.
bool isDhcpv6(const capture::Datagram& d) {
  return d.src_port == kClientPort || d.src_port == kServerPort || d.dst_port == kClientPort ||
         d.dst_port == kServerPort;
}

}  // namespace

void AppendHeaderLine(std::string& out, int64_t time_ns, const capture::Datagram& d) {
  AppendTimeText(out, time_ns);
  out += " [";
  utils::AppendIPText(out, d.src);
  out += "]:";
  base::AppendDecimal(out, d.src_port);
  out += " > [";
  utils::AppendIPText(out, d.dst);
  out += "]:";
  base::AppendDecimal(out, d.dst_port);
  out += " length ";
  base::AppendDecimal(out, d.length);
  // The marker follows the length, so the rest of the line keeps the same layout whether or not
  // the datagram was reassembled.
  if (d.reassembled) out += " reassembled";
}

std::string CutReason(const capture::Datagram& d) {
  // The payload is what the capture kept and the length is the UDP length, so a datagram cut to 5
  // of 8 bytes reads "have 5 bytes, want 8 bytes".
  return base::Sprintf("datagram cut short by the capture: have %zu bytes, want %u bytes",
                       d.payload.size(), d.length);
}

Decoder::Decoder(DecoderOptions options, std::function<void(std::string_view)> sink)
    : options_(options), sink_(std::move(sink)), summary_(options.limits) {
  // The extra room lets the last datagram before a flush usually fit without a reallocation; a
  // larger block still grows the string.
  out_.reserve(kFlushAt + 4096);
}

int Decoder::Frame(uint32_t link_type, int64_t time_ns, base::ByteView frame) {
  ++totals_.frames;
  capture::Datagram d;
  switch (walker_.Walk(link_type, time_ns, frame, d)) {
    case capture::FrameOutcome::kDatagram:
      if (isDhcpv6(d)) {
        datagram(time_ns, d);
        return 1;
      }
      // A UDP datagram on other ports is counted with non-UDP and malformed frames as not DHCPv6.
      ++totals_.not_dhcpv6;
      return 0;
    case capture::FrameOutcome::kNotUdp:
    case capture::FrameOutcome::kMalformed:
      ++totals_.not_dhcpv6;
      return 0;
    // Fragments add nothing to the datagram totals; their counts come from the reassembly stats in
    // Counts, and a completed reassembly comes back as kDatagram.
    case capture::FrameOutcome::kFragmentHeld:
    case capture::FrameOutcome::kFragmentDropped:
      return 0;
  }
  // Reached only for a value outside the listed outcomes.
  return 0;
}

void Decoder::headerLine(int64_t time_ns, const capture::Datagram& d) {
  AppendHeaderLine(out_, time_ns, d);
  out_ += '\n';
}

void Decoder::datagram(int64_t time_ns, const capture::Datagram& d) {
  // True when the capture kept fewer bytes than the UDP length states, for example 5 of 8; such a
  // payload is never handed to the codec.
  const bool cut = d.payload.size() < d.length;
  base::Result<dhcp6::Message> m =
      cut ? base::Result<dhcp6::Message>(base::Error{CutReason(d)}) : dhcp6::DecodeMessage(d.payload);
  if (m) {
    ++totals_.decoded;
    // Only decoded messages reach the summary; undecodable ones only raise the count.
    summary_.Add(time_ns, d.src, *m);
  } else {
    ++totals_.undecodable;
  }
  // The counts above are kept in summary-only mode too, and out_ stays empty until Finish.
  if (options_.summary_only) return;

  if (options_.format == Format::kText) {
    headerLine(time_ns, d);
    if (m) {
      dhcp6::AppendLongText(out_, *m, 0);
      out_ += '\n';
    } else {
      out_ += "undecodable: ";
      out_ += m.error().message;
      out_ += '\n';
    }
  } else {
    // Each datagram gets its own buffer and writer, so each appended line is one complete object.
    rapidjson::StringBuffer buffer;
    JsonWriter w(buffer);
    w.StartObject();
    JsonKey(w, "time");
    std::string time;
    AppendTimeText(time, time_ns);
    JsonString(w, time);
    JsonKey(w, "src");
    JsonAddress(w, d.src);
    JsonKey(w, "src_port");
    w.Uint(d.src_port);
    JsonKey(w, "dst");
    JsonAddress(w, d.dst);
    JsonKey(w, "dst_port");
    w.Uint(d.dst_port);
    JsonKey(w, "length");
    w.Uint(d.length);
    JsonKey(w, "reassembled");
    w.Bool(d.reassembled);
    if (m) {
      JsonKey(w, "message");
      JsonMessage(w, *m);
    } else {
      // The codec's reason goes through JsonWireText, so a reason that is not valid UTF-8 lands
      // under "undecodable_hex".
      JsonWireText(w, "undecodable", m.error().message);
    }
    w.EndObject();
    out_.append(buffer.GetString(), buffer.GetSize());
    out_ += '\n';
  }
  // Only here and in Finish is output handed on during a run, so the sink sees whole lines.
  maybeFlush();
}

void Decoder::maybeFlush() {
  if (out_.size() >= kFlushAt) Flush();
}

void Decoder::Flush() {
  // An empty buffer never reaches the sink.
  if (out_.empty()) return;
  sink_(out_);
  out_.clear();
}

// Not const: each call copies the walker's current reassembly figures into totals_ before
// returning it.
const Totals& Decoder::Counts() {
  const capture::ReassemblyStats& r = walker_.Reassembly().Stats();
  totals_.fragments = r.fragments;
  totals_.fragments_used = r.used;
  totals_.fragments_dropped = r.dropped;
  totals_.fragments_pending = walker_.Reassembly().Pending();
  totals_.reassembled = r.reassembled;
  return totals_;
}

void Decoder::Finish() {
  const Totals& t = Counts();
  if (options_.format == Format::kText) {
    // Separates the summary from the per-datagram output; any frame triggers it, even if none was
    // DHCPv6.
    if (!options_.summary_only && totals_.frames > 0) out_ += '\n';
    out_ += summary_.Text(t);
  } else {
    out_ += summary_.Json(t);
    out_ += '\n';
  }
  Flush();
}

}  // namespace decode
