// IP addresses and networks as the wire carries them: plain byte strings of
// 4 or 16 bytes (other lengths can be held and print in a fallback form), and
// a network as an address with a mask that may be missing.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/bytes.h"
#include "base/result.h"

namespace utils {

// Up to 16 address bytes, held inline. size 0 is an absent address.
struct IP {
  std::array<uint8_t, 16> bytes{};
  uint8_t size = 0;

  IP() = default;
  // Keeps at most the first 16 bytes.
  explicit IP(base::ByteView v) : size(static_cast<uint8_t>(std::min<size_t>(v.size(), 16))) {
    std::copy_n(v.begin(), size, bytes.begin());
  }
  base::ByteView View() const { return base::ByteView(bytes.data(), size); }
  bool Is4() const { return size == 4; }
  // Ten zero bytes, ff ff, and four more.
  bool IsV4Mapped() const;

  bool operator==(const IP& o) const { return std::ranges::equal(View(), o.View()); }
};

IP V4(uint8_t a, uint8_t b, uint8_t c, uint8_t d);
// A mask of `bits` leading one bits in `size` bytes (bits above size*8 are
// capped).
IP MaskOf(int bits, int size);
// The number of leading one bits when the mask is a run of ones followed only
// by zeros; nullopt otherwise (an empty mask included).
std::optional<int> PrefixLength(base::ByteView mask);

// An address with its mask. A mask of size 0 is a network without a mask,
// which prints as "<nil>". An absent network is std::optional's empty state.
struct IPNet {
  IP ip;
  IP mask;
  bool operator==(const IPNet&) const = default;
};

// The form in which 16-byte wire fields carry any address: 16 bytes as they
// are, 4 bytes IPv4-mapped, anything else 16 zero bytes.
std::array<uint8_t, 16> To16(const IP& ip);

// The address parser: dotted-decimal IPv4 or RFC 4291 IPv6 text (embedded
// IPv4 included). A zone ("%eth0") is returned apart for the caller to judge.
struct ParsedIP {
  IP ip;
  std::string zone;
};
base::Result<ParsedIP> ParseIP(std::string_view text);

// A prefix hint as written: address (4 or 16 bytes, host bits kept) and a
// length in range for its family (0-32 IPv4, 0-128 IPv6 and IPv4-mapped).
struct Prefix {
  IP ip;
  int bits = 0;
  bool operator==(const Prefix&) const = default;
};
base::Result<Prefix> ParsePrefix(std::string_view text);

}  // namespace utils
