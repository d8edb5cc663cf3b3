/*
 * Tests the layout of OptionListText and the results of Parse against a three-flag table that has
 * a long name, a text option with an empty default and a boolean that defaults to true.
 */
#include "cli/flags.h"

#include <gtest/gtest.h>

namespace cli {
namespace {

// The probe's tests hold the one-letter options and every parser outcome;
// these hold what only longer tables show.
constexpr Flag kFlags[] = {
    {"c", Kind::kText, "", "stop after `n` messages"},
    {"json", Kind::kBool, "", "JSON lines"},
    {"q", Kind::kBool, "true", "quiet\nreally"},
};

TEST(OptionListText, LongNamesEmptyDefaultsAndTrueBooleans) {
  EXPECT_EQ(OptionListText(kFlags),
            "  -c string\n    \tstop after `n` messages\n"
            "  -json\n    \tJSON lines\n"
            "  -q\tquiet\n    \treally (default true)\n");
}

TEST(Parse, ValuesInTableOrder) {
  // "--json" works like "-json", and "-q=false" overrides q's default of "true" with "".
  const std::string args[] = {"--json", "-c", "5", "-q=false", "file"};
  Parsed p = Parse("prog", kFlags, args);
  EXPECT_FALSE(p.exit_status);
  EXPECT_EQ(p.values, (std::vector<std::string>{"5", "true", ""}));
  EXPECT_TRUE(p.Bool(1));
  EXPECT_FALSE(p.Bool(2));
  EXPECT_EQ(p.args, std::vector<std::string>{"file"});

  // A lone "-" is shorter than two characters, so it is positional and every value keeps its
  // default.
  const std::string none[] = {"-"};
  p = Parse("prog", kFlags, none);
  EXPECT_EQ(p.values, (std::vector<std::string>{"", "", "true"}));
  EXPECT_EQ(p.args, std::vector<std::string>{"-"});
}

// Names match only whole, so "-j" does not match "json". It is rejected with status 2, and the
// message is followed by the usage line and the option list.
TEST(Parse, PrefixOfALongNameIsAnotherName) {
  const std::string args[] = {"-j"};
  Parsed p = Parse("prog", kFlags, args);
  EXPECT_EQ(p.exit_status, 2);
  EXPECT_EQ(p.diagnostics,
            "flag provided but not defined: -j\nUsage of prog:\n" + OptionListText(kFlags));
}

}  // namespace
}  // namespace cli
