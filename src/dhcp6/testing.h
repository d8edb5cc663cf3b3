// Test helpers for option kinds: the round trip and the truncation sweep.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "base/bytes.h"
#include "base/testing.h"
#include "dhcp6/option.h"

namespace dhcp6 {

// Decodes `data` as kind K, encodes the result and expects the same bytes,
// then decodes those again and expects an equal value. Returns the value.
template <class K>
K ExpectRoundTrip(const base::Bytes& data) {
  auto v = Decode<K>(data);
  EXPECT_TRUE(v.has_value()) << (v ? "" : v.error().message);
  if (!v) return K{};
  base::Writer w;
  Encode(*v, w);
  EXPECT_EQ(w.Data(), data);
  auto again = Decode<K>(w.Data());
  EXPECT_TRUE(again.has_value());
  if (again) {
    EXPECT_TRUE(*again == *v);
  }
  return *v;
}

// Every cut of `data` shorter than `fixed` bytes fails to decode as K; when
// `reason` is given, each failure's text must contain it.
template <class K>
void ExpectTruncationFails(const base::Bytes& data, size_t fixed, const std::string& reason = "") {
  for (size_t cut = 0; cut < fixed && cut <= data.size(); ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    auto v = Decode<K>(base::ByteView(data.data(), cut));
    ASSERT_FALSE(v.has_value());
    if (!reason.empty()) {
      EXPECT_NE(v.error().message.find(reason), std::string::npos) << v.error().message;
    }
  }
}

// Wraps the payload in an option header and decodes it through the option
// dispatch, as a received message would.
inline base::Result<Option> DecodeOption(uint16_t code, const base::Bytes& payload) {
  base::Writer w;
  w.PutOption(code, [&payload](base::Writer& body) { body.Append(payload); });
  auto list = DecodeOptionList(w.Data(), kOptionDispatch);
  if (!list) return list.error();
  if (list->size() != 1) return base::Error{"expected exactly one option"};
  return (*list)[0];
}

}  // namespace dhcp6
