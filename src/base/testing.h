// Test helpers: bytes written as annotated hex.
#pragma once

#include <string_view>

#include "base/bytes.h"

namespace base {

// Hex digits with any separators in between: Hex("00 19 00 29  01 00").
// Anything that is not a hex digit is ignored, so annotations must not hold
// hex letters; keep them outside the string.
inline Bytes Hex(std::string_view text) {
  Bytes out;
  int nibble = -1;
  for (char c : text) {
    int v = c >= '0' && c <= '9' ? c - '0'
            : c >= 'a' && c <= 'f' ? c - 'a' + 10
            : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                   : -1;
    if (v < 0) continue;
    if (nibble < 0) {
      nibble = v;
    } else {
      out.push_back(static_cast<uint8_t>(nibble << 4 | v));
      nibble = -1;
    }
  }
  return out;
}

}  // namespace base
