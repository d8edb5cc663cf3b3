// Placeholder definitions for option kinds that are not built yet. A kind
// file that still uses it is not in the dispatch table. Remove this header
// once no file includes it.
#pragma once

#include "dhcp6/option.h"

#define PDSCOUT_STUB_KIND(K)                                                          \
  template <>                                                                         \
  base::Result<K> Decode<K>(base::ByteView) {                                         \
    return base::Error{"option kind not built"};                                      \
  }                                                                                   \
  void Encode(const K&, base::Writer&) {}                                             \
  std::string ShortText(uint16_t code, const K&) { return std::to_string(code); }
#define PDSCOUT_STUB_LONG(K) \
  std::string LongText(uint16_t code, const K& v, int) { return ShortText(code, v); }
