// The 4RD options (RFC 7600): the 4RD container (97) and its mapping rules
// (98, 99). Decoding checks the wire layout only; values are kept as sent.
#include <cstdint>
#include <string>

#include "base/text.h"
#include "dhcp6/text_forms.h"
#include "dhcp6/names.h"
#include "dhcp6/option.h"
#include "utils/anonymize.h"

namespace dhcp6 {

using base::Reader;
using base::Result;
using base::Writer;

namespace {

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
