// Simple options: numbers, spans of time, lists of codes, addresses and
// strings, and vendor data (RFC 8415, RFC 3646, RFC 5970, RFC 7341,
// RFC 8357).
#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/name_table.h"
#include "base/text.h"
#include "dhcp6/text_forms.h"
#include "dhcp6/names.h"
#include "dhcp6/option.h"
#include "utils/anonymize.h"
#include "utils/ip.h"
#include "utils/registries.h"

namespace dhcp6 {

using base::Error;
using base::Result;

namespace {

// The number of whole `unit`s in d, rounded to the nearest with halves away
// from zero.
int64_t roundedCount(Duration d, Duration unit) {
  int64_t n = d.count(), u = unit.count();
  int64_t q = n / u, rem = n % u;
  if (std::llabs(rem) * 2 >= u) q += n < 0 ? -1 : 1;
  return q;
}

constexpr Duration kHundredth = std::chrono::milliseconds(10);

}  // namespace

// ---- Option Request (6) ------------------------------------------------------

template <>
Result<OptionRequest> Decode<OptionRequest>(base::ByteView data) {
  base::Reader r(data);
  OptionRequest out;
  out.codes.reserve(data.size() / 2);
  while (r.Remaining() >= 2) {
    uint16_t code = *r.U16();
    // A repeated code keeps the place of its first occurrence.
    if (std::find(out.codes.begin(), out.codes.end(), code) == out.codes.end())
      out.codes.push_back(code);
  }
  if (auto done = r.Finish(); !done) return done.error();
  return out;
}

void Encode(const OptionRequest& v, base::Writer& w) {
  for (uint16_t code : v.codes) w.U16(code);
}

void AppendShortText(std::string& out, uint16_t code, const OptionRequest& v) {
  AppendOptionCodeName(out, code);
  out += ": ";
  for (size_t i = 0; i < v.codes.size(); ++i) {
    if (i) out += ", ";
    AppendOptionCodeName(out, v.codes[i]);
  }
}

// ---- Elapsed Time (8) ----------------------------------------------------------

template <>
Result<ElapsedTime> Decode<ElapsedTime>(base::ByteView data) {
  base::Reader r(data);
  auto hundredths = r.U16();
  if (!hundredths) return hundredths.error();
  if (auto done = r.Finish(); !done) return done.error();
  return ElapsedTime{*hundredths * kHundredth};
}

// Hundredths of a second, taken modulo 65536 like any 16-bit field.
void Encode(const ElapsedTime& v, base::Writer& w) {
  w.U16(static_cast<uint16_t>(roundedCount(v.elapsed, kHundredth)));
}

void AppendShortText(std::string& out, uint16_t code, const ElapsedTime& v) {
  AppendOptionCodeName(out, code);
  out += ": ";
  base::AppendDurationText(out, v.elapsed);
}

// ---- Status Code (13) -------------------------------------------------------

template <>
Result<StatusCode> Decode<StatusCode>(base::ByteView data) {
  base::Reader r(data);
  auto code = r.U16();
  if (!code) return code.error();
  base::ByteView message = r.Rest();
  return StatusCode{*code, std::string(reinterpret_cast<const char*>(message.data()), message.size())};
}

void Encode(const StatusCode& v, base::Writer& w) {
  w.U16(v.code);
  w.Append(std::string_view(v.message));
}

void AppendShortText(std::string& out, uint16_t code, const StatusCode& v) {
  // The message comes off the wire: appended, never formatted.
  AppendOptionCodeName(out, code);
  out += ": {Code=";
  AppendStatusCodeName(out, v.code);
  out += " (";
  base::AppendDecimal(out, v.code);
  out += "); Message=";
  out += v.message;
  out += '}';
}

// ---- User Class (15), Vendor Class (16) -------------------------------------------

namespace {

// Items of a 16-bit length and that many bytes, to the end of r, as byte
// strings or texts. A lone byte left over is not read here; the caller's
// Finish reports it.
template <class Item>
Result<void> readItems(base::Reader& r, std::vector<Item>& items) {
  // Counted first, so that the list is allocated once.
  size_t count = 0;
  for (base::Reader peek = r; peek.Remaining() >= 2; ++count) {
    if (!peek.Take(*peek.U16())) break;
  }
  items.reserve(count);
  while (r.Remaining() >= 2) {
    uint16_t len = *r.U16();
    auto item = r.Take(len);
    if (!item) return item.error();
    const auto* bytes = reinterpret_cast<const typename Item::value_type*>(item->data());
    items.emplace_back(bytes, bytes + item->size());
  }
  return {};
}

// Items too long for their 16-bit length are left out rather than written
// with a wrapped length; no decoded record holds one.
template <class Item>
void writeItems(const std::vector<Item>& items, base::Writer& w) {
  for (const Item& item : items) {
    if (item.size() > 0xffff) continue;
    w.U16(static_cast<uint16_t>(item.size()));
    w.Append(base::ByteView(reinterpret_cast<const uint8_t*>(item.data()), item.size()));
  }
}

// The items as they are, joined by ", ".
void appendRawCommaList(std::string& out, const std::vector<base::Bytes>& items) {
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) out += ", ";
    out.append(reinterpret_cast<const char*>(items[i].data()), items[i].size());
  }
}

}  // namespace

