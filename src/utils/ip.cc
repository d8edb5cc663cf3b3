#include "utils/ip.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "base/text.h"

// The address parser. Texts are read strictly:
//  - IPv4 is exactly four dotted decimal fields of 0-255. A field with a
//    leading zero ("01", "00") is rejected: some parsers read such fields as
//    octal, so "010.0.0.1" would name a different host there than here.
//  - IPv6 follows RFC 4291 section 2.2: eight groups of one to four hex digits
//    (either case), one "::" standing for one or more zero groups, and an
//    optional dotted IPv4 address in place of the last two groups.
//  - A "%zone" suffix is split off at the first "%" and only IPv6 may carry
//    one; it must not be empty. What a zone may name is left to the caller.
namespace utils {
namespace {

base::Error parseError(std::string_view text, std::string_view reason) {
  return base::Error{"ParseIP(" + base::Quote(text) + "): " + std::string(reason)};
}

std::string unexpected(char c, std::string_view family) {
  return "unexpected character " + base::Quote(std::string_view(&c, 1)) + " in " +
         std::string(family) + " address";
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Dotted decimal into out[0..3]; on failure, the reason.
std::optional<std::string> parse4(std::string_view s, uint8_t* out) {
  int fields = 0;  // completed fields
  int value = 0;
  int digits = 0;
  for (char c : s) {
    if (isDigit(c)) {
      if (digits == 1 && value == 0) return "IPv4 field has an octet with a leading zero";
      value = value * 10 + (c - '0');
      if (value > 255) return "IPv4 field has value >255";
      ++digits;
    } else if (c == '.') {
      if (digits == 0) return "IPv4 field must have at least one digit";
      if (fields == 3) return "IPv4 address too long";
      out[fields++] = static_cast<uint8_t>(value);
      value = digits = 0;
    } else {
      return unexpected(c, "IPv4");
    }
  }
  if (digits == 0) return "IPv4 field must have at least one digit";
  if (fields < 3) return "IPv4 address too short";
  out[3] = static_cast<uint8_t>(value);
  return std::nullopt;
}

// RFC 4291 text into out[0..15]; on failure, the reason.
std::optional<std::string> parse6(std::string_view s, uint8_t* out) {
  uint8_t b[16] = {};
  int n = 0;          // bytes filled
  int ellipsis = -1;  // byte position of "::", if any
  size_t i = 0;
  if (s.starts_with("::")) {
    ellipsis = 0;
    i = 2;
  } else if (s.starts_with(":")) {
    return "IPv6 address starts with a single colon";
  }
  while (i < s.size()) {
    size_t j = i;
    int value = 0;
    while (j < s.size() && hexValue(s[j]) >= 0 && j - i < 5) value = value << 4 | hexValue(s[j++]);
    if (j < s.size() && s[j] == '.') {
      // Dotted IPv4 in the last 32 bits: it must end the text.
      if (n > 12) return "IPv6 address too long";
      if (auto err = parse4(s.substr(i), b + n)) return *err;
      n += 4;
      break;
    }
    if (j == i) return unexpected(s[i], "IPv6");
    if (j - i > 4) return "IPv6 field has more than 4 hex digits";
    if (n == 16) return "IPv6 address too long";
    b[n++] = static_cast<uint8_t>(value >> 8);
    b[n++] = static_cast<uint8_t>(value);
    i = j;
    if (i == s.size()) break;
    if (s[i] != ':') return unexpected(s[i], "IPv6");
    if (++i == s.size()) return "IPv6 address ends with a single colon";
    if (s[i] == ':') {
      if (ellipsis >= 0) return "IPv6 address has more than one '::'";
      ellipsis = n;
      ++i;
    }
  }
  if (ellipsis < 0) {
    if (n < 16) return "IPv6 address too short";
  } else {
    // "::" stands for at least one zero group.
    if (n == 16) return "IPv6 address too long";
    int tail = n - ellipsis;
    std::copy_backward(b + ellipsis, b + n, b + 16);
    std::fill(b + ellipsis, b + 16 - tail, 0);
  }
  std::copy_n(b, 16, out);
  return std::nullopt;
}

}  // namespace

base::Result<ParsedIP> ParseIP(std::string_view text) {
  std::string_view addr = text;
  std::string zone;
  bool has_zone = false;
  if (size_t pct = text.find('%'); pct != std::string_view::npos) {
    addr = text.substr(0, pct);
    zone = std::string(text.substr(pct + 1));
    has_zone = true;
  }
  if (addr.empty()) return parseError(text, "empty address");

  ParsedIP out;
  std::optional<std::string> err;
  if (addr.find(':') != std::string_view::npos) {
    if (has_zone && zone.empty()) return parseError(text, "IPv6 zone is empty");
    out.ip.size = 16;
    err = parse6(addr, out.ip.bytes.data());
  } else if (addr.find('.') != std::string_view::npos) {
    if (has_zone) return parseError(text, "IPv4 address cannot have a zone");
    out.ip.size = 4;
    err = parse4(addr, out.ip.bytes.data());
  } else {
    return parseError(text, "neither an IPv4 nor an IPv6 address");
  }
  if (err) return parseError(text, *err);
  out.zone = std::move(zone);
  return out;
}

// The length is a decimal integer with an optional sign. A syntactically
// valid integer too large for any family ("99999999999999999999") is out of
// range, not "bad bits": the digits are read with a cap, so they never
// overflow.
base::Result<Prefix> ParsePrefix(std::string_view text) {
  auto fail = [&](std::string_view reason) {
    return base::Error{"ParsePrefix(" + base::Quote(text) + "): " + std::string(reason)};
  };
  size_t slash = text.rfind('/');
  if (slash == std::string_view::npos) return fail("no '/'");
  std::string_view addr = text.substr(0, slash);
  std::string_view len = text.substr(slash + 1);

  auto ip = ParseIP(addr);
  if (!ip) return fail(ip.error().message);
  if (!ip->zone.empty()) return fail("IPv6 zones cannot be present in a prefix");

  std::string_view digits = len;
  bool negative = false;
  if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) {
    negative = digits[0] == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty()) return fail("bad bits after slash: " + base::Quote(len));
  int64_t bits = 0;
  for (char c : digits) {
    if (!isDigit(c)) return fail("bad bits after slash: " + base::Quote(len));
    if (bits <= 1000) bits = bits * 10 + (c - '0');
  }
  if (negative) bits = -bits;
  const int max = ip->ip.Is4() ? 32 : 128;
  if (bits < 0 || bits > max) return fail("prefix length out of range");
  return Prefix{ip->ip, static_cast<int>(bits)};
}

}  // namespace utils
