#include "base/text.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <type_traits>

namespace base {

namespace {

// One conversion of the printf dialect that Sprintf formats itself: flags
// '-' and '0', a decimal width, the integer length modifiers and the
// conversions d i u x X c s %. Anything beyond that (a precision, the
// '#', '+' and ' ' flags, '*', floating point, %p, %n, wide characters) is
// left to vsnprintf: the text forms format many short lines, and the C
// library's general machinery costs far more than the copying they need.
struct Conversion {
  bool left = false;
  bool zero = false;
  size_t width = 0;
  enum Length { kInt, kChar, kShort, kLong, kLongLong, kSize, kMax, kPtrDiff } length = kInt;
  char conv = 0;
};

// Parses the conversion after a '%'; returns the position after it, or
// nullptr when the fast path does not handle it.
const char* parseConversion(const char* p, Conversion& c) {
  for (;; ++p) {
    if (*p == '-') {
      c.left = true;
    } else if (*p == '0') {
      c.zero = true;
    } else {
      break;
    }
  }
  while (*p >= '0' && *p <= '9') {
    c.width = c.width * 10 + static_cast<size_t>(*p++ - '0');
    if (c.width > 4096) return nullptr;
  }
  switch (*p) {
    case 'h':
      ++p;
      c.length = Conversion::kShort;
      if (*p == 'h') ++p, c.length = Conversion::kChar;
      break;
    case 'l':
      ++p;
      c.length = Conversion::kLong;
      if (*p == 'l') ++p, c.length = Conversion::kLongLong;
      break;
    case 'z': ++p, c.length = Conversion::kSize; break;
    case 'j': ++p, c.length = Conversion::kMax; break;
    case 't': ++p, c.length = Conversion::kPtrDiff; break;
    default: break;
  }
  c.conv = *p;
  switch (c.conv) {
    case 'd':
    case 'i':
    case 'u':
    case 'x':
    case 'X':
      return p + 1;
    case 'c':
    case 's':
      // Zero padding of texts and wide characters are left to the C library.
      if (c.zero || c.length != Conversion::kInt) return nullptr;
      return p + 1;
    case '%':
      return c.left || c.zero || c.width || c.length != Conversion::kInt ? nullptr : p + 1;
    default:
      return nullptr;
  }
}

void appendPadded(std::string& out, std::string_view text, const Conversion& c) {
  size_t pad = c.width > text.size() ? c.width - text.size() : 0;
  if (!c.left) out.append(pad, ' ');
  out += text;
  if (c.left) out.append(pad, ' ');
}

void appendInteger(std::string& out, const Conversion& c, va_list& ap) {
  bool negative = false;
  uintmax_t mag = 0;
  if (c.conv == 'd' || c.conv == 'i') {
    intmax_t v;
    switch (c.length) {
      case Conversion::kChar: v = static_cast<signed char>(va_arg(ap, int)); break;
      case Conversion::kShort: v = static_cast<short>(va_arg(ap, int)); break;
      case Conversion::kLong: v = va_arg(ap, long); break;
      case Conversion::kLongLong: v = va_arg(ap, long long); break;
      case Conversion::kSize: v = va_arg(ap, std::make_signed_t<size_t>); break;
      case Conversion::kMax: v = va_arg(ap, intmax_t); break;
      case Conversion::kPtrDiff: v = va_arg(ap, ptrdiff_t); break;
      default: v = va_arg(ap, int); break;
    }
    negative = v < 0;
    mag = negative ? ~static_cast<uintmax_t>(v) + 1 : static_cast<uintmax_t>(v);
  } else {
    switch (c.length) {
      case Conversion::kChar: mag = static_cast<unsigned char>(va_arg(ap, unsigned)); break;
      case Conversion::kShort: mag = static_cast<unsigned short>(va_arg(ap, unsigned)); break;
      case Conversion::kLong: mag = va_arg(ap, unsigned long); break;
      case Conversion::kLongLong: mag = va_arg(ap, unsigned long long); break;
      case Conversion::kSize: mag = va_arg(ap, size_t); break;
      case Conversion::kMax: mag = va_arg(ap, uintmax_t); break;
      case Conversion::kPtrDiff: mag = static_cast<std::make_unsigned_t<ptrdiff_t>>(va_arg(ap, ptrdiff_t)); break;
      default: mag = va_arg(ap, unsigned); break;
    }
  }
  const char* digits = c.conv == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
  const unsigned base = c.conv == 'x' || c.conv == 'X' ? 16 : 10;
  char buf[24];
  char* end = buf + sizeof buf;
  char* p = end;
  do {
    *--p = digits[mag % base];
    mag /= base;
  } while (mag != 0);
  const size_t len = static_cast<size_t>(end - p) + (negative ? 1 : 0);
  const size_t pad = c.width > len ? c.width - len : 0;
  if (pad && !c.left && !c.zero) out.append(pad, ' ');
  if (negative) out += '-';
  if (pad && !c.left && c.zero) out.append(pad, '0');
  out.append(p, end);
  if (pad && c.left) out.append(pad, ' ');
}

}  // namespace

std::string Sprintf(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  // Kept for the C library, should the format hold a conversion that the
  // fast path leaves to it.
  va_list again;
  va_copy(again, ap);
  std::string out;
  out.reserve(std::strlen(format) + 32);
  bool fast = true;
  for (const char* p = format; *p;) {
    const char* percent = std::strchr(p, '%');
    if (percent == nullptr) {
      out.append(p);
      break;
    }
    out.append(p, percent);
    Conversion c;
    p = parseConversion(percent + 1, c);
    if (p == nullptr) {
      fast = false;
      break;
    }
    switch (c.conv) {
      case '%': out += '%'; break;
      case 'c': {
        const char ch = static_cast<char>(va_arg(ap, int));
        appendPadded(out, std::string_view(&ch, 1), c);
        break;
      }
      case 's': {
        const char* s = va_arg(ap, const char*);
        appendPadded(out, s ? std::string_view(s) : std::string_view("(null)"), c);
        break;
      }
      default: appendInteger(out, c, ap); break;
    }
  }
  va_end(ap);
  if (fast) {
    va_end(again);
    return out;
  }
  char buf[256];
  va_list sized;
  va_copy(sized, again);
  int n = std::vsnprintf(buf, sizeof buf, format, again);
  va_end(again);
  if (n < 0 || static_cast<size_t>(n) < sizeof buf) {
    va_end(sized);
    return n < 0 ? std::string() : std::string(buf, static_cast<size_t>(n));
  }
  out.assign(static_cast<size_t>(n), '\0');
  std::vsnprintf(out.data(), out.size() + 1, format, sized);
  va_end(sized);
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
  char buf[20];
  char* end = buf + sizeof buf;
  char* p = end;
  do {
    *--p = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  out.append(p, end);
}

std::string BracketedList(std::span<const std::string> items) {
  return joined(items, " ", "[", "]");
}

std::string ByteListText(ByteView bytes) {
  std::string out;
  out.reserve(2 + 4 * bytes.size());
  out += '[';
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i) out += ' ';
    AppendDecimal(out, bytes[i]);
  }
  out += ']';
  return out;
}

