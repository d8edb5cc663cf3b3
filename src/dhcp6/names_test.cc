/*
 * Checks the name lookups against chosen table entries and against the fallback text, both for
 * gaps inside a table (18, 19, 10, 35, 138 to 142) and for values past its end. The last test
 * walks codes 0 to 1023 and counts those that do not print the fallback, which pins the option
 * table at 136 names.
 */
#include "dhcp6/names.h"

#include <gtest/gtest.h>

#include <string>

namespace dhcp6 {
namespace {

TEST(MessageTypeName, NamedTypesAndFallback) {
  struct Case {
    // Kept as int so SCOPED_TRACE prints the value as a number. The call casts it to the byte the
    // function takes.
    int type;
    const char* want;
  } cases[] = {
      {1, "SOLICIT"},
      {2, "ADVERTISE"},
      {7, "REPLY"},
      {11, "INFORMATION-REQUEST"},
      {12, "RELAY-FORW"},
      {13, "RELAY-REPL"},
      {17, "LEASEQUERY-DATA"},
      {20, "DHCPv4-QUERY"},
      {21, "DHCPv4-RESPONSE"},
      {0, "unknown (0)"},
      {18, "unknown (18)"},
      {19, "unknown (19)"},
      {22, "unknown (22)"},
      {255, "unknown (255)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(MessageTypeName(static_cast<uint8_t>(c.type)), c.want);
  }
}

TEST(OptionCodeName, SampleAndFallback) {
  struct Case {
    int code;
    const char* want;
  } cases[] = {
      {1, "Client ID"},
      {7, "Preference"},
      {14, "Rapid Commit"},
      {25, "IAPD"},
      {44, "OPTION_LQ_QUERY"},
      {92, "Softwire46 IPv4/IPv6 Address Binding"},
      {137, "Softwire46 Source Binding Prefix Hint"},
      {143, "IPv6 Access Network Discovery and Selection Function Address"},
      {0, "unknown (0)"},
      {10, "unknown (10)"},
      {35, "unknown (35)"},
      {138, "unknown (138)"},
      {142, "unknown (142)"},
      {144, "unknown (144)"},
      {256, "unknown (256)"},
      {65535, "unknown (65535)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(OptionCodeName(static_cast<uint16_t>(c.code)), c.want);
  }
}

// The table has 136 entries, all below 144; every other code takes the
// fallback.
TEST(OptionCodeName, NamesExactly136Codes) {
  int named = 0;
  // The range runs past 143 and 255, so a name answered by any code beyond the table would raise
  // the count above 136.
  for (int code = 0; code < 1024; ++code) {
    std::string name = OptionCodeName(static_cast<uint16_t>(code));
    if (name != "unknown (" + std::to_string(code) + ")") ++named;
  }
  EXPECT_EQ(named, 136);
}

}  // namespace
}  // namespace dhcp6