template <>
Result<UserClass> Decode<UserClass>(base::ByteView data) {
  if (data.empty()) {
    return Error{std::string(base::kBufferTooShort) + ": user class option must not be empty"};
  }
  base::Reader r(data);
  UserClass out;
  if (auto items = readItems(r, out.items); !items) return items.error();
  if (auto done = r.Finish(); !done) return done.error();
  return out;
}

void Encode(const UserClass& v, base::Writer& w) { writeItems(v.items, w); }

void AppendShortText(std::string& out, uint16_t code, const UserClass& v) {
  AppendOptionCodeName(out, code);
  out += ": [";
  appendRawCommaList(out, v.items);
  out += ']';
}

template <>
Result<VendorClass> Decode<VendorClass>(base::ByteView data) {
  const Error no_items{std::string(base::kBufferTooShort) +
                       ": vendor class data should not be empty"};
  base::Reader r(data);
  VendorClass out;
  // A payload too short for the enterprise number has no item either; that
  // is the reason given.
  auto en = r.U32();
  if (!en) return no_items;
  out.enterprise_number = *en;
  if (auto items = readItems(r, out.items); !items) return items.error();
  if (out.items.empty()) return no_items;
  if (auto done = r.Finish(); !done) return done.error();
  return out;
}

void Encode(const VendorClass& v, base::Writer& w) {
  w.U32(v.enterprise_number);
  writeItems(v.items, w);
}

void AppendShortText(std::string& out, uint16_t code, const VendorClass& v) {
  AppendOptionCodeName(out, code);
  out += ": {EnterpriseNumber=";
  base::AppendDecimal(out, v.enterprise_number);
  out += " Data=[";
  appendRawCommaList(out, v.items);
  out += "]}";
}

// ---- Vendor-specific Information (17) ---------------------------------------------

template <>
Result<VendorOpts> Decode<VendorOpts>(base::ByteView data) {
  base::Reader r(data);
  auto en = r.U32();
  // The suboption list is decoded even when the enterprise number is short
  // (over the bytes not read, which is then all of them); its failure is the
  // reason given, the short enterprise number only when the list decodes.
  auto subs = DecodeOptionList(r.Rest(), kVendorSuboptionDispatch);
  if (!subs) return subs.error();
  if (!en) return en.error();
  return VendorOpts{*en, std::move(*subs)};
}

void Encode(const VendorOpts& v, base::Writer& w) {
  w.U32(v.enterprise_number);
  EncodeOptionList(v.suboptions, w);
}

void AppendShortText(std::string& out, uint16_t code, const VendorOpts& v) {
  AppendOptionCodeName(out, code);
  out += ": {EnterpriseNumber=";
  base::AppendDecimal(out, v.enterprise_number);
  out += " VendorOptions=";
  AppendOptionListShortText(out, v.suboptions);
  out += '}';
}

// The suboption list stands at this option's own indent, not two more.
void AppendLongText(std::string& out, uint16_t code, const VendorOpts& v, int indent) {
  AppendOptionCodeName(out, code);
  out += ": EnterpriseNumber=";
  base::AppendDecimal(out, v.enterprise_number);
  out += " VendorOptions=";
  AppendOptionListLongText(out, v.suboptions, indent);
}

// ---- DNS Recursive Name Server (23), DHCP 4o6 Server Address (88) -----------------

template <>
Result<AddressList> Decode<AddressList>(base::ByteView data) {
  base::Reader r(data);
  AddressList out;
  out.addrs.reserve(data.size() / 16);
  while (r.Remaining() >= 16) out.addrs.emplace_back(*r.Take(16));
  if (auto done = r.Finish(); !done) return done.error();
  return out;
}

void Encode(const AddressList& v, base::Writer& w) {
  for (const utils::IP& ip : v.addrs) w.Append(utils::To16(ip));
}

// "%s: %v": the bracketed list of the address texts.
void AppendShortText(std::string& out, uint16_t code, const AddressList& v) {
  AppendOptionCodeName(out, code);
  out += ": [";
  for (size_t i = 0; i < v.addrs.size(); ++i) {
    if (i) out += ' ';
    utils::AppendIPText(out, v.addrs[i].View());
  }
  out += ']';
}

