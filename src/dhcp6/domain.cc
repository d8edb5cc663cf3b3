// The options that carry domain name lists: Domain Search List (RFC 3646),
// Client FQDN (RFC 4704) and NTP Server (RFC 5908).
#include "base/text.h"
#include "dhcp6/text_forms.h"
#include "dhcp6/names.h"
#include "dhcp6/option.h"
#include "utils/anonymize.h"
#include "utils/domain_name.h"

namespace dhcp6 {

using base::Error;
using base::Result;

// ---- Domain Search List (24) ------------------------------------------------

template <>
Result<DomainSearchList> Decode<DomainSearchList>(base::ByteView data) {
  // The whole payload is one name list. An empty payload decodes to an empty list rather than
  // failing, which the tests rely on.
  auto list = utils::DecodeDomainNameList(data);
  if (!list) return list.error();
  return DomainSearchList{std::move(*list)};
}

void Encode(const DomainSearchList& v, base::Writer& w) { utils::EncodeDomainNameList(v.list, w); }

// "%s: %s"
void AppendShortText(std::string& out, uint16_t code, const DomainSearchList& v) {
  AppendOptionCodeName(out, code);
  out += ": ";
  utils::AppendDomainListText(out, v.list);
}

// ---- Client FQDN (39) -------------------------------------------------------

template <>
Result<ClientFqdn> Decode<ClientFqdn>(base::ByteView data) {
  base::Reader r(data);
  // The flags byte is required. An empty payload fails here with the reader's too-short error at
  // position 0.
  auto flags = r.U8();
  if (!flags) return flags.error();
  // Everything after the flags byte is decoded as a name list, so a payload of only the flags byte
  // gives an empty name.
  auto name = utils::DecodeDomainNameList(r.Rest());
  if (!name) return name.error();
  return ClientFqdn{*flags, std::move(*name)};
}

void Encode(const ClientFqdn& v, base::Writer& w) {
  // Flags come first, then the names, in the decoder's order, so the output decodes back to the
  // same value.
  w.U8(v.flags);
  utils::EncodeDomainNameList(v.name, w);
}

// "%s: {Flags=%d DomainName=%s}"
void AppendShortText(std::string& out, uint16_t code, const ClientFqdn& v) {
  AppendOptionCodeName(out, code);
  out += ": {Flags=";
  base::AppendDecimal(out, v.flags);
  out += " DomainName=";
  utils::AppendDomainListText(out, v.name);
  out += '}';
}

// ---- NTP Server (56) and its suboptions -------------------------------------

template <>
Result<NtpServer> Decode<NtpServer>(base::ByteView data) {
  // Suboptions are read as a nested option list with the NTP dispatch. Codes 1 to 3 get typed
  // bodies, and any other code stays generic.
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
  // Take rejects fewer than 16 bytes, and Finish rejects any bytes left over, so both a 4-byte and
  // a 20-byte address fail.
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
  // Only code 2 prints as a multicast address. Every other code, including 1, prints as a server
  // address.
  out += code == kNtpMulticastAddress ? "Multicast Address: " : "Server Address: ";
  utils::AppendIPText(out, v.addr.View());
}

// Suboption 3: a domain name list.
template <>
Result<NtpServerFqdn> Decode<NtpServerFqdn>(base::ByteView data) {
  auto list = utils::DecodeDomainNameList(data);
  if (!list) return list.error();
  return NtpServerFqdn{std::move(*list)};
}

void Encode(const NtpServerFqdn& v, base::Writer& w) { utils::EncodeDomainNameList(v.fqdn, w); }

void AppendShortText(std::string& out, uint16_t, const NtpServerFqdn& v) {
  out += "Server FQDN: ";
  utils::AppendDomainListText(out, v.fqdn);
}

}  // namespace dhcp6
