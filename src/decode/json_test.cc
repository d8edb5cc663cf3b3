/*
 * Checks the UTF-8 rules, the hex fallback for wire text, and the time format down to
 * microseconds.
 */
#include "decode/json.h"

#include <gtest/gtest.h>

namespace decode {
namespace {

TEST(ValidUtf8, Table) {
  struct Case {
    std::string text;
    bool want;
  } cases[] = {
      {"", true},
      {"plain", true},
      {"caf\xc3\xa9", true},
      {"\xe2\x82\xac \xf0\x9f\x98\x80", true},
      {std::string("nul\0inside", 10), true},
      {"\xff", false},
      {"\xc3", false},                 // cut short
      {"\xc0\xaf", false},             // overlong
      {"\xed\xa0\x80", false},         // surrogate
      {"\xf4\x90\x80\x80", false},     // past U+10FFFF
      {"\xe2\x82", false},
      {"\x80", false},
  };
  // The text itself is streamed on failure, so a failing case shows which input it was.
  for (const Case& c : cases) EXPECT_EQ(ValidUtf8(c.text), c.want) << c.text;
}

TEST(JsonWireText, HexWhenNotUtf8) {
  rapidjson::StringBuffer buffer;
  JsonWriter w(buffer);
  w.StartObject();
  JsonWireText(w, "message", "ok \"quoted\"\n");
  // The embedded NUL needs an explicit length of 3. The lead byte makes the text invalid, so all
  // three bytes come out as hex under "message_hex".
  JsonWireText(w, "message", std::string("\xff\x00z", 3));
  w.EndObject();
  EXPECT_EQ(std::string(buffer.GetString()),
            R"({"message":"ok \"quoted\"\n","message_hex":"ff007a"})");
}

TEST(TimeText, Microseconds) {
  EXPECT_EQ(TimeText(1'700'000'000'123'456'789), "2023-11-14T22:13:20.123456Z");
  // Zero is the Unix epoch, and the fraction still prints as six zeros.
  EXPECT_EQ(TimeText(0), "1970-01-01T00:00:00.000000Z");
}

}  // namespace
}  // namespace decode
