// Constant names tables without pointers.
//
// A table of names indexed by a small code is built when compiling from
// readable rows of {code, "Name"}: the names go into one character array, in
// code order, and each code gets the offset where its name starts. The result
// holds only characters and integers, so a position-independent program loads
// it straight from its read-only pages: an array of pointers or string_views
// would instead be rewritten by the dynamic loader on every start, one
// relocation per entry and one copy-on-write page fault per page.
//
// The rows are returned by a lambda rather than stored, so that they exist
// only while compiling:
//
//   constexpr auto kNames = base::MakeNameTable<256>([] {
//     return std::to_array<base::NameRow>({
//         {1, "One"},
//         {2, "Two"},
//     });
//   });
//   kNames[2] == "Two"; kNames[3].empty(); kNames.Find(300).empty();
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>
#include <type_traits>

namespace base {

struct NameRow {
  uint16_t code;
  std::string_view name;
};

// N codes, 0 to N-1, whose names take kChars characters in all.
template <size_t N, size_t kChars>
struct NameTable {
  static constexpr size_t size() { return N; }

  // The name of `code` below N; empty when it has none.
  constexpr std::string_view operator[](size_t code) const {
    return std::string_view(chars.data() + start[code], size_t{start[code + 1]} - start[code]);
  }
  // The same for any code; empty at N and above.
  constexpr std::string_view Find(size_t code) const {
    return code < N ? (*this)[code] : std::string_view();
  }

  using Offset = std::conditional_t<(kChars <= std::numeric_limits<uint16_t>::max()), uint16_t,
                                    uint32_t>;

  // Filled by MakeNameTable only.
  // Nonzero so that a table of only empty names is still a valid array.
  std::array<char, kChars == 0 ? 1 : kChars> chars{};
  // The name of code c is chars[start[c], start[c + 1]).
  std::array<Offset, N + 1> start{};
};

namespace name_table_internal {

// Rows of {code, name}, or plain names whose code is their position.
template <class Row>
constexpr NameRow Entry(const Row& row, size_t i) {
  if constexpr (std::is_same_v<Row, NameRow>) {
    return row;
  } else {
    return NameRow{static_cast<uint16_t>(i), std::string_view(row)};
  }
}

// The names in code order, checked: every code below N, none twice. A
// failed check is a throw, which stops the compilation.
template <size_t N, class Array>
constexpr std::array<std::string_view, N> ByCode(const Array& rows) {
  std::array<std::string_view, N> names{};
  std::array<bool, N> seen{};
  for (size_t i = 0; i < rows.size(); ++i) {
    const NameRow row = Entry(rows[i], i);
    if (row.code >= N) throw "name table row: code out of range";
    if (seen[row.code]) throw "name table row: code listed twice";
    seen[row.code] = true;
    names[row.code] = row.name;
  }
  return names;
}

template <size_t N, class Array>
constexpr size_t CharCount(const Array& rows) {
  size_t n = 0;
  for (std::string_view name : ByCode<N>(rows)) n += name.size();
  return n;
}

}  // namespace name_table_internal

// `rows` is a captureless lambda returning a std::array of NameRow (or of
// names by position); the table holds codes 0 to N-1.
template <size_t N, class Rows>
consteval auto MakeNameTable(Rows) {
  constexpr auto rows = Rows{}();
  constexpr size_t kChars = name_table_internal::CharCount<N>(rows);
  NameTable<N, kChars> t;
  size_t pos = 0;
  const auto names = name_table_internal::ByCode<N>(rows);
  for (size_t code = 0; code < N; ++code) {
    t.start[code] = static_cast<typename NameTable<N, kChars>::Offset>(pos);
    for (char c : names[code]) t.chars[pos++] = c;
  }
  t.start[N] = static_cast<typename NameTable<N, kChars>::Offset>(pos);
  return t;
}

}  // namespace base
