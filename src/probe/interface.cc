#include "probe/interface.h"

#include <climits>
#include <cstdint>
#include <optional>
#include <utility>

namespace probe {
namespace {

// Optional sign and one or more decimal digits, nothing else. Values beyond
// int are clamped to just outside it: they stay integers that no interface
// index can equal, and reading them never overflows.
std::optional<int64_t> parseDecimal(std::string_view s) {
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return std::nullopt;
  int64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    if (v <= INT_MAX) v = v * 10 + (c - '0');
  }
  return negative ? -v : v;
}

}  // namespace

// Every lookup failure counts as "not there": the two texts below are the only
// errors this step reports. Indexes are positive, so zero, negative and
// too-large numbers are refused without asking the platform.
base::Result<platform::InterfaceInfo> parseInterface(std::string_view arg,
                                                     const InterfaceLookup& lookup) {
  if (auto by_name = lookup.by_name(std::string(arg))) return std::move(*by_name);
  auto index = parseDecimal(arg);
  if (!index) return base::Error{"interface not found"};
  if (*index <= 0 || *index > INT_MAX) return base::Error{"interface index not found"};
  auto by_index = lookup.by_index(static_cast<int>(*index));
  if (!by_index) return base::Error{"interface index not found"};
  return std::move(*by_index);
}

}  // namespace probe
