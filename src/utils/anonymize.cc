/*
 * Turns raw address bytes and networks into texts in which chosen IPv4 octets or IPv6 groups print
 * as x's, and builds the mask and prefix values those texts use. Each public function turns its
 * show-lists into bit sets once and passes them to appendAnonymizedIP or appendAnonymizedIPNet,
 * which choose the family by byte count. The plain-text functions pass kAll instead. A network is
 * first reduced by networkNumberAndMask; its mask then prints as a prefix length when it is a run
 * of ones, and as hex otherwise.
 */
#include "utils/anonymize.h"

#include <array>
#include <cstdint>

#include "base/text.h"

namespace utils {

namespace {

// The parts a show-list selects, bit k-1 for part k, found once per text
// instead of once per part.
unsigned shownParts(std::string_view list) {
  // Repeats and characters outside 1-8 change nothing: "1,3" gives 0b101, and "90" gives 0.
  unsigned bits = 0;
  for (char c : list)
    if (c >= '1' && c <= '8') bits |= 1u << (c - '1');
  return bits;
}

constexpr unsigned kAll = 0xff;

constexpr char kHexDigits[] = "0123456789abcdef";

// Texts are written into a stack buffer and appended at once. The longest,
// an IPv6 text of eight four-character groups and seven colons, is 39 bytes.
using TextBuffer = char[48];

// Writes v (0-255) without leading zeros and returns the new end. The tens digit is written
// whenever v >= 10, so 105 gives "105", 17 gives "17" and 7 gives "7".
char* putV4Octet(char* p, unsigned v) {
  if (v >= 100) *p++ = static_cast<char>('0' + v / 100);
  if (v >= 10) *p++ = static_cast<char>('0' + v / 10 % 10);
  *p++ = static_cast<char>('0' + v % 10);
  return p;
}

void appendV4(std::string& out, const uint8_t* b, unsigned shown) {
  TextBuffer t;
  char* p = t;
  for (int k = 0; k < 4; ++k) {
    if (k > 0) *p++ = '.';
    if (shown >> k & 1) {
      p = putV4Octet(p, b[k]);
    } else {
      *p++ = 'x', *p++ = 'x', *p++ = 'x';
    }
  }
  out.append(t, static_cast<size_t>(p - t));
}

// A group in lowercase hex without leading zeros.
char* putGroup(char* p, unsigned v) {
  // Each test adds one more digit, so 0x0db8 gives "db8" and 0 gives "0".
  if (v >= 0x1000) *p++ = kHexDigits[v >> 12];
  if (v >= 0x100) *p++ = kHexDigits[v >> 8 & 15];
  if (v >= 0x10) *p++ = kHexDigits[v >> 4 & 15];
  *p++ = kHexDigits[v & 15];
  return p;
}

// The run of zero groups that "::" stands for, per set of zero groups (bit
// i for group i): the leftmost longest run of two or more, else none.
struct ZeroRun {
  // The run is [start, end). -1 in both means no run, which no group index equals.
  int8_t start = -1;
  int8_t end = -1;
};

constexpr std::array<ZeroRun, 256> makeZeroRuns() {
  std::array<ZeroRun, 256> runs{};
  for (unsigned zeros = 0; zeros < 256; ++zeros) {
    // For zeros 0b00110110 (groups 1-2 and 4-5), the first run sets start 1 and end 3. The equal
    // second run fails the strict test and is not kept.
    int best_len = 1;
    for (int i = 0; i < 8;) {
      if (!(zeros >> i & 1)) {
        ++i;
        continue;
      }
      int j = i + 1;
      while (j < 8 && (zeros >> j & 1)) ++j;
      if (j - i > best_len) {
        best_len = j - i;
        runs[zeros] = ZeroRun{static_cast<int8_t>(i), static_cast<int8_t>(j)};
      }
      i = j;
    }
  }
  return runs;
}

constexpr std::array<ZeroRun, 256> kZeroRuns = makeZeroRuns();

void appendV6(std::string& out, const uint8_t* b, unsigned shown) {
  unsigned g[8];
  unsigned zeros = 0;  // bit i set when group i is zero
  for (int i = 0; i < 8; ++i) {
    g[i] = unsigned{b[2 * i]} << 8 | b[2 * i + 1];
    zeros |= unsigned{g[i] == 0} << i;
  }
  // The run comes from the real group values, not from the show-list, so a hidden zero group
  // inside it still vanishes into "::".
  const int best_start = kZeroRuns[zeros].start;
  const int best_end = kZeroRuns[zeros].end;

  TextBuffer t;
  char* p = t;
  for (int i = 0; i < 8; ++i) {
    if (i == best_start) {
      *p++ = ':', *p++ = ':';
      // The loop's increment then lands on best_end, the first group after the run. For
      // 2001:db8:0:0:0:0:0:1 the run 2-7 gives "2001:db8", then "::", then "1".
      i = best_end - 1;
      continue;
    }
    // No colon is written before group best_end, because "::" already separates it. With no run,
    // both bounds are -1 and every group after the first gets a colon.
    if (i > 0 && i != best_end) *p++ = ':';
    if (shown >> i & 1) {
      p = putGroup(p, g[i]);
    } else {
      *p++ = 'x', *p++ = 'x', *p++ = 'x', *p++ = 'x';
    }
  }
  out.append(t, static_cast<size_t>(p - t));
}

bool isV4Mapped(const uint8_t* b) {
  for (int i = 0; i < 10; ++i)
    if (b[i] != 0) return false;
  return b[10] == 0xff && b[11] == 0xff;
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
  // Bits are clamped to 0..size*8. For 12 bits the first byte is 0xff and the second is 0xff00 >>
  // 4, which the cast cuts to 0xf0.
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
  // Value-initialized, so a size other than 4 or 16 gives sixteen zero bytes.
  std::array<uint8_t, 16> out{};
  if (ip.size == 16) {
    out = ip.bytes;
  } else if (ip.size == 4) {
    out[10] = out[11] = 0xff;
    std::copy_n(ip.bytes.begin(), 4, out.begin() + 12);
  }
  return out;
}

namespace {

void appendAnonymizedIP(std::string& out, base::ByteView addr, unsigned show4, unsigned show6) {
  if (addr.empty()) {
    out += "<nil>";
  } else if (addr.size() == 4) {
    appendV4(out, addr.data(), show4);
  } else if (addr.size() == 16) {
    if (isV4Mapped(addr.data())) {
      appendV4(out, addr.data() + 12, show4);
    } else {
      appendV6(out, addr.data(), show6);
    }
  } else {
    // Any other length prints in full hex after "?", whatever the lists say.
    out += '?';
    base::AppendHexDigits(out, addr);
  }
}

void appendAnonymizedIPNet(std::string& out, const std::optional<IPNet>& net, unsigned show4,
                           unsigned show6) {
  if (!net) {
    out += "<nil>";
    return;
  }
  auto nm = networkNumberAndMask(*net);
  if (!nm) {
    out += "<nil>";
    return;
  }
  appendAnonymizedIP(out, nm->ip.View(), show4, show6);
  out += '/';
  if (auto len = PrefixLength(nm->mask.View())) {
    base::AppendDecimal(out, static_cast<uint64_t>(*len));
  } else {
    base::AppendHexDigits(out, nm->mask.View());
  }
}

}  // namespace

std::string AnonymizeIP(base::ByteView addr, std::string_view show4, std::string_view show6) {
  std::string out;
  appendAnonymizedIP(out, addr, shownParts(show4), shownParts(show6));
  return out;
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
    // A 16-byte mask on an IPv4 result keeps only its last four bytes. MaskOf(120, 16) ends in ff
    // ff ff 00 (/24), while MaskOf(8, 16) ends in zeros (/0).
    out.mask = out.ip.size == 4 ? IP(net.mask.View().subspan(12)) : net.mask;
  } else {
    return std::nullopt;
  }
  return out;
}

std::string AnonymizeIPNet(const std::optional<IPNet>& net, std::string_view show4,
                           std::string_view show6) {
  std::string out;
  appendAnonymizedIPNet(out, net, shownParts(show4), shownParts(show6));
  return out;
}

std::string IPText(base::ByteView addr) {
  std::string out;
  appendAnonymizedIP(out, addr, kAll, kAll);
  return out;
}

std::string IPNetText(const std::optional<IPNet>& net) {
  std::string out;
  appendAnonymizedIPNet(out, net, kAll, kAll);
  return out;
}

void AppendIPText(std::string& out, base::ByteView addr) {
  appendAnonymizedIP(out, addr, kAll, kAll);
}

void AppendIPNetText(std::string& out, const std::optional<IPNet>& net) {
  appendAnonymizedIPNet(out, net, kAll, kAll);
}

}  // namespace utils
