#include "base/text.h"

#include <array>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace base {

// Formatting is the C library's: the formats are printf-checked at every
// call, and none of them is on a hot path (the text forms append their
// pieces directly).
std::string Sprintf(const char* format, ...) {
  va_list ap, again;
  va_start(ap, format);
  va_copy(again, ap);
  char buf[256];
  const int n = std::vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  std::string out;
  if (n >= 0 && static_cast<size_t>(n) < sizeof buf) {
    out.assign(buf, static_cast<size_t>(n));
  } else if (n >= 0) {
    out.resize(static_cast<size_t>(n));
    std::vsnprintf(out.data(), out.size() + 1, format, again);
  }
  va_end(again);
  return out;
}

namespace {

std::string joined(std::span<const std::string> items, std::string_view sep, std::string_view open = {},
                   std::string_view close = {}) {
  size_t size = open.size() + close.size();
  for (const std::string& item : items) size += item.size() + sep.size();
  std::string out;
  out.reserve(size);
  out += open;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) out += sep;
    out += items[i];
  }
  out += close;
  return out;
}

constexpr char kHex[] = "0123456789abcdef";

void appendHex(std::string& out, uint8_t b) {
  const char digits[2] = {kHex[b >> 4], kHex[b & 15]};
  out.append(digits, 2);
}

}  // namespace

void AppendDecimal(std::string& out, uint64_t v) {
  if (v < 10) {
    out += static_cast<char>('0' + v);
    return;
  }
  char buf[20];
  char* end = buf + sizeof buf;
  char* p = end;
  do {
    *--p = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  out.append(p, static_cast<size_t>(end - p));
}

std::string BracketedList(std::span<const std::string> items) {
  return joined(items, " ", "[", "]");
}

std::string ByteListText(ByteView bytes) {
  std::string out;
  AppendByteListText(out, bytes);
  return out;
}

namespace {

// Every byte value as a space and its decimal digits, padded to four
// characters, and how many of them count.
struct ByteItem {
  char text[4];
  uint8_t size;
};

constexpr std::array<ByteItem, 256> makeByteItems() {
  std::array<ByteItem, 256> items{};
  for (unsigned b = 0; b < 256; ++b) {
    ByteItem& item = items[b];
    uint8_t n = 0;
    item.text[n++] = ' ';
    if (b >= 100) item.text[n++] = static_cast<char>('0' + b / 100);
    if (b >= 10) item.text[n++] = static_cast<char>('0' + b / 10 % 10);
    item.text[n++] = static_cast<char>('0' + b % 10);
    item.size = n;
  }
  return items;
}

constexpr std::array<ByteItem, 256> kByteItems = makeByteItems();

}  // namespace

void AppendByteListText(std::string& out, ByteView bytes) {
  // Written straight into the text, made as long as the longest list of
  // that many bytes and cut to what was written. Every item is written
  // whole with its leading space; the first one's space becomes the "[".
  const size_t start = out.size();
  out.resize(start + 2 + 4 * bytes.size());
  char* const first = out.data() + start;
  char* p = first;
  for (uint8_t b : bytes) {
    std::memcpy(p, kByteItems[b].text, 4);
    p += kByteItems[b].size;
  }
  if (p == first) ++p;
  *first = '[';
  *p++ = ']';
  out.resize(static_cast<size_t>(p - out.data()));
}

namespace {

// Grows `out` by n bytes and returns where they start, for texts whose
// length is known before they are written.
char* grow(std::string& out, size_t n) {
  const size_t start = out.size();
  out.resize(start + n);
  return out.data() + start;
}

char* putHexDigits(char* p, ByteView bytes) {
  for (uint8_t b : bytes) {
    *p++ = kHex[b >> 4];
    *p++ = kHex[b & 15];
  }
  return p;
}

}  // namespace

std::string HexByteText(ByteView bytes) {
  std::string out;
  AppendHexByteText(out, bytes);
  return out;
}

void AppendHexByteText(std::string& out, ByteView bytes) {
  if (bytes.empty()) return;
  char* p = grow(out, 2 + 2 * bytes.size());
  *p++ = '0';
  *p++ = 'x';
  putHexDigits(p, bytes);
}

void AppendHexDigits(std::string& out, ByteView bytes) {
  if (bytes.empty()) return;
  putHexDigits(grow(out, 2 * bytes.size()), bytes);
}

std::string HwAddrText(ByteView bytes) {
  std::string out;
  AppendHwAddrText(out, bytes);
  return out;
}

void AppendHwAddrText(std::string& out, ByteView bytes) {
  if (bytes.empty()) return;
  char* p = grow(out, 3 * bytes.size() - 1);
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i) *p++ = ':';
    *p++ = kHex[bytes[i] >> 4];
    *p++ = kHex[bytes[i] & 15];
  }
}

