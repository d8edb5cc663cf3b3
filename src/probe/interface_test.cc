#include "probe/interface.h"

#include <gtest/gtest.h>

#include <vector>

namespace probe {
namespace {

platform::InterfaceInfo named(const char* name, int index) {
  platform::InterfaceInfo ifc;
  ifc.name = name;
  ifc.index = index;
  return ifc;
}

// A made-up host. The interface named "7" and the one with index 7 differ,
// so the name-first rule shows.
const std::vector<platform::InterfaceInfo> kHost = {
    named("lo", 1), named("eth0", 3), named("7", 12), named("wlan0", 7), named(" 3", 20),
};

struct FakeHost {
  std::vector<int> index_queries;

  InterfaceLookup Lookup() {
    return {[](const std::string& name) -> base::Result<platform::InterfaceInfo> {
              for (const auto& ifc : kHost)
                if (ifc.name == name) return ifc;
              return base::Error{"no such network interface"};
            },
            [this](int index) -> base::Result<platform::InterfaceInfo> {
              index_queries.push_back(index);
              for (const auto& ifc : kHost)
                if (ifc.index == index) return ifc;
              return base::Error{"no such network interface"};
            }};
  }
};

TEST(ParseInterface, NameThenIndex) {
  const struct {
    std::string arg;
    const char* want_name;  // empty: the error below
    const char* error;
  } cases[] = {
      {"eth0", "eth0", ""},
      {"3", "eth0", ""},
      {"+3", "eth0", ""},
      {"0003", "eth0", ""},
      {"7", "7", ""},       // the name wins over index 7
      {"+7", "wlan0", ""},  // not a name, so index 7
      {"12", "7", ""},
      {" 3", " 3", ""},  // a name may hold anything
      {"ETH0", "", "interface not found"},
      {"eth", "", "interface not found"},
      {"", "", "interface not found"},
      {"+", "", "interface not found"},
      {"-", "", "interface not found"},
      {"3 ", "", "interface not found"},
      {"\t3", "", "interface not found"},
      {"0x3", "", "interface not found"},
      {"3.0", "", "interface not found"},
      {"+-3", "", "interface not found"},
      {"4", "", "interface index not found"},
      {"0", "", "interface index not found"},
      {"-0", "", "interface index not found"},
      {"-1", "", "interface index not found"},
      {"-3", "", "interface index not found"},
      {"2147483647", "", "interface index not found"},
      {"2147483648", "", "interface index not found"},
      {"4294967299", "", "interface index not found"},  // would wrap to 3 in 32 bits
      {"-2147483648", "", "interface index not found"},
      {"99999999999999999999999999", "", "interface index not found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("arg " + c.arg);
    FakeHost host;
    auto got = parseInterface(c.arg, host.Lookup());
    if (*c.error != '\0') {
      ASSERT_FALSE(got);
      EXPECT_EQ(got.error().message, c.error);
    } else {
      ASSERT_TRUE(got) << got.error().message;
      EXPECT_EQ(got->name, c.want_name);
    }
    // Only positive indexes that fit an int ever reach the platform.
    for (int q : host.index_queries) EXPECT_GT(q, 0);
  }
}

}  // namespace
}  // namespace probe
