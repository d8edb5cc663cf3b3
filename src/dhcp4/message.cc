#include "dhcp4/message.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "dhcp4/names.h"
#include "dhcp6/domain.h"
#include "dhcp6/names.h"
#include "dhcp6/option.h"
#include "utils/anonymize.h"

namespace dhcp4 {

using base::ByteView;
using base::Error;
using base::Result;

namespace {

constexpr std::array<uint8_t, 4> kMagicCookie = {99, 130, 83, 99};
constexpr size_t kFixedSize = 240;  // fixed fields and the magic cookie
constexpr uint8_t kPad = 0;
constexpr uint8_t kEnd = 255;
constexpr uint16_t kBroadcast = 0x8000;

// An options area in the layout of RFC 2132: Pad bytes are skipped, End ends
// it, every other code has a length byte and that many data bytes. Repeated
// codes are concatenated (RFC 3396). After End only Pad and End may follow.
// The area of a message must hold an End option unless it is empty; the
// sub-options of Relay Agent Information need none.
Result<OptionMap> decodeOptionsArea(ByteView area, bool require_end) {
  OptionMap out;
  // Room for every option header the area holds, counted by a bare walk.
  size_t headers = 0;
  for (size_t pos = 0; pos < area.size() && area[pos] != kEnd;) {
    if (area[pos] == kPad) {
      ++pos;
      continue;
    }
    ++headers;
    pos += pos + 1 < area.size() ? 2 + size_t{area[pos + 1]} : 1;
  }
  out.reserve(headers);
  base::Reader r(area);
  bool ended = false;
  while (!r.Empty()) {
    uint8_t code = *r.U8();
    if (code == kPad) continue;
    if (code == kEnd) {
      ended = true;
      break;
    }
    auto len = r.U8();
    if (!len) return len.error();
    auto data = r.Take(*len);
    if (!data) return data.error();
    base::Bytes& entry = out[code];
    entry.insert(entry.end(), data->begin(), data->end());
  }
  if (require_end && !ended && !area.empty()) return Error{"DHCPv4 options: no End option"};
  for (uint8_t b : r.Rest())
    if (b != kPad && b != kEnd) return Error{"DHCPv4 options: data after the End option"};
  return out;
}

// The bytes of a fixed-size text field before its first NUL.
std::string fieldText(ByteView field) {
  auto end = std::find(field.begin(), field.end(), uint8_t{0});
  return std::string(field.begin(), end);
}

// `bytes` cut to `width` and padded with zero bytes to it.
void putField(base::Writer& w, ByteView bytes, size_t width) {
  size_t n = std::min(bytes.size(), width);
  w.Append(bytes.first(n));
  w.Zeros(width - n);
}

void putAddr(base::Writer& w, const utils::IP& ip) {
  if (ip.Is4()) {
    w.Append(ip.View());
  } else {
    w.Zeros(4);
  }
}

ByteView asBytes(std::string_view s) {
  return ByteView(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

std::string join(const std::vector<std::string>& items, std::string_view sep) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) out += sep;
    out += items[i];
  }
  return out;
}

// ---- Value kinds ------------------------------------------------------------
// Each gives the text of the data, or nullopt when the data do not suit it.

using ValueText = std::optional<std::string>;

ValueText maskText(ByteView d) {
  if (d.size() != 4) return std::nullopt;
  return base::HexByteText(d).substr(2);
}

ValueText addressText(ByteView d) {
  if (d.size() != 4) return std::nullopt;
  return utils::IPText(d);
}

ValueText addressListText(ByteView d) {
  if (d.empty() || d.size() % 4 != 0) return std::nullopt;
  std::vector<std::string> addrs;
  for (size_t i = 0; i < d.size(); i += 4) addrs.push_back(utils::IPText(d.subspan(i, 4)));
  return base::CommaList(addrs);
}

ValueText leaseTimeText(ByteView d) {
  base::Reader r(d);
  auto secs = r.U32();
  if (!secs || !r.Empty()) return std::nullopt;
  return base::DurationText(base::Seconds(*secs));
}

ValueText messageTypeText(ByteView d) {
  if (d.size() != 1) return std::nullopt;
  return MessageTypeName(d[0]);
}

// Parameter Request List: names in ascending order of code, repeats kept.
std::string optionCodeListText(ByteView d) {
  std::vector<uint8_t> codes(d.begin(), d.end());
  std::sort(codes.begin(), codes.end());
  std::vector<std::string> names;
  for (uint8_t c : codes) names.push_back(OptionName(c));
  return base::CommaList(names);
}

ValueText u16Text(ByteView d) {
  base::Reader r(d);
  auto v = r.U16();
  if (!v || !r.Empty()) return std::nullopt;
  return std::to_string(*v);
}

// User classes (RFC 3004): items of a length byte (1-255) and that many
// bytes. Data that are not such a list print as plain text.
std::string textListText(ByteView d) {
  std::vector<std::string> items;
  base::Reader r(d);
  while (!r.Empty()) {
    uint8_t n = *r.U8();
    auto item = r.Take(n);
    if (n == 0 || !item) return base::RawText(d);
    items.push_back(base::RawText(*item));
  }
  if (items.empty()) return base::RawText(d);
  return base::CommaList(items);
}

// Relay Agent Information (RFC 3046): a newline, then a line per sub-option
// at four spaces, each ending in a newline.
ValueText relayAgentText(ByteView d) {
  auto subs = decodeOptionsArea(d, /*require_end=*/false);
  if (!subs) return std::nullopt;
  std::string out = "\n";
  for (const auto& [code, data] : *subs) {
    out += "    " + RelayAgentSubOptionName(code) + ": " + base::RawText(data) + " (" +
           base::ByteListText(data) + ")\n";
  }
  return out;
}

ValueText archListText(ByteView d) {
  auto arch = dhcp6::Decode<dhcp6::ClientArchType>(d);
  if (!arch) return std::nullopt;
  std::vector<std::string> names;
  for (uint16_t t : arch->types) names.push_back(dhcp6::ArchTypeName(t));
  return base::CommaList(names);
}

ValueText domainListText(ByteView d) {
  auto list = dhcp6::DecodeDomainNameList(d);
  if (!list) return std::nullopt;
  return dhcp6::DomainListText(*list);
}

// Classless static routes (RFC 3442): mask length (0-32), the significant
// octets of the destination, the router.
ValueText classlessRoutesText(ByteView d) {
  std::vector<std::string> routes;
  base::Reader r(d);
  while (!r.Empty()) {
    uint8_t bits = *r.U8();
    if (bits > 32) return std::nullopt;
    auto dest = r.Take((bits + 7u) / 8);
    auto router = r.Take(4);
    if (!dest || !router) return std::nullopt;
    std::array<uint8_t, 4> net{};
    std::copy(dest->begin(), dest->end(), net.begin());
    utils::IPNet route{utils::IP(net), utils::MaskOf(bits, 4)};
    routes.push_back("route to " + utils::IPNetText(route) + " via " + utils::IPText(*router));
  }
  return join(routes, "; ");
}

// Vendor-Identifying Vendor Class (RFC 3925): enterprise number, length byte,
// data, while more than 4 bytes remain.
ValueText vendorClassText(ByteView d) {
  base::Reader r(d);
  std::string out;
  while (r.Remaining() > 4) {
    uint32_t enterprise = *r.U32();
    uint8_t n = *r.U8();
    auto data = r.Take(n);
    if (!data) return std::nullopt;
    out += base::Sprintf(" %u:'", enterprise) + base::RawText(*data) + "',";
  }
  if (!r.Empty()) return std::nullopt;
  if (out.empty()) return out;
  return out.substr(1, out.size() - 2);  // without the first space and the last comma
}

ValueText valueKindText(uint8_t code, ByteView d) {
  switch (code) {
    case 1:
      return maskText(d);
    case 3:
    case 6:
    case 42:
    case 54:
      return addressListText(d);
    case 28:
    case 50:
      return addressText(d);
    case 12:
    case 15:
    case 17:
    case 60:
    case 66:
    case 67:
      return base::RawText(d);
    case 51:
      return leaseTimeText(d);
    case 53:
      return messageTypeText(d);
    case 55:
      return optionCodeListText(d);
    case 57:
      return u16Text(d);
    case 77:
      return textListText(d);
    case 82:
      return relayAgentText(d);
    case 93:
      return archListText(d);
    case 119:
      return domainListText(d);
    case 121:
      return classlessRoutesText(d);
    case 124:
      return vendorClassText(d);
    default:
      return std::nullopt;
  }
}

std::string flagsText(uint16_t flags) {
  std::string out = flags & kBroadcast ? "Broadcast" : "Unicast";
  if (flags & ~kBroadcast) out += " (reserved bits not zeroed)";
  return out;
}

}  // namespace