std::string CommaList(std::span<const std::string> items) { return joined(items, ", "); }

namespace {

// Length of the valid UTF-8 sequence of a printable character starting at
// s[i], or 0 when the bytes there are not one.
size_t utf8Printable(std::string_view s, size_t i) {
  auto c = static_cast<uint8_t>(s[i]);
  size_t n = c >= 0xf0 && c <= 0xf4 ? 4 : c >= 0xe0 ? 3 : c >= 0xc2 && c < 0xe0 ? 2 : 0;
  if (n == 0 || i + n > s.size()) return 0;
  uint32_t cp = c & (0xff >> (n + 1));
  for (size_t k = 1; k < n; ++k) {
    auto cc = static_cast<uint8_t>(s[i + k]);
    if ((cc & 0xc0) != 0x80) return 0;
    cp = cp << 6 | (cc & 0x3f);
  }
  if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10ffff))) return 0;
  if (cp >= 0xd800 && cp <= 0xdfff) return 0;
  if (cp < 0xa0 || cp == 0xad) return 0;  // C1 controls and the soft hyphen
  return n;
}

}  // namespace

std::string Quote(std::string_view text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size();) {
    char c = text[i];
    auto u = static_cast<uint8_t>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\a': out += "\\a"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\v': out += "\\v"; break;
      default:
        if (u >= 0x20 && u < 0x7f) {
          out += c;
        } else if (size_t n = u >= 0x80 ? utf8Printable(text, i) : 0) {
          out.append(text.substr(i, n));
          i += n;
          continue;
        } else {
          out += "\\x";
          appendHex(out, u);
        }
    }
    ++i;
  }
  out += '"';
  return out;
}

namespace {

// Writes v in decimal at p and returns the end.
char* putDecimal(char* p, uint64_t v) {
  if (v < 100) {
    if (v >= 10) *p++ = static_cast<char>('0' + v / 10);
    *p++ = static_cast<char>('0' + v % 10);
    return p;
  }
  char buf[20];
  char* end = buf + sizeof buf;
  char* q = end;
  do {
    *--q = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  while (q != end) *p++ = *q++;
  return p;
}

// Writes v as an integer part and, when frac_digits of it are a fraction
// that is not zero, "." and those digits without trailing zeros.
char* putFraction(char* p, uint64_t v, int frac_digits) {
  uint64_t scale = 1;
  for (int i = 0; i < frac_digits; ++i) scale *= 10;
  p = putDecimal(p, v / scale);
  uint64_t frac = v % scale;
  if (frac == 0) return p;
  char digits[19];
  for (int i = frac_digits - 1; i >= 0; --i) {
    digits[i] = static_cast<char>('0' + frac % 10);
    frac /= 10;
  }
  size_t n = static_cast<size_t>(frac_digits);
  while (digits[n - 1] == '0') --n;
  *p++ = '.';
  for (size_t i = 0; i < n; ++i) *p++ = digits[i];
  return p;
}

char* putText(char* p, std::string_view s) {
  for (char c : s) *p++ = c;
  return p;
}

}  // namespace

std::string DurationText(Duration d) {
  std::string out;
  AppendDurationText(out, d);
  return out;
}

void AppendDurationText(std::string& out, Duration d) {
  int64_t n = d.count();
  if (n == 0) {
    out += "0s";
    return;
  }
  // Put together on the stack and appended at once. The longest text,
  // "-2562047h47m16.854775808s", is 25 bytes.
  char buf[48];
  char* p = buf;
  // The magnitude of the most negative count still fits an unsigned 64 bits.
  uint64_t u = static_cast<uint64_t>(n);
  if (n < 0) {
    *p++ = '-';
    u = ~u + 1;
  }
  constexpr uint64_t kMicro = 1000, kMilli = 1000 * kMicro, kSecond = 1000 * kMilli;
  if (u < kSecond) {
    if (u >= kMilli) {
      p = putText(putFraction(p, u, 6), "ms");
    } else if (u >= kMicro) {
      p = putText(putFraction(p, u, 3), "\xc2\xb5s");
    } else {
      p = putText(putDecimal(p, u), "ns");
    }
  } else {
    uint64_t s = u / kSecond;
    if (s >= 3600) {
      p = putDecimal(p, s / 3600);
      *p++ = 'h';
    }
    if (s >= 60) {
      p = putDecimal(p, s / 60 % 60);
      *p++ = 'm';
    }
    const uint64_t frac = u % kSecond;
    // Whole seconds, the usual case, need no fraction.
    p = frac == 0 ? putDecimal(p, s % 60) : putFraction(p, (s % 60) * kSecond + frac, 9);
    *p++ = 's';
  }
  out.append(buf, static_cast<size_t>(p - buf));
}

}  // namespace base
