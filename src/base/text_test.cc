#include "base/text.h"

#include <gtest/gtest.h>

namespace base {
namespace {

TEST(DurationText, Table) {
  using std::chrono::hours;
  using std::chrono::microseconds;
  using std::chrono::milliseconds;
  using std::chrono::nanoseconds;
  const struct {
    Duration d;
    const char* want;
  } cases[] = {
      {Duration(0), "0s"},
      {milliseconds(10), "10ms"},
      {milliseconds(1500), "1.5s"},
      {Seconds(45), "45s"},
      {Seconds(60), "1m0s"},
      {Seconds(90), "1m30s"},
      {milliseconds(655350), "10m55.35s"},
      {Seconds(3600), "1h0m0s"},
      {hours(24), "24h0m0s"},
      {Seconds(4294967295), "1193046h28m15s"},
      {nanoseconds(1), "1ns"},
      {nanoseconds(1500), "1.5\xc2\xb5s"},
      {microseconds(1), "1\xc2\xb5s"},
      {nanoseconds(1234567), "1.234567ms"},
      {nanoseconds(1000000001), "1.000000001s"},
      {Seconds(-90), "-1m30s"},
      {milliseconds(-10), "-10ms"},
      {nanoseconds(INT64_MIN), "-2562047h47m16.854775808s"},
      {nanoseconds(INT64_MAX), "2562047h47m16.854775807s"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.want);
    EXPECT_EQ(DurationText(c.d), c.want);
  }
}

TEST(ValueTexts, Forms) {
  const uint8_t b[] = {1, 2, 0xab};
  EXPECT_EQ(ByteListText(b), "[1 2 171]");
  EXPECT_EQ(ByteListText({}), "[]");
  EXPECT_EQ(HexByteText(b), "0x0102ab");
  EXPECT_EQ(HexByteText({}), "");
  EXPECT_EQ(HwAddrText(b), "01:02:ab");
  EXPECT_EQ(HwAddrText({}), "");
  const std::string items[] = {"a", "b c"};
  EXPECT_EQ(CommaList(items), "a, b c");
  EXPECT_EQ(BracketedList(items), "[a b c]");
  EXPECT_EQ(BracketedList({}), "[]");
  EXPECT_EQ(Quote("12345678"), "\"12345678\"");
  EXPECT_EQ(Quote("a\"b\\c\n\x01\xff"), "\"a\\\"b\\\\c\\n\\x01\\xff\"");
  EXPECT_EQ(Quote("\xc2\xb5"), "\"\xc2\xb5\"");
}

TEST(Reader, ShortReadsNameTheirPosition) {
  const uint8_t b[] = {1, 2, 3};
  Reader r(b);
  EXPECT_EQ(*r.U16(), 0x0102);
  auto v = r.U32();
  ASSERT_FALSE(v);
  EXPECT_EQ(v.error().message, "buffer too short at position 2: have 1 bytes, want 4 bytes");
  EXPECT_EQ(r.Finish().error().message, "buffer contains unread bytes");
}

}  // namespace
}  // namespace base
