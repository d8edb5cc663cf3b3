// IA_NA, IA_TA and IA Address (RFC 8415), Relay Message (RFC 8415) and the
// 4RD options (RFC 7600).
//
// Decoding checks the wire layout only: every value is kept as received.
// Nested option lists go through the same option dispatch as a message's own
// list, so any kind may appear at any depth; a failure anywhere inside fails
// the enclosing option. Nested texts are appended as strings, never passed
// through %s, because texts taken off the wire may hold NUL bytes.
#include <cstdint>
#include <string>

#include "base/text.h"
#include "dhcp6/long_text.h"
#include "dhcp6/message.h"
#include "dhcp6/names.h"
#include "dhcp6/option.h"
#include "utils/anonymize.h"

namespace dhcp6 {

using base::Reader;
using base::Result;
using base::Writer;

namespace {

// A 32-bit count of seconds off the wire; zero and all-ones mean nothing
// special.
Result<Duration> seconds32(Reader& r) {
  auto v = r.U32();
  if (!v) return v.error();
  return base::Seconds(*v);
}

// Whole seconds for the wire: rounded to the nearest second (halves away
// from zero), clamped to what 32 bits hold.
void putSeconds(Duration d, Writer& w) {
  constexpr int64_t kSecond = 1'000'000'000;
  int64_t ns = d.count();
  if (ns <= 0) {
    w.U32(0);
    return;
  }
  int64_t s = ns / kSecond + (ns % kSecond >= kSecond / 2 ? 1 : 0);
  w.U32(s > int64_t{UINT32_MAX} ? UINT32_MAX : static_cast<uint32_t>(s));
}

// The nested list after a fixed part: the rest of the data.
Result<OptionList> nestedList(Reader& r) { return DecodeOptionList(r.Rest(), kOptionDispatch); }

const char* boolText(bool b) { return b ? "true" : "false"; }

// A network's prefix length for the wire: leading one bits of a mask that is
// a run of ones, else 0 (no mask included).
uint8_t wirePrefixLength(const utils::IPNet& net) {
  return static_cast<uint8_t>(utils::PrefixLength(net.mask.View()).value_or(0));
}

// A 4-byte address field: 4 bytes unchanged, an IPv4-mapped address as its
// last 4 bytes, anything else as zeros.
void putIPv4(const utils::IP& ip, Writer& w) {
  if (ip.Is4()) {
    w.Append(ip.View());
  } else if (ip.size == 16 && ip.IsV4Mapped()) {
    w.Append(ip.View().subspan(12));
  } else {
    w.Zeros(4);
  }
}

// A network of `size` address bytes whose mask has `bits` leading ones, or
// no mask when `bits` is above the address width.
utils::IPNet ruleNet(base::ByteView addr, int bits) {
  int width = static_cast<int>(addr.size()) * 8;
  utils::IPNet net{utils::IP(addr), utils::IP()};
  if (bits <= width) net.mask = utils::MaskOf(bits, static_cast<int>(addr.size()));
  return net;
}

}  // namespace

void AppendIaidAndTimesText(std::string& out, const Iaid& iaid, Duration t1, Duration t2) {
  out += "IAID=";
  base::AppendHexByteText(out, iaid);
  out += " T1=";
  base::AppendDurationText(out, t1);
  out += " T2=";
  base::AppendDurationText(out, t2);
}

// ---- IA_NA (3): IAID, T1, T2, options ------------------------------------

template <>
Result<IaNa> Decode<IaNa>(base::ByteView data) {
  Reader r(data);
  IaNa v;
  auto iaid = r.Fixed<4>();
  if (!iaid) return iaid.error();
  v.iaid = *iaid;
  auto t1 = seconds32(r);
  if (!t1) return t1.error();
  v.t1 = *t1;
  auto t2 = seconds32(r);
  if (!t2) return t2.error();
  v.t2 = *t2;
  auto options = nestedList(r);
  if (!options) return options.error();
  v.options = std::move(*options);
  return v;
}

void Encode(const IaNa& v, Writer& w) {
  w.Append(v.iaid);
  putSeconds(v.t1, w);
  putSeconds(v.t2, w);
  EncodeOptionList(v.options, w);
}

void AppendShortText(std::string& out, uint16_t code, const IaNa& v) {
  AppendOptionCodeName(out, code);
  out += ": {";
  AppendIaidAndTimesText(out, v.iaid, v.t1, v.t2);
  out += " Options=";
  AppendBracedOptionListShortText(out, v.options);
  out += '}';
}

void AppendLongText(std::string& out, uint16_t code, const IaNa& v, int indent) {
  AppendOptionCodeName(out, code);
  out += ": ";
  AppendIaidAndTimesText(out, v.iaid, v.t1, v.t2);
  out += " Options=";
  AppendOptionListLongText(out, v.options, indent);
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
  auto preferred = seconds32(r);
  if (!preferred) return preferred.error();
  v.preferred = *preferred;
  auto valid = seconds32(r);
  if (!valid) return valid.error();
  v.valid = *valid;
  auto options = nestedList(r);
  if (!options) return options.error();
  v.options = std::move(*options);
  return v;
}

void Encode(const IaAddress& v, Writer& w) {
  w.Append(utils::To16(v.addr));
  putSeconds(v.preferred, w);
  putSeconds(v.valid, w);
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

// ---- Relay Message (9): one whole message ---------------------------------

template <>
Result<RelayMessageOption> Decode<RelayMessageOption>(base::ByteView data) {
  auto m = DecodeMessage(data);
  if (!m) return m.error();
  return RelayMessageOption{std::move(*m)};
}

void Encode(const RelayMessageOption& v, Writer& w) { EncodeMessage(v.message, w); }

void AppendShortText(std::string& out, uint16_t code, const RelayMessageOption& v) {
  AppendOptionCodeName(out, code);
  out += ": ";
  out += MessageShortText(v.message);
}

void AppendLongText(std::string& out, uint16_t code, const RelayMessageOption& v, int indent) {
  AppendOptionCodeName(out, code);
  out += ": ";
  AppendLongText(out, v.message, indent);
}

// ---- 4RD (97): a bare option list -----------------------------------------

template <>
Result<FourRd> Decode<FourRd>(base::ByteView data) {
  auto options = DecodeOptionList(data, kOptionDispatch);
  if (!options) return options.error();
  return FourRd{std::move(*options)};
}

void Encode(const FourRd& v, Writer& w) { EncodeOptionList(v.options, w); }

// The list prints bare, without the braces of the IA flavours.
void AppendShortText(std::string& out, uint16_t code, const FourRd& v) {
  AppendOptionCodeName(out, code);
  out += ": {Options=";
  AppendOptionListShortText(out, v.options);
  out += '}';
}

void AppendLongText(std::string& out, uint16_t code, const FourRd& v, int indent) {
  AppendOptionCodeName(out, code);
  out += ": Options=";
  AppendOptionListLongText(out, v.options, indent);
}

// ---- 4RD Mapping Rule (98): exactly 24 bytes ------------------------------

namespace {
constexpr uint8_t kWkpAuthorized = 0x80;  // the other flag bits are ignored
}  // namespace

template <>
Result<FourRdMapRule> Decode<FourRdMapRule>(base::ByteView data) {
  Reader r(data);
  auto len4 = r.U8();
  if (!len4) return len4.error();
  auto len6 = r.U8();
  if (!len6) return len6.error();
  auto ea_len = r.U8();
  if (!ea_len) return ea_len.error();
  auto flags = r.U8();
  if (!flags) return flags.error();
  auto addr4 = r.Fixed<4>();
  if (!addr4) return addr4.error();
  auto addr6 = r.Fixed<16>();
  if (!addr6) return addr6.error();
  if (auto done = r.Finish(); !done) return done.error();
  FourRdMapRule v;
  v.prefix4 = ruleNet(*addr4, *len4);
  v.prefix6 = ruleNet(*addr6, *len6);
  v.ea_len = *ea_len;
  v.wkp_authorized = (*flags & kWkpAuthorized) != 0;
  return v;
}

void Encode(const FourRdMapRule& v, Writer& w) {
  w.U8(wirePrefixLength(v.prefix4));
  w.U8(wirePrefixLength(v.prefix6));
  w.U8(v.ea_len);
  w.U8(v.wkp_authorized ? kWkpAuthorized : 0);
  putIPv4(v.prefix4.ip, w);
  w.Append(utils::To16(v.prefix6.ip));
}

void AppendShortText(std::string& out, uint16_t code, const FourRdMapRule& v) {
  AppendOptionCodeName(out, code);
  out += ": {Prefix4=";
  utils::AppendIPNetText(out, v.prefix4);
  out += ", Prefix6=";
  utils::AppendIPNetText(out, v.prefix6);
  out += ", EA-Bits=";
  base::AppendDecimal(out, v.ea_len);
  out += ", WKPAuthorized=";
  out += boolText(v.wkp_authorized);
  out += '}';
}

// ---- 4RD Non-Mapping Rule (99): exactly 4 bytes ---------------------------

namespace {
constexpr uint8_t kHubAndSpoke = 0x80;
constexpr uint8_t kTrafficClassPresent = 0x01;  // the bits between are ignored
}  // namespace

template <>
Result<FourRdNonMapRule> Decode<FourRdNonMapRule>(base::ByteView data) {
  Reader r(data);
  auto flags = r.U8();
  if (!flags) return flags.error();
  auto traffic_class = r.U8();  // read even when the flag says it is absent
  if (!traffic_class) return traffic_class.error();
  auto pmtu = r.U16();
  if (!pmtu) return pmtu.error();
  if (auto done = r.Finish(); !done) return done.error();
  FourRdNonMapRule v;
  v.hub_and_spoke = (*flags & kHubAndSpoke) != 0;
  if (*flags & kTrafficClassPresent) v.traffic_class = *traffic_class;
  v.domain_pmtu = *pmtu;
  return v;
}

void Encode(const FourRdNonMapRule& v, Writer& w) {
  uint8_t flags =
      (v.hub_and_spoke ? kHubAndSpoke : 0) | (v.traffic_class ? kTrafficClassPresent : 0);
  w.U8(flags);
  w.U8(v.traffic_class.value_or(0));
  w.U16(v.domain_pmtu);
}

// An absent traffic class prints "false".
void AppendShortText(std::string& out, uint16_t code, const FourRdNonMapRule& v) {
  AppendOptionCodeName(out, code);
  out += ": {HubAndSpoke=";
  out += boolText(v.hub_and_spoke);
  out += ", TrafficClass=";
  if (v.traffic_class) {
    base::AppendDecimal(out, *v.traffic_class);
  } else {
    out += "false";
  }
  out += ", DomainPMTU=";
  base::AppendDecimal(out, v.domain_pmtu);
  out += '}';
}

}  // namespace dhcp6
