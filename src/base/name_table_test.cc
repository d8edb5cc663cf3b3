#include "base/name_table.h"

#include <gtest/gtest.h>

namespace base {
namespace {

// Rows out of code order, gaps, a code at the last place, and a table of
// names by position with an empty one in the middle.
constexpr auto kRows = MakeNameTable<6>([] {
  return std::to_array<NameRow>({
      {5, "five"},
      {1, "one"},
      {2, "two, with a comma"},
  });
});
constexpr auto kByPosition = MakeNameTable<3>([] {
  return std::to_array<std::string_view>({"zero", "", "two"});
});

TEST(NameTable, NamesEveryCodeAndNothingElse) {
  const struct {
    size_t code;
    std::string_view want;
  } cases[] = {
      {0, ""}, {1, "one"},  {2, "two, with a comma"}, {3, ""}, {4, ""}, {5, "five"},
      {6, ""}, {65535, ""}, {SIZE_MAX, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(kRows.Find(c.code), c.want);
    if (c.code < kRows.size()) {
      EXPECT_EQ(kRows[c.code], c.want);
    }
  }
  EXPECT_EQ(kByPosition.Find(0), "zero");
  EXPECT_EQ(kByPosition.Find(1), "");
  EXPECT_EQ(kByPosition.Find(2), "two");
  EXPECT_EQ(kByPosition.Find(3), "");
  // The names are packed without separators.
  static_assert(sizeof(kRows.chars) == 3 + 4 + 17);
}

}  // namespace
}  // namespace base
