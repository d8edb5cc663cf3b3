/*
 * Pins the probe's command-line texts and parse outcomes. Golden tests compare the option list,
 * the usage text and the version line byte for byte. A table then runs ParseFlags on argument
 * lists that cover option syntax, help requests and rejections. Each case gives either the Options
 * and leftover arguments of a parse that goes on, or, when the parser stops, the exit status and
 * the diagnostic that comes before its usage text.
 */
#include "probe/flags.h"

#include <gtest/gtest.h>

#include <ostream>

namespace probe {

// Lets gtest print an Options value in a failed EXPECT_EQ instead of raw bytes; it sits in
// namespace probe, beside Options, so that argument-dependent lookup finds it.
void PrintTo(const Options& o, std::ostream* os) {
  *os << "{s=" << o.silent << " v=" << o.version << " a=" << o.anonymize << " p=" << o.prefix
      << "}";
}

namespace {

// A text option shows the word string, then its help and quoted default on the next line after
// four spaces and a tab; a boolean option puts a tab and its help on the name's own line.
constexpr char kOptionList[] = R"(  -a string
    	anonymize ip addresses (format = list word indexes to show) (default "12345678")
  -p string
    	ask for a specific prefix and/or length (default "::/64")
  -s	dont print debug messages
  -v	display version
)";

TEST(OptionListText, Golden) { EXPECT_EQ(OptionListText(), kOptionList); }

TEST(UsageText, Golden) {
  platform::InterfaceInfo ifcs[2];
  ifcs[0].name = "lo";
  ifcs[0].index = 1;
  ifcs[1].name = "eth0";
  ifcs[1].index = 2;
  EXPECT_EQ(UsageText("./pdscout", ifcs),
            R"(Usage: ./pdscout [options] [interface name] or [interface index]
available interface - name (index):

  lo (1)
  eth0 (2)

Available options:
)");
  // An empty interface list still writes both blank lines around the list, and a Windows path with
  // backslashes is copied unchanged.
  EXPECT_EQ(UsageText("C:\\bin\\pdscout.exe", {}),
            R"(Usage: C:\bin\pdscout.exe [options] [interface name] or [interface index]
available interface - name (index):


Available options:
)");
}

TEST(VersionLine, Text) { EXPECT_EQ(VersionLine(), "version 1.0.4-next\n"); }

TEST(ParseFlags, Outcomes) {
  // Every parse that stops, help included, ends its diagnostics with this usage block naming the
  // program.
  const std::string usage = std::string("Usage of ./pdscout:\n") + kOptionList;
  const Options defaults;
  struct Case {
    const char* name;
    std::vector<std::string> args;
    Options want_options;
    std::vector<std::string> want_args;
    // nullopt when parsing goes on; 0 for a help request, 2 for a rejection.
    std::optional<int> want_status;
    std::string want_diagnostics;  // before the parser's usage, when it stops
  };
  // Starts from the defaults and applies one edit, so a case spells out only the fields it
  // changes.
  auto with = [&](auto change) {
    Options o = defaults;
    change(o);
    return o;
  };
  // Parsing stops at the first positional argument, so options after an interface stay in args.
  // The -- that ends options is dropped, but a later one is kept. A negative index such as -1
  // passes only after --. Help cases expect an empty diagnostic, which leaves the usage block
  // alone.
  const Case cases[] = {
      {"nothing", {}, defaults, {}, std::nullopt, ""},
      {"interface only", {"eth0"}, defaults, {"eth0"}, std::nullopt, ""},
      {"every option",
       {"-s", "-v", "-a", "1234", "-p", "2001:db8::/48", "eth0"},
       with([](Options& o) {
         o.silent = o.version = true;
         o.anonymize = "1234";
         o.prefix = "2001:db8::/48";
       }),
       {"eth0"},
       std::nullopt,
       ""},
      {"two dashes and =",
       {"--a=12", "--p=::/56", "--s", "3"},
       with([](Options& o) {
         o.anonymize = "12";
         o.prefix = "::/56";
         o.silent = true;
       }),
       {"3"},
       std::nullopt,
       ""},
      {"value keeps later =",
       {"-a=1=2", "x"},
       with([](Options& o) { o.anonymize = "1=2"; }),
       {"x"},
       std::nullopt,
       ""},
      {"empty value after =",
       {"-p=", "x"},
       with([](Options& o) { o.prefix = ""; }),
       {"x"},
       std::nullopt,
       ""},
      {"text option takes an option-like next argument",
       {"-p", "-s", "eth0"},
       with([](Options& o) { o.prefix = "-s"; }),
       {"eth0"},
       std::nullopt,
       ""},
      {"-- taken as a value does not end parsing",
       {"-a", "--", "-v", "x"},
       with([](Options& o) {
         // The -- here is taken as the value of -a, so the -v after it is still parsed as an
         // option.
         o.anonymize = "--";
         o.version = true;
       }),
       {"x"},
       std::nullopt,
       ""},
      {"last value wins",
       {"-p", "::/48", "-p=::/56", "-s", "-s=false", "x"},
       with([](Options& o) { o.prefix = "::/56"; }),
       {"x"},
       std::nullopt,
       ""},
      {"boolean texts true",
       {"-s=1", "-v=t", "-s=T", "-v=true", "-s=TRUE", "-v=True"},
       with([](Options& o) { o.silent = o.version = true; }),
       {},
       std::nullopt,
       ""},
      {"boolean texts false",
       {"-s", "-v", "-s=0", "-v=f", "-s=F", "-v=false", "-s=FALSE", "-v=False"},
       defaults,
       {},
       std::nullopt,
       ""},
      {"version false then interface", {"-v=false", "eth0"}, defaults, {"eth0"}, std::nullopt, ""},
      {"version with two interfaces",
       {"-v", "a", "b"},
       with([](Options& o) { o.version = true; }),
       {"a", "b"},
       std::nullopt,
       ""},
      {"parsing stops at the first positional",
       {"eth0", "-s", "-x"},
       defaults,
       {"eth0", "-s", "-x"},
       std::nullopt,
       ""},
      {"lone dash is positional", {"-", "-s"}, defaults, {"-", "-s"}, std::nullopt, ""},
      {"empty argument is positional", {"", "-s"}, defaults, {"", "-s"}, std::nullopt, ""},
      {"-- is dropped",
       {"-s", "--", "-1", "--"},
       with([](Options& o) { o.silent = true; }),
       {"-1", "--"},
       std::nullopt,
       ""},
      {"help -h", {"-h"}, defaults, {}, 0, ""},
      {"help --help after options", {"-s", "--help", "eth0"}, {}, {}, 0, ""},
      {"help --h", {"--h"}, {}, {}, 0, ""},
      {"help -help with a value", {"-help=1"}, {}, {}, 0, ""},
      {"undefined", {"-x", "eth0"}, {}, {}, 2, "flag provided but not defined: -x\n"},
      {"negative index looks like an option",
       {"-1"},
       {},
       {},
       2,
       "flag provided but not defined: -1\n"},
      {"undefined with a value", {"--xy=1"}, {}, {}, 2, "flag provided but not defined: -xy\n"},
      {"upper case is another name", {"-S"}, {}, {}, 2, "flag provided but not defined: -S\n"},
      {"three dashes", {"---s"}, {}, {}, 2, "bad flag syntax: ---s\n"},
      {"= after one dash", {"-=s"}, {}, {}, 2, "bad flag syntax: -=s\n"},
      {"= after two dashes", {"--=1"}, {}, {}, 2, "bad flag syntax: --=1\n"},
      {"missing value -a", {"-s", "-a"}, {}, {}, 2, "flag needs an argument: -a\n"},
      {"missing value --p", {"--p"}, {}, {}, 2, "flag needs an argument: -p\n"},
      {"bad boolean",
       {"-s=yes", "eth0"},
       {},
       {},
       2,
       "invalid boolean value \"yes\" for -s: parse error\n"},
      {"empty boolean", {"--v="}, {}, {}, 2, "invalid boolean value \"\" for -v: parse error\n"},
      {"boolean value is quoted with escapes",
       {"-v=\"\x01"},
       {},
       {},
       2,
       "invalid boolean value \"\\\"\\x01\" for -v: parse error\n"},
      {"first fault ends parsing",
       {"-x", "---y"},
       {},
       {},
       2,
       "flag provided but not defined: -x\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ParsedFlags got = ParseFlags("./pdscout", c.args);
    EXPECT_EQ(got.exit_status, c.want_status);
    // A stopped parse is judged by its diagnostics alone; options and args are not compared.
    if (c.want_status) {
      EXPECT_EQ(got.diagnostics, c.want_diagnostics + usage);
      continue;
    }
    // A parse that goes on writes nothing.
    EXPECT_EQ(got.diagnostics, "");
    EXPECT_EQ(got.args, c.want_args);
    EXPECT_EQ(got.options, c.want_options);
  }
}

// The program string appears verbatim, with its full path, not cut down to the last part.
TEST(ParseFlags, UsageNamesTheProgramAsInvoked) {
  const std::string args[] = {"-h"};
  EXPECT_EQ(ParseFlags("/usr/local/bin/pdscout", args).diagnostics,
            std::string("Usage of /usr/local/bin/pdscout:\n") + kOptionList);
}

}  // namespace
}  // namespace probe
