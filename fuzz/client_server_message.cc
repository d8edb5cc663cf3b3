// A received datagram as the receive task decodes it: client/server framing
// with the option dispatch at every level. Whatever decodes must print in
// both text forms (the trace), go through the prefix report, and survive the
// round trip (check.h).
#include <cstddef>
#include <cstdint>

#include "check.h"
#include "dhcp6/message.h"
#include "probe/report.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto m = dhcp6::DecodeClientServerMessage(base::ByteView(data, size));
  if (!m) return 0;

  std::string long_text = dhcp6::LongText(*m, 0);
  fuzz::Check(long_text.starts_with("Message{\n") && long_text.ends_with("\n}"),
              "a message's long form is framed by Message{ and }");
  fuzz::Check(dhcp6::ShortText(*m).starts_with("Message(MessageType="),
              "a message's short form names its type");
  fuzz::Check(dhcp6::OptionListShortText(m->options).starts_with("["),
              "an option list's short form is bracketed");

  // The report encodes the first IA_PD again and reads it afresh; an IA_PD
  // that decoded once must read back.
  auto report = probe::ReportLines(*m, "1357");
  fuzz::Check(report || report.error().message != "cant parse iadp",
              "a decoded IA_PD reads back in the report");

  fuzz::CheckRoundTrip(
      *m, [](base::ByteView b) { return dhcp6::DecodeClientServerMessage(b); },
      [](const dhcp6::ClientServerMessage& v, base::Writer& w) { dhcp6::Encode(v, w); });
  return 0;
}