std::string HexByteText(ByteView bytes) {
  if (bytes.empty()) return {};
  std::string out;
  out.reserve(2 + 2 * bytes.size());
  out += "0x";
  for (uint8_t b : bytes) appendHex(out, b);
  return out;
}

std::string HwAddrText(ByteView bytes) {
  std::string out;
  out.reserve(3 * bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i) out += ':';
    appendHex(out, bytes[i]);
  }
  return out;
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

// Appends v as an integer part and, when frac_digits of it are a fraction
// that is not zero, "." and those digits without trailing zeros.
void appendFraction(std::string& out, uint64_t v, int frac_digits) {
  uint64_t scale = 1;
  for (int i = 0; i < frac_digits; ++i) scale *= 10;
  AppendDecimal(out, v / scale);
  uint64_t frac = v % scale;
  if (frac == 0) return;
  char digits[19];
  for (int i = frac_digits - 1; i >= 0; --i) {
    digits[i] = static_cast<char>('0' + frac % 10);
    frac /= 10;
  }
  size_t n = static_cast<size_t>(frac_digits);
  while (digits[n - 1] == '0') --n;
  out += '.';
  out.append(digits, n);
}

}  // namespace

std::string DurationText(Duration d) {
  int64_t n = d.count();
  if (n == 0) return "0s";
  std::string out;
  // The magnitude of the most negative count still fits an unsigned 64 bits.
  uint64_t u = static_cast<uint64_t>(n);
  if (n < 0) {
    out += '-';
    u = ~u + 1;
  }
  constexpr uint64_t kMicro = 1000, kMilli = 1000 * kMicro, kSecond = 1000 * kMilli;
  if (u < kSecond) {
    if (u >= kMilli) {
      appendFraction(out, u, 6);
      out += "ms";
    } else if (u >= kMicro) {
      appendFraction(out, u, 3);
      out += "\xc2\xb5s";
    } else {
      AppendDecimal(out, u);
      out += "ns";
    }
    return out;
  }
  uint64_t s = u / kSecond;
  if (s >= 3600) {
    AppendDecimal(out, s / 3600);
    out += 'h';
  }
  if (s >= 60) {
    AppendDecimal(out, s / 60 % 60);
    out += 'm';
  }
  appendFraction(out, (s % 60) * kSecond + u % kSecond, 9);
  out += 's';
  return out;
}

}  // namespace base
