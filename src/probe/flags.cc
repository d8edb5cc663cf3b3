/*
 * Hands the probe's option table to the generic cli parser and copies its results into Options;
 * the same table also drives the option list. UsageText and VersionLine build the remaining fixed
 * texts.
 */
#include "probe/flags.h"

#include "cli/flags.h"

namespace probe {
namespace {

// In name order, which is the order of the option list.
constexpr cli::Flag kFlags[] = {
    {"a", cli::Kind::kText, kDefaultAnonymize,
     "anonymize ip addresses (format = list word indexes to show)"},
    {"p", cli::Kind::kText, kDefaultPrefix, "ask for a specific prefix and/or length"},
    {"s", cli::Kind::kBool, "", "dont print debug messages"},
    {"v", cli::Kind::kBool, "", "display version"},
};

}  // namespace

std::string OptionListText() { return cli::OptionListText(kFlags); }

ParsedFlags ParseFlags(std::string_view program, std::span<const std::string> args) {
  return cli::ParseInto<Options>(program, kFlags, args, [](cli::Parsed& parsed, Options& o) {
    // Values are read back by their position in kFlags (0 is -a, 1 -p, 2 -s, 3 -v), so reordering
    // or adding a flag means changing these indexes.
    o.anonymize = std::move(parsed.values[0]);
    o.prefix = std::move(parsed.values[1]);
    o.silent = parsed.Bool(2);
    o.version = parsed.Bool(3);
  });
}

std::string UsageText(std::string_view program,
                      std::span<const platform::InterfaceInfo> interfaces) {
  std::string out =
      "Usage: " + std::string(program) + " [options] [interface name] or [interface index]\n";
  out += "available interface - name (index):\n\n";
  // Writes one line per interface, in the order given; an empty list adds none.
  for (const platform::InterfaceInfo& ifc : interfaces)
    out += "  " + ifc.name + " (" + std::to_string(ifc.index) + ")\n";
  out += "\nAvailable options:\n";
  return out;
}

std::string VersionLine() { return std::string("version ") + PDSCOUT_VERSION + "\n"; }

}  // namespace probe
