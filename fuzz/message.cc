// A message of either kind, chosen by its first byte, as a Relay Message
// option decodes its data: relay messages (12, 13) with their nested options
// and relayed messages, client/server messages otherwise. Whatever decodes
// must print in both text forms and survive the round trip (check.h).
#include <cstddef>
#include <cstdint>

#include "check.h"
#include "dhcp6/message.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto m = dhcp6::DecodeMessage(base::ByteView(data, size));
  if (!m) return 0;

  bool relay = std::holds_alternative<dhcp6::RelayMessage>(*m);
  fuzz::Check(relay == (data[0] == dhcp6::kRelayForw || data[0] == dhcp6::kRelayRepl),
              "the first byte chooses the kind of message");
  std::string long_text = dhcp6::MessageLongText(*m, 0);
  fuzz::Check(long_text.starts_with(relay ? "RelayMessage{\n" : "Message{\n") &&
                  long_text.ends_with("\n}"),
              "a message's long form is framed by its kind's braces");
  fuzz::Check(dhcp6::MessageShortText(*m).starts_with(relay ? "RelayMessage(" : "Message("),
              "a message's short form names its kind");

  // The same message as the data of a Relay Message option, at indent 4 as
  // it stands in a trace.
  dhcp6::Option relayed{9, dhcp6::RelayMessageOption{*m}};
  fuzz::Check(dhcp6::LongText(relayed, 4).starts_with("Relay Message: "),
              "a Relay Message option's long form starts with its name");
  (void)dhcp6::ShortText(relayed);

  fuzz::CheckRoundTrip(
      *m, [](base::ByteView b) { return dhcp6::DecodeMessage(b); },
      [](const dhcp6::Message& v, base::Writer& w) { dhcp6::EncodeMessage(v, w); });
  return 0;
}
