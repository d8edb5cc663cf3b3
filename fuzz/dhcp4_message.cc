// The DHCPv4 message that an Encapsulated DHCPv4 Message option carries
// (RFC 2131 layout, options up to an End option). Whatever decodes must print
// its short form, its summary and the option's long form at an indent, and
// come back equal from its encoding.
#include <cstddef>
#include <cstdint>

#include "check.h"
#include "dhcp4/message.h"
#include "dhcp6/option.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto m = dhcp4::Decode(base::ByteView(data, size));
  if (!m) return 0;

  fuzz::Check(dhcp4::ShortText(*m).starts_with("DHCPv4(xid=0x"), "the short form shows the xid");
  std::string summary = dhcp4::Summary(*m);
  fuzz::Check(summary.starts_with("DHCPv4 Message\n") && summary.ends_with("\n"),
              "the summary has its title and ends in a newline");
  dhcp6::Option carried{87, dhcp6::Dhcp4MessageOption{*m}};
  std::string long_text = dhcp6::LongText(carried, 6);
  fuzz::Check(long_text.ends_with("\n      }"), "the option's long form closes at its indent");
  (void)dhcp6::ShortText(carried);

  fuzz::CheckRoundTrip(
      *m, [](base::ByteView b) { return dhcp4::Decode(b); },
      [](const dhcp4::Message& v, base::Writer& w) { w.Append(dhcp4::Encode(v)); });
  return 0;
}