Result<Message> Decode(ByteView data) {
  base::Reader r(data);
  auto fixed = r.Take(kFixedSize);
  if (!fixed) return fixed.error();
  // Every read below stays inside the 240 bytes just taken.
  base::Reader f(*fixed);
  Message m;
  m.opcode = *f.U8();
  m.hw_type = *f.U8();
  uint8_t hlen = *f.U8();
  m.hop_count = *f.U8();
  m.xid = *f.Fixed<4>();
  m.seconds = *f.U16();
  m.flags = *f.U16();
  m.client_ip = utils::IP(*f.Take(4));
  m.your_ip = utils::IP(*f.Take(4));
  m.server_ip = utils::IP(*f.Take(4));
  m.gateway_ip = utils::IP(*f.Take(4));
  m.client_hw_addr = base::ToBytes(f.Take(16)->first(std::min<size_t>(hlen, 16)));
  m.server_name = fieldText(*f.Take(64));
  m.boot_file = fieldText(*f.Take(128));
  if (*f.Fixed<4>() != kMagicCookie) return Error{"DHCPv4 message: wrong magic cookie"};
  auto options = decodeOptionsArea(r.Rest(), /*require_end=*/true);
  if (!options) return options.error();
  m.options = std::move(*options);
  return m;
}

base::Bytes Encode(const Message& m) {
  base::Writer w;
  size_t hlen = std::min<size_t>(m.client_hw_addr.size(), 16);
  w.U8(m.opcode);
  w.U8(m.hw_type);
  w.U8(static_cast<uint8_t>(hlen));
  w.U8(m.hop_count);
  w.Append(m.xid);
  w.U16(m.seconds);
  w.U16(m.flags);
  putAddr(w, m.client_ip);
  putAddr(w, m.your_ip);
  putAddr(w, m.server_ip);
  putAddr(w, m.gateway_ip);
  putField(w, m.client_hw_addr, 16);
  putField(w, asBytes(m.server_name), 64);
  putField(w, asBytes(m.boot_file), 128);
  w.Append(kMagicCookie);
  for (const auto& [code, data] : m.options) {
    if (code == kPad || code == kEnd) continue;
    ByteView rest(data);
    do {
      ByteView chunk = rest.first(std::min<size_t>(rest.size(), 255));
      rest = rest.subspan(chunk.size());
      w.U8(code);
      w.U8(static_cast<uint8_t>(chunk.size()));
      w.Append(chunk);
    } while (!rest.empty());
  }
  w.U8(kEnd);
  return std::move(w).Take();
}

