// Encapsulated DHCPv4 Message (87, RFC 7341): one whole DHCPv4 message.
#include <string>

#include "dhcp4/message.h"
#include "dhcp6/text_forms.h"
#include "dhcp6/names.h"
#include "dhcp6/option.h"

namespace dhcp6 {

template <>
base::Result<Dhcp4MessageOption> Decode<Dhcp4MessageOption>(base::ByteView data) {
  auto m = dhcp4::Decode(data);
  if (!m) return m.error();
  return Dhcp4MessageOption{std::move(*m)};
}

void Encode(const Dhcp4MessageOption& v, base::Writer& w) { w.Append(dhcp4::Encode(*v.message)); }

// "%s: %v"
void AppendShortText(std::string& out, uint16_t code, const Dhcp4MessageOption& v) {
  AppendOptionCodeName(out, code);
  out += ": ";
  out += dhcp4::ShortText(*v.message);
}

// "%s: {%v%s}": the summary's field lines at indent+2, its option lines at
// indent+4, the closing brace alone at indent.
void AppendLongText(std::string& out, uint16_t code, const Dhcp4MessageOption& v, int indent) {
  AppendOptionCodeName(out, code);
  out += ": {";
  const size_t summary = out.size();
  dhcp4::AppendSummary(out, *v.message);
  dhcp4::ReindentTail(out, summary, indent + 2);
  out.append(static_cast<size_t>(indent), ' ');
  out += '}';
}

}  // namespace dhcp6
