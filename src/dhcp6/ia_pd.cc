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
#include "dhcp6/long_text.h"
#include "dhcp6/names.h"
#include "dhcp6/option.h"
#include "utils/anonymize.h"

namespace dhcp6 {

using base::Error;
using base::Result;

namespace {

Duration wireSeconds(uint32_t s) { return std::chrono::seconds(s); }

// A span as 32-bit whole seconds, rounded to the nearest second. Spans that
// do not fit (only ever built by hand, never decoded) are clamped rather
// than wrapped, so a huge lifetime never turns into a short one.
uint32_t toWireSeconds(Duration d) {
  constexpr int64_t kSecond = 1'000'000'000;
  int64_t ns = d.count();
  if (ns <= 0) return 0;
  int64_t s = ns / kSecond + (ns % kSecond >= kSecond / 2 ? 1 : 0);
  return static_cast<uint32_t>(std::min<int64_t>(s, UINT32_MAX));
}


}  // namespace

// ---- IA_PD (25) -----------------------------------------------------------

template <>
Result<IaPd> Decode<IaPd>(base::ByteView data) {
  base::Reader r(data);
  IaPd v;
  auto iaid = r.Fixed<4>();
  if (!iaid) return iaid.error();
  auto t1 = r.U32();
  if (!t1) return t1.error();
  auto t2 = r.U32();
  if (!t2) return t2.error();
  auto options = DecodeOptionList(r.Rest(), kOptionDispatch);
  if (!options) return options.error();
  v.iaid = *iaid;
  v.t1 = wireSeconds(*t1);
  v.t2 = wireSeconds(*t2);
  v.options = std::move(*options);
  return v;
}

void Encode(const IaPd& v, base::Writer& w) {
  w.Append(v.iaid);
  w.U32(toWireSeconds(v.t1));
  w.U32(toWireSeconds(v.t2));
  EncodeOptionList(v.options, w);
}

// The option list text may hold bytes off the wire (NULs included), so it is
// appended rather than formatted.
// "%s: {IAID=%s T1=%s T2=%s Options=%s}"
void AppendShortText(std::string& out, uint16_t code, const IaPd& v) {
  AppendOptionCodeName(out, code);
  out += ": {";
  AppendIaidAndTimesText(out, v.iaid, v.t1, v.t2);
  out += " Options=";
  AppendBracedOptionListShortText(out, v.options);
  out += '}';
}

// "%s: IAID=%s T1=%s T2=%s Options=%s"
void AppendLongText(std::string& out, uint16_t code, const IaPd& v, int indent) {
  AppendOptionCodeName(out, code);
  out += ": ";
  AppendIaidAndTimesText(out, v.iaid, v.t1, v.t2);
  out += " Options=";
  AppendOptionListLongText(out, v.options, indent);
}

// ---- IA Prefix (26) -------------------------------------------------------

template <>
Result<IaPrefix> Decode<IaPrefix>(base::ByteView data) {
  base::Reader r(data);
  IaPrefix v;
  auto preferred = r.U32();
  if (!preferred) return preferred.error();
  auto valid = r.U32();
  if (!valid) return valid.error();
  auto length = r.U8();
  if (!length) return length.error();
  auto addr = r.Take(16);
  if (!addr) return addr.error();
  auto options = DecodeOptionList(r.Rest(), kOptionDispatch);
  if (!options) return options.error();
  v.preferred = wireSeconds(*preferred);
  v.valid = wireSeconds(*valid);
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
  w.U32(toWireSeconds(v.preferred));
  w.U32(toWireSeconds(v.valid));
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