std::string Reindent(std::string text, int spaces) {
  const std::string_view from = "\n  ";
  size_t at = text.find(from);
  if (at == std::string::npos) return text;
  // One pass over the text: the matches are those of a left-to-right scan
  // that resumes after each one.
  std::string out;
  out.reserve(text.size() + 64);
  size_t done = 0;
  for (; at != std::string::npos; at = text.find(from, at + from.size())) {
    out.append(text, done, at - done);
    out += '\n';
    out.append(static_cast<size_t>(spaces), ' ');
    done = at + from.size();
  }
  out.append(text, done);
  return out;
}

uint8_t MessageType(const Message& m) {
  auto it = m.options.find(53);
  if (it == m.options.end() || it->second.size() != 1) return 0;
  return it->second[0];
}

std::string ShortText(const Message& m) {
  return base::Sprintf("DHCPv4(xid=%s hwaddr=%s msg_type=%s, your_ip=%s, server_ip=%s)",
                       base::HexByteText(m.xid).c_str(), base::HwAddrText(m.client_hw_addr).c_str(),
                       MessageTypeName(MessageType(m)).c_str(), utils::IPText(m.your_ip).c_str(),
                       utils::IPText(m.server_ip).c_str());
}

std::string OptionValueText(uint8_t code, ByteView data) {
  ValueText v = valueKindText(code, data);
  return v ? *v : base::ByteListText(data);
}

std::string Summary(const Message& m) {
  // Host name, boot file and option texts come off the wire and may hold
  // any byte: they are appended, never passed through %s.
  std::string out;
  out.reserve(400 + 48 * m.options.size());
  out += "DHCPv4 Message\n";
  base::Appendf(out, "  opcode: %s\n", OpcodeName(m.opcode).c_str());
  base::Appendf(out, "  hwtype: %s\n", dhcp6::HardwareTypeName(m.hw_type).c_str());
  base::Appendf(out, "  hopcount: %d\n", m.hop_count);
  base::Appendf(out, "  transaction ID: %s\n", base::HexByteText(m.xid).c_str());
  base::Appendf(out, "  num seconds: %d\n", m.seconds);
  base::Appendf(out, "  flags: %s (0x%02x)\n", flagsText(m.flags).c_str(), m.flags);
  base::Appendf(out, "  client IP: %s\n", utils::IPText(m.client_ip).c_str());
  base::Appendf(out, "  your IP: %s\n", utils::IPText(m.your_ip).c_str());
  base::Appendf(out, "  server IP: %s\n", utils::IPText(m.server_ip).c_str());
  base::Appendf(out, "  gateway IP: %s\n", utils::IPText(m.gateway_ip).c_str());
  base::Appendf(out, "  client MAC: %s\n", base::HwAddrText(m.client_hw_addr).c_str());
  out += "  server hostname: ";
  out += m.server_name;
  out += "\n  bootfile name: ";
  out += m.boot_file;
  out += '\n';
  out += "  options:\n";
  for (const auto& [code, data] : m.options) {
    // Lines that a value text indents by two spaces (Relay Agent
    // Information's sub-options) move under the option line.
    std::string line = OptionName(code);
    line += ": ";
    line += OptionValueText(code, data);
    out += "    ";
    out += Reindent(std::move(line), 6);
    out += '\n';
  }
  return out;
}

}  // namespace dhcp4
