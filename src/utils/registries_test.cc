/*
 * Spot-checks both name tables at their ends and just beyond, where the lookup falls back to
 * "unknown".
 */
#include "utils/registries.h"

#include <gtest/gtest.h>

#include "base/testing.h"

namespace utils {
namespace {

// Code 0 is blank in the table, so it reads as "unknown", the same as 36 and the largest 16-bit
// code.
TEST(Registries, HardwareTypeNames) {
  const struct {
    uint16_t type;
    const char* want;
  } cases[] = {
      {0, "unknown"},
      {1, "Ethernet"},
      {24, "IEEE 1394.1995"},
      {33, "CAI, TIA-102 Project 125 Common Air Interface"},
      {35, "Pure IP"},
      {36, "unknown"},
      {65535, "unknown"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(HardwareTypeName(c.type), c.want);
  }
}

TEST(Registries, ArchTypeNames) {
  EXPECT_EQ(ArchTypeName(0), "Intel x86PC");
  EXPECT_EQ(ArchTypeName(23), "U-boot ARM32 boot from HTTP");
  EXPECT_EQ(ArchTypeName(36), "EFI Sunway 64-bit");
  EXPECT_EQ(ArchTypeName(37), "unknown");
}

}  // namespace
}  // namespace utils
