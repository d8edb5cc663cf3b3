#include "base/inline_bytes.h"

#include <gtest/gtest.h>

#include <span>
#include <utility>
#include <vector>

namespace base {
namespace {

// The same edits on a Bytes and a std::vector give the same contents, on
// both sides of the inline size.
TEST(Bytes, EditsMatchStdVectorAcrossTheInlineSize) {
  for (size_t start : {size_t{0}, Bytes::kInline - 1, Bytes::kInline, 3 * Bytes::kInline}) {
    SCOPED_TRACE(start);
    Bytes b(start, 7);
    std::vector<uint8_t> v(start, 7);
    auto same = [&] { return std::vector<uint8_t>(b.begin(), b.end()) == v; };
    for (uint8_t i = 0; i < 5; ++i) {
      b.push_back(i);
      v.push_back(i);
    }
    ASSERT_TRUE(same());
    const uint8_t mid[] = {0xa1, 0xa2, 0xa3};
    b.insert(b.begin() + 2, std::begin(mid), std::end(mid));
    v.insert(v.begin() + 2, std::begin(mid), std::end(mid));
    b.insert(b.end(), 4, 0xee);
    v.insert(v.end(), 4, 0xee);
    b.insert(b.begin(), 0x55);
    v.insert(v.begin(), 0x55);
    ASSERT_TRUE(same());
    b.erase(b.begin() + 1, b.begin() + 4);
    v.erase(v.begin() + 1, v.begin() + 4);
    b.resize(b.size() + 30, 0x99);
    v.resize(v.size() + 30, 0x99);
    ASSERT_TRUE(same());
    b.resize(3);
    v.resize(3);
    ASSERT_TRUE(same());
    EXPECT_EQ(std::span<const uint8_t>(b).size(), 3u);
  }
}

TEST(Bytes, CopiesAndMovesKeepContentsAndEmptyTheSource) {
  for (size_t n : {size_t{3}, Bytes::kInline, Bytes::kInline + 1, size_t{1500}}) {
    SCOPED_TRACE(n);
    Bytes a;
    for (size_t i = 0; i < n; ++i) a.push_back(static_cast<uint8_t>(i));
    Bytes copy = a;
    EXPECT_EQ(copy, a);
    Bytes moved = std::move(a);
    EXPECT_EQ(moved, copy);
    EXPECT_TRUE(a.empty());  // NOLINT: a moved-from Bytes is empty and usable
    a.push_back(1);
    EXPECT_EQ(a, Bytes{1});
    Bytes assigned{9, 9};
    assigned = std::move(moved);
    EXPECT_EQ(assigned, copy);
    Bytes& same = assigned;
    assigned = same;  // self-assignment keeps the contents
    EXPECT_EQ(assigned, copy);
    EXPECT_NE(assigned, a);
  }
}

// Inserting or assigning a part of itself must read the source before the
// gap or the new buffer moves it.
TEST(Bytes, SelfReferencingInsertAndAssign) {
  for (size_t n : {size_t{6}, Bytes::kInline, size_t{100}}) {
    SCOPED_TRACE(n);
    Bytes b;
    for (size_t i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(i + 1));
    std::vector<uint8_t> v(b.begin(), b.end());
    b.insert(b.begin() + 1, b.begin(), b.end());
    const std::vector<uint8_t> before = v;
    v.insert(v.begin() + 1, before.begin(), before.end());
    EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.end()), v);
    b.assign(b.begin() + 2, b.end());
    EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.end()), std::vector<uint8_t>(v.begin() + 2, v.end()));
  }
}

TEST(Bytes, OrdersLikeAVector) {
  EXPECT_LT(Bytes({1, 2}), Bytes({1, 2, 0}));
  EXPECT_LT(Bytes({1, 2, 9}), Bytes({1, 3}));
  EXPECT_EQ(Bytes(), Bytes{});
}

}  // namespace
}  // namespace base
