// IA_NA, IA_TA and IA Address (RFC 8415).
//
// Decoding checks the wire layout only: every value is kept as received.
// Nested option lists go through the same option dispatch as a message's own
// list, so any kind may appear at any depth; a failure anywhere inside fails
// the enclosing option. Nested texts are appended as strings, never passed
// through %s, because texts taken off the wire may hold NUL bytes.
#include <cstdint>
#include <string>

#include "base/text.h"
#include "dhcp6/text_forms.h"
#include "dhcp6/names.h"
#include "dhcp6/option.h"
#include "dhcp6/wire_fields.h"
#include "utils/anonymize.h"

namespace dhcp6 {

using base::Reader;
using base::Result;
using base::Writer;

namespace {

// The nested list after a fixed part: the rest of the data.
Result<OptionList> nestedList(Reader& r) { return DecodeOptionList(r.Rest(), kOptionDispatch); }

// "IAID=%s T1=%s T2=%s"
void appendIaidAndTimes(std::string& out, const Iaid& iaid, Duration t1, Duration t2) {
  out += "IAID=";
  base::AppendHexByteText(out, iaid);
  out += " T1=";
  base::AppendDurationText(out, t1);
  out += " T2=";
  base::AppendDurationText(out, t2);
}

}  // namespace

// The option list text may hold bytes off the wire (NULs included), so it is
// appended rather than formatted.
// "%s: {IAID=%s T1=%s T2=%s Options=%s}"
void AppendIaShortText(std::string& out, uint16_t code, const Iaid& iaid, Duration t1,
                       Duration t2, const OptionList& options) {
  AppendOptionCodeName(out, code);
  out += ": {";
  appendIaidAndTimes(out, iaid, t1, t2);
  out += " Options=";
  AppendBracedOptionListShortText(out, options);
  out += '}';
}

// "%s: IAID=%s T1=%s T2=%s Options=%s"
void AppendIaLongText(std::string& out, uint16_t code, const Iaid& iaid, Duration t1, Duration t2,
                      const OptionList& options, int indent) {
  AppendOptionCodeName(out, code);
  out += ": ";
  appendIaidAndTimes(out, iaid, t1, t2);
  out += " Options=";
  AppendOptionListLongText(out, options, indent);
}

// ---- IA_NA (3): IAID, T1, T2, options ------------------------------------

template <>
Result<IaNa> Decode<IaNa>(base::ByteView data) {
  Reader r(data);
  IaNa v;
  auto fixed = ReadIaFixedPart(r);
  if (!fixed) return fixed.error();
  v.iaid = fixed->iaid;
  v.t1 = fixed->t1;
  v.t2 = fixed->t2;
  auto options = nestedList(r);
  if (!options) return options.error();
  v.options = std::move(*options);
  return v;
}

void Encode(const IaNa& v, Writer& w) {
  PutIaFixedPart(v.iaid, v.t1, v.t2, w);
  EncodeOptionList(v.options, w);
}

void AppendShortText(std::string& out, uint16_t code, const IaNa& v) {
  AppendIaShortText(out, code, v.iaid, v.t1, v.t2, v.options);
}

void AppendLongText(std::string& out, uint16_t code, const IaNa& v, int indent) {
  AppendIaLongText(out, code, v.iaid, v.t1, v.t2, v.options, indent);
}

// ---- IA_TA (4): IAID, options ---------------------------------------------

template <>
Result<IaTa> Decode<IaTa>(base::ByteView data) {
  Reader r(data);
  IaTa v;
  auto iaid = r.Fixed<4>();
  if (!iaid) return iaid.error();
  v.iaid = *iaid;
  auto options = nestedList(r);
  if (!options) return options.error();
  v.options = std::move(*options);
  return v;
}

void Encode(const IaTa& v, Writer& w) {
  w.Append(v.iaid);
  EncodeOptionList(v.options, w);
}

// The short form has a comma after the IAID, the long form none.
void AppendShortText(std::string& out, uint16_t code, const IaTa& v) {
  AppendOptionCodeName(out, code);
  out += ": {IAID=";
  base::AppendHexByteText(out, v.iaid);
  out += ", Options=";
  AppendBracedOptionListShortText(out, v.options);
  out += '}';
}

void AppendLongText(std::string& out, uint16_t code, const IaTa& v, int indent) {
  AppendOptionCodeName(out, code);
  out += ": IAID=";
  base::AppendHexByteText(out, v.iaid);
  out += " Options=";
  AppendOptionListLongText(out, v.options, indent);
}

// ---- IA Address (5): address, preferred and valid lifetime, options -------

template <>
Result<IaAddress> Decode<IaAddress>(base::ByteView data) {
  Reader r(data);
  IaAddress v;
  auto addr = r.Fixed<16>();
  if (!addr) return addr.error();
  v.addr = utils::IP(*addr);
  auto preferred = ReadSeconds(r);
  if (!preferred) return preferred.error();
  v.preferred = *preferred;
  auto valid = ReadSeconds(r);
  if (!valid) return valid.error();
  v.valid = *valid;
  auto options = nestedList(r);
  if (!options) return options.error();
  v.options = std::move(*options);
  return v;
}

void Encode(const IaAddress& v, Writer& w) {
  w.Append(utils::To16(v.addr));
  PutSeconds(v.preferred, w);
  PutSeconds(v.valid, w);
  EncodeOptionList(v.options, w);
}

namespace {

// Both forms share the braces around the fields; only the list inside
// differs.
void appendIaAddressHead(std::string& out, uint16_t code, const IaAddress& v) {
  AppendOptionCodeName(out, code);
  out += ": {IP=";
  utils::AppendIPText(out, v.addr.View());
  out += " PreferredLifetime=";
  base::AppendDurationText(out, v.preferred);
  out += " ValidLifetime=";
  base::AppendDurationText(out, v.valid);
  out += " Options=";
}

}  // namespace

void AppendShortText(std::string& out, uint16_t code, const IaAddress& v) {
  appendIaAddressHead(out, code, v);
  AppendBracedOptionListShortText(out, v.options);
  out += '}';
}

void AppendLongText(std::string& out, uint16_t code, const IaAddress& v, int indent) {
  appendIaAddressHead(out, code, v);
  AppendOptionListLongText(out, v.options, indent);
  out += '}';
}

}  // namespace dhcp6
