#include <gtest/gtest.h>

#include <string>

#include "base/testing.h"
#include "dhcp6/option.h"

namespace dhcp6 {
namespace {

using base::Hex;

OptionList decodeOk(const base::Bytes& data) {
  auto list = DecodeOptionList(data, kOptionDispatch);
  EXPECT_TRUE(list) << list.error().message;
  return list ? *list : OptionList{};
}

// Codes without a kind of their own, 7 (Preference) among them, keep their
// data and print it as a byte list under their name or the fallback.
TEST(GenericOption, DecodesAndPrints) {
  struct Case {
    const char* data;
    const char* want;
  } cases[] = {
      {"000e 0000", "Rapid Commit"},          {"00c8 0002 0102", "unknown (200): [1 2]"},
      {"0007 0001 ff", "Preference: [255]"},  {"000a 0000", "unknown (10)"},
      {"0023 0001 00", "unknown (35): [0]"},  {"008a 0003 010203", "unknown (138): [1 2 3]"},
      {"012c 0001 07", "unknown (300): [7]"}, {"ffff 0000", "unknown (65535)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    OptionList list = decodeOk(Hex(c.data));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<GenericOption>(list[0].body));
    EXPECT_EQ(ShortText(list[0]), c.want);
    EXPECT_EQ(LongText(list[0], 4), c.want);
    base::Writer w;
    EncodeOptionList(list, w);
    EXPECT_EQ(w.Data(), Hex(c.data));
  }
}

// Failures in a list: the first failing kind's reason, else the read that
// runs past the end, else the bytes left over.
TEST(DecodeOptionList, FailureReasons) {
  struct Case {
    const char* data;
    const char* reason;
  } cases[] = {
      // An IA_NA too short for its fixed part, then an overrunning option.
      {"0003 0002 aabb  0007 0009 ff",
       "buffer too short at position 0: have 2 bytes, want 4 bytes"},
      // A failing kind, then bytes left over.
      {"0004 0003 010203  aa", "buffer too short at position 0: have 3 bytes, want 4 bytes"},
      // A good option, then one whose length runs past the end.
      {"000e 0000  0007 0005 ffff", "buffer too short at position 8: have 2 bytes, want 5 bytes"},
      // Even a kind that would take empty data.
      {"000e 0001", "buffer too short at position 4: have 0 bytes, want 1 bytes"},
      {"0003 0011 01000000", "buffer too short at position 4: have 4 bytes, want 17 bytes"},
      {"aa", "buffer contains unread bytes"},
      {"000e 0000  aabbcc", "buffer contains unread bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    auto list = DecodeOptionList(Hex(c.data), kOptionDispatch);
    ASSERT_FALSE(list);
    EXPECT_EQ(list.error().message, c.reason);
  }
}

TEST(DecodeOptionList, EmptyInputIsAnEmptyList) { EXPECT_TRUE(decodeOk({}).empty()); }

TEST(OptionListText, ShortForm) {
  EXPECT_EQ(OptionListShortText({}), "[]");
  EXPECT_EQ(OptionListShortText(decodeOk(Hex("0007 0001 01  000e 0000  0007 0001 01"))),
            "[Preference: [1] Rapid Commit Preference: [1]]");
}

// Entries at indent+2 (long forms given that indent), the closing bracket at
// indent, no newline at the end.
TEST(OptionListText, LongFormIndentation) {
  EXPECT_EQ(OptionListLongText({}, 6), "[]");
  EXPECT_EQ(OptionListLongText(decodeOk(Hex("0007 0001 01")), 2), "[\n    Preference: [1]\n  ]");
  OptionList list =
      decodeOk(Hex("000e 0000"
                   "0004 000d 0a0b0c0d  0007 0001 02  000e 0000"  // IA_TA holding two options
                   "0007 0001 03"));
  EXPECT_EQ(OptionListLongText(list, 2), R"([
    Rapid Commit
    IATA: IAID=0x0a0b0c0d Options=[
      Preference: [2]
      Rapid Commit
    ]
    Preference: [3]
  ])");
}

}  // namespace
}  // namespace dhcp6
