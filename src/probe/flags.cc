#include "probe/flags.h"

namespace probe {

// Placeholder until the parser is built.
ParsedFlags ParseFlags(std::string_view, std::span<const std::string> args) {
  ParsedFlags p;
  p.args.assign(args.begin(), args.end());
  return p;
}
std::string OptionListText() { return {}; }
std::string UsageText(std::string_view, std::span<const platform::InterfaceInfo>) { return {}; }
std::string VersionLine() { return std::string("version ") + PDSCOUT_VERSION + "\n"; }

}  // namespace probe