// ---- Information Refresh Time (32) -------------------------------------------

template <>
Result<InfoRefreshTime> Decode<InfoRefreshTime>(base::ByteView data) {
  base::Reader r(data);
  auto seconds = r.U32();
  if (!seconds) return seconds.error();
  if (auto done = r.Finish(); !done) return done.error();
  return InfoRefreshTime{base::Seconds(*seconds)};
}

// Whole seconds, taken modulo 2^32 like any 32-bit field.
void Encode(const InfoRefreshTime& v, base::Writer& w) {
  w.U32(static_cast<uint32_t>(roundedCount(v.refresh, std::chrono::seconds(1))));
}

void AppendShortText(std::string& out, uint16_t code, const InfoRefreshTime& v) {
  AppendOptionCodeName(out, code);
  out += ": ";
  base::AppendDurationText(out, v.refresh);
}

// ---- Boot File URL (59), Boot File Parameters (60) --------------------------------

template <>
Result<BootFileUrl> Decode<BootFileUrl>(base::ByteView data) {
  return BootFileUrl{std::string(reinterpret_cast<const char*>(data.data()), data.size())};
}

void Encode(const BootFileUrl& v, base::Writer& w) { w.Append(std::string_view(v.url)); }

void AppendShortText(std::string& out, uint16_t code, const BootFileUrl& v) {
  AppendOptionCodeName(out, code);
  out += ": ";
  out += v.url;
}

template <>
Result<BootFileParams> Decode<BootFileParams>(base::ByteView data) {
  base::Reader r(data);
  BootFileParams out;
  if (auto read = readItems(r, out.params); !read) return read.error();
  if (auto done = r.Finish(); !done) return done.error();
  return out;
}

// A parameter of 65536 bytes or more does not fit its length and is left out.
void Encode(const BootFileParams& v, base::Writer& w) { writeItems(v.params, w); }

void AppendShortText(std::string& out, uint16_t code, const BootFileParams& v) {
  AppendOptionCodeName(out, code);
  out += ": [";
  for (size_t i = 0; i < v.params.size(); ++i) {
    if (i) out += ' ';
    out += v.params[i];
  }
  out += ']';
}

// ---- Client System Architecture Type (61) ------------------------------------

template <>
Result<ClientArchType> Decode<ClientArchType>(base::ByteView data) {
  auto types = utils::DecodeArchTypeList(data);
  if (!types) return types.error();
  return ClientArchType{std::move(*types)};
}

void Encode(const ClientArchType& v, base::Writer& w) {
  for (uint16_t t : v.types) w.U16(t);
}

void AppendShortText(std::string& out, uint16_t code, const ClientArchType& v) {
  AppendOptionCodeName(out, code);
  out += ": ";
  utils::AppendArchTypeList(out, v.types);
}

// ---- Client Network Interface Identifier (62) ---------------------------------

template <>
Result<NetworkInterfaceId> Decode<NetworkInterfaceId>(base::ByteView data) {
  base::Reader r(data);
  NetworkInterfaceId out;
  for (uint8_t* field : {&out.type, &out.major, &out.minor}) {
    auto b = r.U8();
    if (!b) return b.error();
    *field = *b;
  }
  if (auto done = r.Finish(); !done) return done.error();
  return out;
}

void Encode(const NetworkInterfaceId& v, base::Writer& w) {
  w.U8(v.type);
  w.U8(v.major);
  w.U8(v.minor);
}

void AppendShortText(std::string& out, uint16_t code, const NetworkInterfaceId& v) {
  AppendOptionCodeName(out, code);
  out += ": ";
  out += NetworkInterfaceTypeName(v.type);
  out += " (Revision ";
  base::AppendDecimal(out, v.major);
  out += '.';
  base::AppendDecimal(out, v.minor);
  out += ')';
}

// ---- Relay Source Port (135) ------------------------------------------------------

template <>
Result<RelaySourcePort> Decode<RelaySourcePort>(base::ByteView data) {
  base::Reader r(data);
  auto port = r.U16();
  if (!port) return port.error();
  if (auto done = r.Finish(); !done) return done.error();
  return RelaySourcePort{*port};
}

void Encode(const RelaySourcePort& v, base::Writer& w) { w.U16(v.port); }

void AppendShortText(std::string& out, uint16_t code, const RelaySourcePort& v) {
  AppendOptionCodeName(out, code);
  out += ": ";
  base::AppendDecimal(out, v.port);
}

}  // namespace dhcp6
