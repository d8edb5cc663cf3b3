// Shared pieces of the fuzz targets: property checks that abort (so libFuzzer
// keeps the input as a crash), the documented round-trip normalisation, and
// the round trip itself.
//
// Round trip. A decoded value is encoded and decoded again (the second
// generation). Encoding is exact except where the wire cannot carry a value
// that decoding produces:
//   - an IA Prefix whose prefix has no mask (prefix length above 128) encodes
//     a prefix length of 0, so it comes back without a prefix;
//   - a 4RD Mapping Rule prefix without a mask (prefix4-len above 32,
//     prefix6-len above 128) encodes a length of 0, so it comes back with a
//     mask of no one bits over the same address bytes.
// (An Option Request drops repeated codes while decoding, so a decoded one
// has none and comes back exact.) The targets therefore compare the second
// generation with the first after normalising those two differences, which
// still checks every other field of the first generation, and then require
// the second generation to be a fixed point: its encoding decodes to an
// equal value and encodes to the same bytes.
#pragma once

#include <concepts>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "base/bytes.h"
#include "dhcp6/message.h"
#include "dhcp6/option.h"

namespace fuzz {

[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "property failed: %s\n", what);
  std::abort();
}

inline void Check(bool ok, const char* what) {
  if (!ok) Fail(what);
}

// The input as text, bytes unchanged (NUL bytes included).
inline std::string_view AsText(const uint8_t* data, size_t size) {
  return std::string_view(reinterpret_cast<const char*>(data), size);
}

// ---- Normalisation of the documented differences -------------------------

void NormaliseList(dhcp6::OptionList& list);

inline void NormaliseMessage(dhcp6::Message& m) {
  std::visit([](auto& msg) { NormaliseList(msg.options); }, m);
}

inline void NormaliseOption(dhcp6::Option& o) {
  std::visit(
      [](auto& v) {
        using K = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<K, dhcp6::IaPrefix>) {
          if (v.prefix && v.prefix->mask.size == 0) v.prefix.reset();
        } else if constexpr (std::is_same_v<K, dhcp6::FourRdMapRule>) {
          if (v.prefix4.mask.size == 0) v.prefix4.mask = utils::MaskOf(0, 4);
          if (v.prefix6.mask.size == 0) v.prefix6.mask = utils::MaskOf(0, 16);
        } else if constexpr (std::is_same_v<K, dhcp6::RelayMessageOption>) {
          NormaliseMessage(v.message);
        }
        if constexpr (requires { v.options; }) NormaliseList(v.options);
        if constexpr (requires { v.suboptions; }) NormaliseList(v.suboptions);
      },
      o.body);
}

inline void NormaliseList(dhcp6::OptionList& list) {
  for (dhcp6::Option& o : list) NormaliseOption(o);
}

// Values without DHCPv6 options (domain name lists, DHCPv4 messages) come
// back exact.
template <class T>
T Normalised(T v) {
  if constexpr (std::is_same_v<T, dhcp6::OptionList>) {
    NormaliseList(v);
  } else if constexpr (std::is_same_v<T, dhcp6::Message>) {
    NormaliseMessage(v);
  } else if constexpr (requires { { v.options } -> std::same_as<dhcp6::OptionList&>; }) {
    NormaliseList(v.options);
  }
  return v;
}

// ---- The round trip -------------------------------------------------------

// `decode(ByteView)` gives a Result<T>, `encode(const T&, Writer&)` writes it.
template <class T, class DecodeF, class EncodeF>
void CheckRoundTrip(const T& first, DecodeF decode, EncodeF encode) {
  base::Writer w1;
  encode(first, w1);
  auto second = decode(base::ByteView(w1.Data()));
  Check(second.has_value(), "the encoding of a decoded value decodes");
  Check(Normalised(first) == *second,
        "the second generation equals the first, up to the documented differences");

  base::Writer w2;
  encode(*second, w2);
  auto third = decode(base::ByteView(w2.Data()));
  Check(third.has_value(), "the second generation's encoding decodes");
  Check(*third == *second, "the second generation is a fixed point of the round trip");
  base::Writer w3;
  encode(*third, w3);
  Check(w3.Data() == w2.Data(), "the second generation encodes to the same bytes again");
}

}  // namespace fuzz
