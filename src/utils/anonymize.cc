#include "utils/anonymize.h"

#include "base/text.h"

namespace utils {

namespace {

constexpr std::string_view kAll = "12345678";

bool shows(std::string_view list, int part) {
  return list.find(static_cast<char>('0' + part)) != std::string_view::npos;
}

std::string v4Text(base::ByteView b, std::string_view show4) {
  std::string out;
  for (int k = 1; k <= 4; ++k) {
    if (k > 1) out += '.';
    if (shows(show4, k)) {
      base::AppendDecimal(out, b[k - 1]);
    } else {
      out += "xxx";
    }
  }
  return out;
}

// A group in lowercase hex without leading zeros.
void appendGroup(std::string& out, uint16_t v) {
  constexpr char kHex[] = "0123456789abcdef";
  bool started = false;
  for (int shift = 12; shift >= 0; shift -= 4) {
    const int nibble = v >> shift & 15;
    if (nibble == 0 && !started && shift > 0) continue;
    started = true;
    out += kHex[nibble];
  }
}

std::string v6Text(base::ByteView b, std::string_view show6) {
  uint16_t g[8];
  for (int i = 0; i < 8; ++i) g[i] = static_cast<uint16_t>(b[2 * i] << 8 | b[2 * i + 1]);
  // The leftmost longest run of zero groups, used only when two or more long.
  int best_start = -1, best_len = 0;
  for (int i = 0; i < 8;) {
    if (g[i] != 0) {
      ++i;
      continue;
    }
    int j = i;
    while (j < 8 && g[j] == 0) ++j;
    if (j - i > best_len) best_start = i, best_len = j - i;
    i = j;
  }
  if (best_len < 2) best_start = -1;

  std::string out;
  for (int i = 0; i < 8; ++i) {
    if (i == best_start) {
      out += "::";
      i += best_len - 1;
      continue;
    }
    if (i > 0 && !(best_start >= 0 && i == best_start + best_len)) out += ':';
    if (shows(show6, i + 1)) {
      appendGroup(out, g[i]);
    } else {
      out += "xxxx";
    }
  }
  return out;
}

}  // namespace

bool IP::IsV4Mapped() const {
  if (size != 16) return false;
  for (int i = 0; i < 10; ++i)
    if (bytes[i] != 0) return false;
  return bytes[10] == 0xff && bytes[11] == 0xff;
}

IP V4(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  const uint8_t v[] = {a, b, c, d};
  return IP(v);
}

IP MaskOf(int bits, int size) {
  IP m;
  m.size = static_cast<uint8_t>(size);
  const int ones = std::clamp(bits, 0, size * 8);
  std::fill_n(m.bytes.begin(), ones / 8, uint8_t{0xff});
  if (ones % 8) m.bytes[static_cast<size_t>(ones / 8)] = static_cast<uint8_t>(0xff00 >> (ones % 8));
  return m;
}

std::optional<int> PrefixLength(base::ByteView mask) {
  if (mask.empty()) return std::nullopt;
  int ones = 0;
  size_t i = 0;
  while (i < mask.size() && mask[i] == 0xff) ones += 8, ++i;
  if (i < mask.size()) {
    uint8_t b = mask[i];
    while (b & 0x80) ++ones, b = static_cast<uint8_t>(b << 1);
    if (b != 0) return std::nullopt;
    for (++i; i < mask.size(); ++i)
      if (mask[i] != 0) return std::nullopt;
  }
  return ones;
}

std::array<uint8_t, 16> To16(const IP& ip) {
  std::array<uint8_t, 16> out{};
  if (ip.size == 16) {
    out = ip.bytes;
  } else if (ip.size == 4) {
    out[10] = out[11] = 0xff;
    std::copy_n(ip.bytes.begin(), 4, out.begin() + 12);
  }
  return out;
}

std::string AnonymizeIP(base::ByteView addr, std::string_view show4, std::string_view show6) {
  if (addr.empty()) return "<nil>";
  if (addr.size() == 4) return v4Text(addr, show4);
  if (addr.size() == 16) {
    IP ip(addr);
    if (ip.IsV4Mapped()) return v4Text(addr.subspan(12), show4);
    return v6Text(addr, show6);
  }
  return "?" + base::HexByteText(addr).substr(2);
}

std::optional<NetworkNumberAndMask> networkNumberAndMask(const IPNet& net) {
  NetworkNumberAndMask out;
  if (net.ip.size == 4) {
    out.ip = net.ip;
  } else if (net.ip.IsV4Mapped()) {
    out.ip = IP(net.ip.View().subspan(12));
  } else if (net.ip.size == 16) {
    out.ip = net.ip;
  } else {
    return std::nullopt;
  }
  if (net.mask.size == 4) {
    if (out.ip.size != 4) return std::nullopt;
    out.mask = net.mask;
  } else if (net.mask.size == 16) {
    out.mask = out.ip.size == 4 ? IP(net.mask.View().subspan(12)) : net.mask;
  } else {
    return std::nullopt;
  }
  return out;
}

std::string AnonymizeIPNet(const std::optional<IPNet>& net, std::string_view show4,
                           std::string_view show6) {
  if (!net) return "<nil>";
  auto nm = networkNumberAndMask(*net);
  if (!nm) return "<nil>";
  std::string out = AnonymizeIP(nm->ip.View(), show4, show6);
  out += '/';
  if (auto len = PrefixLength(nm->mask.View())) {
    out += std::to_string(*len);
  } else {
    out += base::HexByteText(nm->mask.View()).substr(2);
  }
  return out;
}

std::string IPText(base::ByteView addr) { return AnonymizeIP(addr, kAll, kAll); }

std::string IPNetText(const std::optional<IPNet>& net) { return AnonymizeIPNet(net, kAll, kAll); }

}  // namespace utils
