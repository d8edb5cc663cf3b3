// Prefix delegation (RFC 8415 section 21.21-21.22, first in RFC 3633): the
// IA_PD and the IA Prefix options it carries.
//
//   IA_PD data:     IAID (4) T1 (4) T2 (4) options...
//   IA Prefix data: preferred (4) valid (4) prefix-length (1) prefix (16) options...
//
// Nothing beyond the layout is checked: T1 above T2, a preferred lifetime
// above the valid one or host bits beyond the prefix length are kept as sent.
#include <algorithm>
#include <chrono>

#include "base/text.h"
#include "dhcp6/text_forms.h"
#include "dhcp6/names.h"
#include "dhcp6/option.h"
#include "dhcp6/wire_fields.h"
#include "utils/anonymize.h"

namespace dhcp6 {

using base::Error;
using base::Result;

// ---- IA_PD (25) -----------------------------------------------------------

template <>
Result<IaPd> Decode<IaPd>(base::ByteView data) {
  base::Reader r(data);
  IaPd v;
  auto fixed = ReadIaFixedPart(r);
  if (!fixed) return fixed.error();
  auto options = DecodeOptionList(r.Rest(), kOptionDispatch);
  if (!options) return options.error();
  v.iaid = fixed->iaid;
  v.t1 = fixed->t1;
  v.t2 = fixed->t2;
  v.options = std::move(*options);
  return v;
}

void Encode(const IaPd& v, base::Writer& w) {
  PutIaFixedPart(v.iaid, v.t1, v.t2, w);
  EncodeOptionList(v.options, w);
}

// The same text forms as IA_NA's.
void AppendShortText(std::string& out, uint16_t code, const IaPd& v) {
  AppendIaShortText(out, code, v.iaid, v.t1, v.t2, v.options);
}

void AppendLongText(std::string& out, uint16_t code, const IaPd& v, int indent) {
  AppendIaLongText(out, code, v.iaid, v.t1, v.t2, v.options, indent);
}

// ---- IA Prefix (26) -------------------------------------------------------

template <>
Result<IaPrefix> Decode<IaPrefix>(base::ByteView data) {
  base::Reader r(data);
  IaPrefix v;
  auto preferred = ReadSeconds(r);
  if (!preferred) return preferred.error();
  auto valid = ReadSeconds(r);
  if (!valid) return valid.error();
  auto length = r.U8();
  if (!length) return length.error();
  auto addr = r.Take(16);
  if (!addr) return addr.error();
  auto options = DecodeOptionList(r.Rest(), kOptionDispatch);
  if (!options) return options.error();
  v.preferred = *preferred;
  v.valid = *valid;
  // Length 0 is no prefix whatever the address bytes hold; above 128 the
  // address is kept without a mask. Host bits are never cleared.
  if (*length > 128) {
    v.prefix = utils::IPNet{utils::IP(*addr), utils::IP()};
  } else if (*length > 0) {
    v.prefix = utils::IPNet{utils::IP(*addr), utils::MaskOf(*length, 16)};
  }
  v.options = std::move(*options);
  return v;
}

// The length byte is the mask's run of leading ones, or 0 when there is no
// prefix or the mask is missing or not a run of ones followed by zeros; so a
// mask-less prefix comes back absent after decoding.
void Encode(const IaPrefix& v, base::Writer& w) {
  PutSeconds(v.preferred, w);
  PutSeconds(v.valid, w);
  uint8_t length = 0;
  std::array<uint8_t, 16> addr{};
  if (v.prefix) {
    if (auto bits = utils::PrefixLength(v.prefix->mask.View()); bits && *bits <= 255)
      length = static_cast<uint8_t>(*bits);
    addr = utils::To16(v.prefix->ip);
  }
  w.U8(length);
  w.Append(addr);
  EncodeOptionList(v.options, w);
}

// "%s: {PreferredLifetime=%s, ValidLifetime=%s, Prefix=%s, Options=%s}"
void AppendShortText(std::string& out, uint16_t code, const IaPrefix& v) {
  AppendOptionCodeName(out, code);
  out += ": {PreferredLifetime=";
  base::AppendDurationText(out, v.preferred);
  out += ", ValidLifetime=";
  base::AppendDurationText(out, v.valid);
  out += ", Prefix=";
  utils::AppendIPNetText(out, v.prefix);
  out += ", Options=";
  AppendBracedOptionListShortText(out, v.options);
  out += '}';
}

}  // namespace dhcp6
