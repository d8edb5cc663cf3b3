/*
 * Checks that DecodeDomainNameList handles compressed, unterminated and empty data. It also checks
 * the failures on pointer chains and on labels that run past the end, and that
 * EncodeDomainNameList writes back the decoded source or falls back to uncompressed names.
 */
#include "utils/domain_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/testing.h"

namespace utils {
namespace {

using base::Bytes;
using base::Hex;

// n copies of byte b, used to build long labels.
Bytes repeat(uint8_t b, size_t n) { return Bytes(n, b); }

TEST(DomainNameList, Decoding) {
  // A length byte of 64 followed by 64 letters; any length byte below 0xc0 reads as a label.
  const Bytes label64 = [] {
    Bytes b = Hex("40");
    Bytes a = repeat('a', 64);
    b.insert(b.end(), a.begin(), a.end());
    return b;
  }();
  // In c0 03 00 01 78 00, the pointer jumps to offset 3 and reads "x", and that zero byte resumes
  // at offset 2. Its zero byte ends an empty name, and then "x" is read again.
  const struct {
    const char* what;
    Bytes data;
    std::vector<std::string> names;
  } cases[] = {
      {"one name", Hex("01 61 01 62 00"), {"a.b"}},
      {"second name ends in a pointer to offset 0",
       Hex("01 61 01 62 00 01 63 c0 00"),
       {"a.b", "c.a.b"}},
      {"decoding resumes after the pointer", Hex("01 61 00 c0 00 01 62 00"), {"a", "a", "b"}},
      {"pointer forward", Hex("c0 03 00 01 78 00"), {"x", "", "x"}},
      {"no closing zero byte", Hex("03 61 62 63"), {"abc"}},
      {"pointer beyond the payload ends the list", Hex("03 61 62 63 c0 50 05"), {"abc"}},
      {"pointer to the end keeps nothing empty", Hex("00 c0 03"), {""}},
      {"one empty name", Hex("00"), {""}},
      {"two empty names", Hex("00 00"), {"", ""}},
      {"empty", {}, {}},
      {"label bytes kept unchanged", Hex("03 61 2e 00 00"), {std::string("a.\0", 3)}},
      {"length bytes 64 to 191 are labels", label64, {std::string(64, 'a')}},
  };
  // Every row must also keep its input bytes as the source.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto list = DecodeDomainNameList(c.data);
    ASSERT_TRUE(list.has_value()) << list.error().message;
    EXPECT_EQ(list->names, c.names);
    EXPECT_EQ(list->source, c.data);
  }
}

// Every row must fail with a message. bf 61 fails because a length of 191 needs 191 bytes after
// the length byte, and only one follows.
TEST(DomainNameList, DecodingFailures) {
  const struct {
    const char* what;
    Bytes data;
  } cases[] = {
      {"pointer to itself", Hex("c0 00")},
      {"pointer to a pointer", Hex("01 61 00 c0 05 c0 00")},
      {"pointer byte as the last byte", Hex("01 61 00 c0")},
      {"pointer byte alone", Hex("ff")},
      {"label past the end", Hex("05 61 62 63")},
      {"label past the end behind a pointer", Hex("00 c0 03 05 61")},
      {"length byte 191 without its label", Hex("bf 61")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto list = DecodeDomainNameList(c.data);
    ASSERT_FALSE(list.has_value());
    EXPECT_FALSE(list.error().message.empty());
  }
}

TEST(DomainNameList, EncodingWritesSourceOrUncompressedNames) {
  // Decoded lists give back their bytes, pointers included.
  Bytes compressed = Hex("01 61 01 62 00 01 63 c0 00");
  auto list = DecodeDomainNameList(compressed);
  ASSERT_TRUE(list.has_value());
  base::Writer w;
  EncodeDomainNameList(*list, w);
  EXPECT_EQ(w.Data(), compressed);

  // "names changed" has a source that decodes to "a", not "x", so it is encoded afresh. "nothing"
  // has an empty source that decodes to no names, so nothing is written.
  const struct {
    const char* what;
    DomainNameList list;
    Bytes want;
  } cases[] = {
      {"no source", {{"a.b", "", "c"}, {}}, Hex("01 61 01 62 00 00 01 63 00")},
      {"names changed after decoding", {{"x"}, Hex("01 61 00")}, Hex("01 78 00")},
      {"nothing", {}, {}},
      {"empty labels left out", {{"a..b."}, {}}, Hex("01 61 01 62 00")},
      {"labels cut at 191 bytes",
       {{std::string(200, 'a')}, {}},
       [] {
         Bytes b = Hex("bf");
         Bytes a = repeat('a', 191);
         b.insert(b.end(), a.begin(), a.end());
         b.push_back(0);
         return b;
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    base::Writer out;
    EncodeDomainNameList(c.list, out);
    EXPECT_EQ(out.Data(), c.want);
  }
}

}  // namespace
}  // namespace utils
