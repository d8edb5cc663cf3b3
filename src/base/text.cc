#include "base/text.h"

#include <cstdarg>
#include <cstdio>

namespace base {

std::string Sprintf(const char* format, ...) {
  char buf[256];
  va_list ap;
  va_start(ap, format);
  int n = std::vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  if (n < 0) return {};
  if (static_cast<size_t>(n) < sizeof buf) return std::string(buf, static_cast<size_t>(n));
  std::string out(static_cast<size_t>(n), '\0');
  va_start(ap, format);
  std::vsnprintf(out.data(), out.size() + 1, format, ap);
  va_end(ap);
  return out;
}

namespace {

std::string joined(std::span<const std::string> items, std::string_view sep) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) out += sep;
    out += items[i];
  }
  return out;
}

constexpr char kHex[] = "0123456789abcdef";

void appendHex(std::string& out, uint8_t b) {
  out += kHex[b >> 4];
  out += kHex[b & 15];
}

}  // namespace

std::string BracketedList(std::span<const std::string> items) {
  return "[" + joined(items, " ") + "]";
}

std::string ByteListText(ByteView bytes) {
  std::string out = "[";
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i) out += ' ';
    out += std::to_string(bytes[i]);
  }
  out += ']';
  return out;
}

std::string HexByteText(ByteView bytes) {
  if (bytes.empty()) return {};
  std::string out = "0x";
  for (uint8_t b : bytes) appendHex(out, b);
  return out;
}

std::string HwAddrText(ByteView bytes) {
  std::string out;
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
  out += std::to_string(v / scale);
  uint64_t frac = v % scale;
  if (frac == 0) return;
  std::string digits = std::to_string(frac);
  digits.insert(0, static_cast<size_t>(frac_digits) - digits.size(), '0');
  while (digits.back() == '0') digits.pop_back();
  out += '.';
  out += digits;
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
      out += std::to_string(u);
      out += "ns";
    }
    return out;
  }
  uint64_t s = u / kSecond;
  std::string secs;
  appendFraction(secs, (s % 60) * kSecond + u % kSecond, 9);
  if (s >= 3600) out += std::to_string(s / 3600) + "h";
  if (s >= 60) out += std::to_string(s / 60 % 60) + "m";
  out += secs;
  out += 's';
  return out;
}

}  // namespace base
