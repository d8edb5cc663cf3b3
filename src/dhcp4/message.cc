#include "dhcp4/message.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <optional>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "dhcp4/names.h"
#include "utils/anonymize.h"
#include "utils/domain_name.h"
#include "utils/registries.h"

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

void appendRaw(std::string& out, ByteView d) {
  out.append(reinterpret_cast<const char*>(d.data()), d.size());
}

// ---- Value kinds ------------------------------------------------------------
// Each appends the text of the data and returns true, or returns false
// (having appended nothing) when the data do not suit it.

bool appendMask(std::string& out, ByteView d) {
  if (d.size() != 4) return false;
  base::AppendHexDigits(out, d);
  return true;
}

bool appendAddress(std::string& out, ByteView d) {
  if (d.size() != 4) return false;
  utils::AppendIPText(out, d);
  return true;
}

bool appendAddressList(std::string& out, ByteView d) {
  if (d.empty() || d.size() % 4 != 0) return false;
  for (size_t i = 0; i < d.size(); i += 4) {
    if (i) out += ", ";
    utils::AppendIPText(out, d.subspan(i, 4));
  }
  return true;
}

bool appendLeaseTime(std::string& out, ByteView d) {
  if (d.size() != 4) return false;
  const uint32_t secs = uint32_t{d[0]} << 24 | uint32_t{d[1]} << 16 | uint32_t{d[2]} << 8 | d[3];
  base::AppendDurationText(out, base::Seconds(secs));
  return true;
}

bool appendMessageType(std::string& out, ByteView d) {
  if (d.size() != 1) return false;
  AppendMessageTypeName(out, d[0]);
  return true;
}

// Parameter Request List: names in ascending order of code, repeats kept.
void appendOptionCodeList(std::string& out, ByteView d) {
  // Counted per code, which orders them as a sort would.
  std::array<size_t, 256> counts{};
  for (uint8_t c : d) ++counts[c];
  bool first = true;
  for (size_t c = 0; c < counts.size(); ++c) {
    for (size_t n = 0; n < counts[c]; ++n) {
      if (!first) out += ", ";
      first = false;
      AppendOptionName(out, static_cast<uint8_t>(c));
    }
  }
}

bool appendU16(std::string& out, ByteView d) {
  if (d.size() != 2) return false;
  base::AppendDecimal(out, unsigned{d[0]} << 8 | d[1]);
  return true;
}

// User classes (RFC 3004): items of a length byte (1-255) and that many
// bytes. Data that are not such a list print as plain text.
void appendTextList(std::string& out, ByteView d) {
  bool list = !d.empty();
  for (size_t pos = 0; list && pos < d.size();) {
    const size_t n = d[pos];
    list = n != 0 && d.size() - pos - 1 >= n;
    pos += 1 + n;
  }
  if (!list) {
    appendRaw(out, d);
    return;
  }
  for (size_t pos = 0; pos < d.size();) {
    const size_t n = d[pos];
    if (pos) out += ", ";
    appendRaw(out, d.subspan(pos + 1, n));
    pos += 1 + n;
  }
}

// Relay Agent Information (RFC 3046): a newline, then a line per sub-option
// at four spaces, each ending in a newline.
bool appendRelayAgent(std::string& out, ByteView d) {
  auto subs = decodeOptionsArea(d, /*require_end=*/false);
  if (!subs) return false;
  out += '\n';
  for (const auto& [code, data] : *subs) {
    out += "    ";
    AppendRelayAgentSubOptionName(out, code);
    out += ": ";
    appendRaw(out, data);
    out += " (";
    base::AppendByteListText(out, data);
    out += ")\n";
  }
  return true;
}

bool appendArchList(std::string& out, ByteView d) {
  auto types = utils::DecodeArchTypeList(d);
  if (!types) return false;
  utils::AppendArchTypeList(out, *types);
  return true;
}

bool appendDomainList(std::string& out, ByteView d) {
  auto list = utils::DecodeDomainNameList(d);
  if (!list) return false;
  utils::AppendDomainListText(out, *list);
  return true;
}

// Classless static routes (RFC 3442): mask length (0-32), the significant
// octets of the destination, the router.
bool appendClasslessRoutes(std::string& out, ByteView d) {
  const size_t start = out.size();
  base::Reader r(d);
  bool ok = true;
  while (ok && !r.Empty()) {
    uint8_t bits = *r.U8();
    auto dest = r.Take((bits + 7u) / 8);
    auto router = r.Take(4);
    ok = bits <= 32 && dest && router;
    if (!ok) break;
    std::array<uint8_t, 4> net{};
    std::copy(dest->begin(), dest->end(), net.begin());
    if (out.size() != start) out += "; ";
    out += "route to ";
    utils::AppendIPNetText(out, utils::IPNet{utils::IP(net), utils::MaskOf(bits, 4)});
    out += " via ";
    utils::AppendIPText(out, *router);
  }
  if (!ok) {
    out.resize(start);
    return false;
  }
  return true;
}

// Vendor-Identifying Vendor Class (RFC 3925): enterprise number, length byte,
// data, while more than 4 bytes remain.
bool appendVendorClass(std::string& out, ByteView d) {
  const size_t start = out.size();
  base::Reader r(d);
  bool first = true;
  while (r.Remaining() > 4) {
    uint32_t enterprise = *r.U32();
    uint8_t n = *r.U8();
    auto data = r.Take(n);
    if (!data) {
      out.resize(start);
      return false;
    }
    if (!first) out += ", ";
    first = false;
    base::AppendDecimal(out, enterprise);
    out += ":'";
    appendRaw(out, *data);
    out += '\'';
  }
  if (!r.Empty()) {
    out.resize(start);
    return false;
  }
  return true;
}

