/*
 * Unit tests for the base text helpers. DurationText is checked against a table of spans down to
 * the int64 extremes, and Sprintf against a direct vsnprintf call on the same arguments. The byte,
 * hex, list and quoted forms are checked against literal texts, and Reader's short-read and
 * unread-byte errors against their messages. Each table case carries a trace label so a failure
 * names its input.
 */
#include "base/text.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace base {
namespace {

TEST(DurationText, Table) {
  using std::chrono::hours;
  using std::chrono::microseconds;
  using std::chrono::milliseconds;
  using std::chrono::nanoseconds;
  // INT64_MIN traces as 9223372036 whole seconds: 2562047 hours take 9223369200 of them, leaving
  // 2836, which is 47m16s, and the 854775808 ns remainder becomes the fraction.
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

// Sprintf formats the common conversions itself and leaves the rest to the C
// library; either way the text must be what vsnprintf makes of it.
[[gnu::format(PDSCOUT_PRINTF, 1, 2)]] std::string libcFormat(const char* format, ...) {
  // Large enough for every expected text here, the longest being the 300-byte string plus a short
  // float.
  char buf[512];
  va_list ap;
  va_start(ap, format);
  int n = std::vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  return std::string(buf, static_cast<size_t>(n));
}

TEST(Sprintf, AgreesWithTheCLibrary) {
// Each case runs both formatters on the same arguments and keeps the call's source text for the
// trace.
#define PDSCOUT_FORMAT_CASE(...) {Sprintf(__VA_ARGS__), libcFormat(__VA_ARGS__), #__VA_ARGS__}
  // Longer than Sprintf's 256-byte stack buffer, so these cases take its second vsnprintf pass
  // over the copied argument list.
  const std::string long_text(300, 'y');
  const struct {
    std::string got, want;
    const char* call;
  } cases[] = {
      PDSCOUT_FORMAT_CASE("plain text, no conversion"),
      PDSCOUT_FORMAT_CASE("%s: {IAID=%s T1=%s}", "IAPD", "0x01000000", ""),
      PDSCOUT_FORMAT_CASE("[%5s|%-5s|%2s]", "ab", "ab", "abcdef"),
      PDSCOUT_FORMAT_CASE("%d %d %i %d", 0, -1, 42, INT32_MIN),
      PDSCOUT_FORMAT_CASE("%u %u", 0u, UINT32_MAX),
      PDSCOUT_FORMAT_CASE("%x %X %02x %02x %08x", 0xabcu, 0xabcu, 5u, 0x1ffu, 0xdeadu),
      PDSCOUT_FORMAT_CASE("[%5d|%-5d|%05d|%05d|%-7d]", 42, 42, 42, -42, -42),
      PDSCOUT_FORMAT_CASE("%04d/%02d/%02d %02d:%02d:%02d ", 2024, 1, 2, 3, 4, 5),
      PDSCOUT_FORMAT_CASE("%zu %zx %02zx %zd", SIZE_MAX, size_t{255}, size_t{7},
                          static_cast<ptrdiff_t>(-3)),
      PDSCOUT_FORMAT_CASE("%ld %lu %lld %llu %llx", -5L, 5UL, LLONG_MIN, ULLONG_MAX, ULLONG_MAX),
      PDSCOUT_FORMAT_CASE("%hhd %hhu %hd %hu", static_cast<signed char>(-56),
                          static_cast<unsigned char>(44), static_cast<short>(-25536),
                          static_cast<unsigned short>(4464)),
      PDSCOUT_FORMAT_CASE("%jd %td", intmax_t{-7}, ptrdiff_t{9}),
      PDSCOUT_FORMAT_CASE("%c%c|%3c|%-3c|", 'a', 'b', 'c', 'd'),
      PDSCOUT_FORMAT_CASE("100%% sure"),
      PDSCOUT_FORMAT_CASE("%s", long_text.c_str()),
      // Left to the C library.
      PDSCOUT_FORMAT_CASE("%.2f %e", 1.005, 12345.678),
      PDSCOUT_FORMAT_CASE("%#x %+d % d %.3d %.2s", 255u, 5, 5, 7, "abc"),
      PDSCOUT_FORMAT_CASE("%*d|%-*s|", 6, 1, 4, "x"),
      PDSCOUT_FORMAT_CASE("%p", static_cast<void*>(nullptr)),
      PDSCOUT_FORMAT_CASE("%s %.1f", long_text.c_str(), 2.25),
  };
#undef PDSCOUT_FORMAT_CASE
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    EXPECT_EQ(c.got, c.want);
  }
}

TEST(ValueTexts, Forms) {
  const uint8_t b[] = {1, 2, 0xab};
  EXPECT_EQ(ByteListText(b), "[1 2 171]");
  EXPECT_EQ(ByteListText({}), "[]");
  const uint8_t widths[] = {0, 9, 10, 99, 100, 255};
  EXPECT_EQ(ByteListText(widths), "[0 9 10 99 100 255]");
  // Appending after existing text checks that each call writes from the old end; the empty list
  // still yields "[]" because the bracket pair is written even with no items.
  std::string appended = "ID: ";
  AppendByteListText(appended, widths);
  AppendByteListText(appended, {});
  AppendByteListText(appended, ByteView(b, 1));
  EXPECT_EQ(appended, "ID: [0 9 10 99 100 255][][1]");
  EXPECT_EQ(HexByteText(b), "0x0102ab");
  EXPECT_EQ(HexByteText({}), "");
  EXPECT_EQ(HwAddrText(b), "01:02:ab");
  EXPECT_EQ(HwAddrText({}), "");
  const std::string items[] = {"a", "b c"};
  EXPECT_EQ(CommaList(items), "a, b c");
  EXPECT_EQ(BracketedList(items), "[a b c]");
  EXPECT_EQ(BracketedList({}), "[]");
  EXPECT_EQ(Quote("12345678"), "\"12345678\"");
  // A lone 0xff with no continuation bytes after it fails the UTF-8 check and is written as a hex
  // escape, while the valid two-byte micro sign below is kept raw.
  EXPECT_EQ(Quote("a\"b\\c\n\x01\xff"), "\"a\\\"b\\\\c\\n\\x01\\xff\"");
  EXPECT_EQ(Quote("\xc2\xb5"), "\"\xc2\xb5\"");
}

TEST(Reader, ShortReadsNameTheirPosition) {
  const uint8_t b[] = {1, 2, 3};
  Reader r(b);
  // The first two bytes read big-endian as 0x0102; the four-byte read then finds one byte left at
  // position 2.
  EXPECT_EQ(*r.U16(), 0x0102);
  auto v = r.U32();
  ASSERT_FALSE(v);
  EXPECT_EQ(v.error().message, "buffer too short at position 2: have 1 bytes, want 4 bytes");
  // The failed read consumes nothing, so the third byte is still unread when Finish checks.
  EXPECT_EQ(r.Finish().error().message, "buffer contains unread bytes");
}

}  // namespace
}  // namespace base
