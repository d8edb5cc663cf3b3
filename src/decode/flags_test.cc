/*
 * Checks the decoder's command line: the option list and usage text word for word, parsing of good
 * and bad arguments, and the range of -c.
 */
#include "decode/flags.h"

#include <gtest/gtest.h>

namespace decode {
namespace {

// Options without an argument share a line with their help text; the others put it on the next
// line after a tab.
constexpr char kOptionList[] = R"(  -c string
    	stop after this many DHCPv6 messages (live capture)
  -i string
    	capture live on this interface (needs CAP_NET_RAW)
  -json
    	print JSON lines instead of text
  -s	print only the summary
  -v	display version
)";

TEST(DecodeFlags, OptionListAndUsage) {
  EXPECT_EQ(OptionListText(), kOptionList);
  EXPECT_EQ(UsageText("pdscout-decode"),
            "Usage: pdscout-decode [options] capture-file\n"
            "       pdscout-decode [options] -\n"
            "       pdscout-decode [options] -i interface\n"
            "\nAvailable options:\n");
}

TEST(DecodeFlags, Parse) {
  // "--i=eth0" checks that the parser takes the double-dash and "=value" form as well.
  const std::string args[] = {"-json", "-s", "-c", "10", "--i=eth0"};
  ParsedFlags p = ParseFlags("pdscout-decode", args);
  ASSERT_FALSE(p.exit_status);
  EXPECT_TRUE(p.options.json);
  EXPECT_TRUE(p.options.summary);
  EXPECT_EQ(p.options.count, "10");
  EXPECT_EQ(p.options.interface, "eth0");

  const std::string stdin_args[] = {"-"};
  p = ParseFlags("pdscout-decode", stdin_args);
  EXPECT_EQ(p.args, std::vector<std::string>{"-"});

  // An unknown flag yields exit status 2, and the diagnostics end with the full option list.
  const std::string bad[] = {"-j", "x.pcap"};
  p = ParseFlags("pdscout-decode", bad);
  EXPECT_EQ(p.exit_status, 2);
  EXPECT_EQ(p.diagnostics, std::string("flag provided but not defined: -j\n"
                                       "Usage of pdscout-decode:\n") +
                               kOptionList);
}

TEST(DecodeFlags, Count) {
  EXPECT_EQ(ParseCount("1"), 1u);
  EXPECT_EQ(ParseCount("1000000"), 1000000u);
  // The nineteen-digit value is refused for its length before any overflow; signs and spaces fail
  // the digit check.
  for (const char* bad : {"", "0", "-1", "+1", "1x", " 1", "9999999999999999999"})
    EXPECT_FALSE(ParseCount(bad)) << bad;
}

}  // namespace
}  // namespace decode