bool appendValueKind(std::string& out, uint8_t code, ByteView d) {
  switch (code) {
    case 1:
      return appendMask(out, d);
    case 3:
    case 6:
    case 42:
    case 54:
      return appendAddressList(out, d);
    case 28:
    case 50:
      return appendAddress(out, d);
    case 12:
    case 15:
    case 17:
    case 60:
    case 66:
    case 67:
      appendRaw(out, d);
      return true;
    case 51:
      return appendLeaseTime(out, d);
    case 53:
      return appendMessageType(out, d);
    case 55:
      appendOptionCodeList(out, d);
      return true;
    case 57:
      return appendU16(out, d);
    case 77:
      appendTextList(out, d);
      return true;
    case 82:
      return appendRelayAgent(out, d);
    case 93:
      return appendArchList(out, d);
    case 119:
      return appendDomainList(out, d);
    case 121:
      return appendClasslessRoutes(out, d);
    case 124:
      return appendVendorClass(out, d);
    default:
      return false;
  }
}

void appendFlags(std::string& out, uint16_t flags) {
  out += flags & kBroadcast ? "Broadcast" : "Unicast";
  if (flags & ~kBroadcast) out += " (reserved bits not zeroed)";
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

void ReindentTail(std::string& text, size_t from, int spaces) {
  constexpr std::string_view kFrom = "\n  ";
  // The matches cannot overlap, so they are every occurrence. Their places
  // are kept for the backward pass that moves the text apart; more than
  // fit here take the copying way.
  size_t at[256];
  size_t n = 0;
  for (size_t p = text.find(kFrom, from); p != std::string::npos; p = text.find(kFrom, p + 3)) {
    if (n == std::size(at) || spaces < 2) {
      std::string tail = Reindent(text.substr(from), spaces);
      text.resize(from);
      text += tail;
      return;
    }
    at[n++] = p;
  }
  if (n == 0 || spaces == 2) return;
  const size_t grow = static_cast<size_t>(spaces) - 2;
  size_t src = text.size();
  text.resize(src + n * grow);
  char* d = text.data();
  size_t dst = text.size();
  while (n > 0) {
    const size_t match = at[--n];
    // The text after the match moves to its new place, then the newline and
    // the new indentation go before it.
    const size_t len = src - (match + 3);
    dst -= len;
    std::memmove(d + dst, d + match + 3, len);
    dst -= static_cast<size_t>(spaces);
    std::memset(d + dst, ' ', static_cast<size_t>(spaces));
    d[--dst] = '\n';
    src = match;
  }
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
  std::string out;
  AppendOptionValueText(out, code, data);
  return out;
}

void AppendOptionValueText(std::string& out, uint8_t code, ByteView data) {
  if (!appendValueKind(out, code, data)) base::AppendByteListText(out, data);
}

std::string Summary(const Message& m) {
  std::string out;
  out.reserve(400 + 48 * m.options.size());
  AppendSummary(out, m);
  return out;
}

namespace {

void appendField(std::string& out, std::string_view label, const utils::IP& ip) {
  out += label;
  utils::AppendIPText(out, ip.View());
  out += '\n';
}

}  // namespace

void AppendSummary(std::string& out, const Message& m) {
  // Host name, boot file and option texts come off the wire and may hold
  // any byte: they are appended, never passed through %s.
  out += "DHCPv4 Message\n  opcode: ";
  AppendOpcodeName(out, m.opcode);
  out += "\n  hwtype: ";
  utils::AppendHardwareTypeName(out, m.hw_type);
  out += "\n  hopcount: ";
  base::AppendDecimal(out, m.hop_count);
  out += "\n  transaction ID: ";
  base::AppendHexByteText(out, m.xid);
  out += "\n  num seconds: ";
  base::AppendDecimal(out, m.seconds);
  out += "\n  flags: ";
  appendFlags(out, m.flags);
  out += " (0x";
  constexpr char kHex[] = "0123456789abcdef";
  for (int shift = 12; shift >= 0; shift -= 4)
    if (m.flags >> shift || shift < 8) out += kHex[m.flags >> shift & 15];
  out += ")\n";
  appendField(out, "  client IP: ", m.client_ip);
  appendField(out, "  your IP: ", m.your_ip);
  appendField(out, "  server IP: ", m.server_ip);
  appendField(out, "  gateway IP: ", m.gateway_ip);
  out += "  client MAC: ";
  base::AppendHwAddrText(out, m.client_hw_addr);
  out += "\n  server hostname: ";
  out += m.server_name;
  out += "\n  bootfile name: ";
  out += m.boot_file;
  out += "\n  options:\n";
  for (const auto& [code, data] : m.options) {
    // Lines that a value text indents by two spaces (Relay Agent
    // Information's sub-options) move under the option line.
    out += "    ";
    const size_t line = out.size();
    AppendOptionName(out, code);
    out += ": ";
    AppendOptionValueText(out, code, data);
    ReindentTail(out, line, 6);
    out += '\n';
  }
}

}  // namespace dhcp4
