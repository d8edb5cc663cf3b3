// Domain name lists (RFC 1035 labels with compression pointers into the
// list's own bytes) and the options that carry them: Domain Search List
// (RFC 3646), Client FQDN (RFC 4704) and NTP Server (RFC 5908).
#include "dhcp6/domain.h"

#include <string_view>

#include "base/text.h"
#include "dhcp6/long_text.h"
#include "dhcp6/names.h"
#include "dhcp6/option.h"
#include "utils/anonymize.h"

namespace dhcp6 {

using base::Error;
using base::Result;

// ---- Domain name lists ----------------------------------------------------

namespace {

// Size hints for DecodeDomainNameList, read the way it reads the list, so
// that each name and the list of names are allocated once. Malformed data
// only ends a count early; the decoding loop finds the fault.

// The number of names: each ends at a zero byte, at a pointer (whose target
// ends it) or at the end of the data.
size_t countNames(base::ByteView data) {
  size_t n = 0;
  bool open = false;
  for (size_t pos = 0; pos < data.size();) {
    uint8_t b = data[pos];
    if (b == 0 || b >= 0xc0) {
      ++n;
      open = false;
      pos += b == 0 ? 1 : 2;
    } else {
      open = true;
      pos += 1 + size_t{b};
    }
  }
  return n + (open ? 1 : 0);
}

// The length of the name whose first label is at `pos`, dots included.
size_t nameLength(base::ByteView data, size_t pos) {
  size_t len = 0;
  bool following = false;
  while (pos < data.size()) {
    uint8_t b = data[pos];
    if (b == 0) break;
    if (b >= 0xc0) {
      if (following || data.size() - pos < 2) break;
      pos = size_t{b & 0x3fu} << 8 | data[pos + 1];
      following = true;
      continue;
    }
    len += (len ? 1 : 0) + b;
    pos += 1 + size_t{b};
  }
  return len;
}

}  // namespace

Result<DomainNameList> DecodeDomainNameList(base::ByteView data) {
  DomainNameList out;
  out.source = base::ToBytes(data);
  out.names.reserve(countNames(data));
  std::string* name = nullptr;  // the name being read, if one has begun
  size_t pos = 0;
  size_t resume = 0;
  bool following = false;
  // Outside a pointer the position only moves forward, and a pointer's
  // target is read only up to its first zero byte, end or next pointer (which
  // fails), so the loop always ends.
  while (pos < data.size()) {
    uint8_t b = data[pos];
    if (b == 0) {
      if (name == nullptr) out.names.emplace_back();
      name = nullptr;
      pos = following ? resume : pos + 1;
      following = false;
    } else if (b >= 0xc0) {
      if (following) return Error{"domain name list: pointer to a pointer"};
      if (data.size() - pos < 2) return Error{"domain name list: pointer without its second byte"};
      resume = pos + 2;
      pos = size_t{b & 0x3fu} << 8 | data[pos + 1];
      following = true;
    } else {
      if (data.size() - pos - 1 < b) return Error{"domain name list: label runs past the end"};
      if (name == nullptr) {
        name = &out.names.emplace_back();
        name->reserve(nameLength(data, pos));
      } else {
        *name += '.';
      }
      name->append(reinterpret_cast<const char*>(data.data() + pos + 1), b);
      pos += 1 + size_t{b};
    }
  }
  return out;
}

namespace {

// One name without compression. Lists built this way never come off the
// wire, so they are written as well as the label encoding allows: empty
// labels are left out (a zero length byte would end the name) and labels
// are cut at 191 bytes (a longer length byte would read as a pointer).
void encodeName(std::string_view name, base::Writer& w) {
  while (!name.empty()) {
    size_t dot = name.find('.');
    std::string_view label = name.substr(0, dot);
    name = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
    if (label.empty()) continue;
    label = label.substr(0, 191);
    w.U8(static_cast<uint8_t>(label.size()));
    w.Append(label);
  }
  w.U8(0);
}

}  // namespace

void EncodeDomainNameList(const DomainNameList& list, base::Writer& w) {
  if (auto again = DecodeDomainNameList(list.source); again && again->names == list.names) {
    w.Append(list.source);
    return;
  }
  for (const std::string& name : list.names) encodeName(name, w);
}

std::string DomainListText(const DomainNameList& list) { return base::BracketedList(list.names); }

namespace {

// DomainListText appended: "[" names joined by single spaces "]".
void appendDomainList(std::string& out, const DomainNameList& list) {
  out += '[';
  for (size_t i = 0; i < list.names.size(); ++i) {
    if (i) out += ' ';
    out += list.names[i];
  }
  out += ']';
}

}  // namespace

// ---- Domain Search List (24) ------------------------------------------------

template <>
Result<DomainSearchList> Decode<DomainSearchList>(base::ByteView data) {
  auto list = DecodeDomainNameList(data);
  if (!list) return list.error();
  return DomainSearchList{std::move(*list)};
}

void Encode(const DomainSearchList& v, base::Writer& w) { EncodeDomainNameList(v.list, w); }

// "%s: %s"
void AppendShortText(std::string& out, uint16_t code, const DomainSearchList& v) {
  AppendOptionCodeName(out, code);
  out += ": ";
  appendDomainList(out, v.list);
}

// ---- Client FQDN (39) -------------------------------------------------------

template <>
Result<ClientFqdn> Decode<ClientFqdn>(base::ByteView data) {
  base::Reader r(data);
  auto flags = r.U8();
  if (!flags) return flags.error();
  auto name = DecodeDomainNameList(r.Rest());
  if (!name) return name.error();
  return ClientFqdn{*flags, std::move(*name)};
}

void Encode(const ClientFqdn& v, base::Writer& w) {
  w.U8(v.flags);
  EncodeDomainNameList(v.name, w);
}

// "%s: {Flags=%d DomainName=%s}"
void AppendShortText(std::string& out, uint16_t code, const ClientFqdn& v) {
  AppendOptionCodeName(out, code);
  out += ": {Flags=";
  base::AppendDecimal(out, v.flags);
  out += " DomainName=";
  appendDomainList(out, v.name);
  out += '}';
}

// ---- NTP Server (56) and its suboptions -------------------------------------

template <>
Result<NtpServer> Decode<NtpServer>(base::ByteView data) {
  auto list = DecodeOptionList(data, kNtpSuboptionDispatch);
  if (!list) return list.error();
  return NtpServer{std::move(*list)};
}

void Encode(const NtpServer& v, base::Writer& w) { EncodeOptionList(v.suboptions, w); }

// "NTP: %v": the fixed word, not the option-code name.
void AppendShortText(std::string& out, uint16_t, const NtpServer& v) {
  out += "NTP: ";
  AppendOptionListShortText(out, v.suboptions);
}

// Suboption 1 (server address) and 2 (multicast address): exactly 16 bytes.
template <>
Result<NtpAddress> Decode<NtpAddress>(base::ByteView data) {
  base::Reader r(data);
  auto addr = r.Take(16);
  if (!addr) return addr.error();
  if (auto done = r.Finish(); !done) return done.error();
  return NtpAddress{utils::IP(*addr)};
}

void Encode(const NtpAddress& v, base::Writer& w) {
  auto bytes = utils::To16(v.addr);
  w.Append(bytes);
}

void AppendShortText(std::string& out, uint16_t code, const NtpAddress& v) {
  out += code == 2 ? "Multicast Address: " : "Server Address: ";
  utils::AppendIPText(out, v.addr.View());
}

// Suboption 3: a domain name list.
template <>
Result<NtpServerFqdn> Decode<NtpServerFqdn>(base::ByteView data) {
  auto list = DecodeDomainNameList(data);
  if (!list) return list.error();
  return NtpServerFqdn{std::move(*list)};
}

void Encode(const NtpServerFqdn& v, base::Writer& w) { EncodeDomainNameList(v.fqdn, w); }

void AppendShortText(std::string& out, uint16_t, const NtpServerFqdn& v) {
  out += "Server FQDN: ";
  appendDomainList(out, v.fqdn);
}

}  // namespace dhcp6
