// pdscout-decode's command line, through the project's one option parser.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/flags.h"

namespace decode {

struct Options {
  std::string count;      // -c: stop after this many DHCPv6 messages
  std::string interface;  // -i: capture live on this interface
  bool json = false;      // -json
  bool summary = false;   // -s: only the summary
  bool version = false;   // -v
};

using ParsedFlags = cli::ParsedFlags<Options>;

ParsedFlags ParseFlags(std::string_view program, std::span<const std::string> args);
std::string OptionListText();

// For standard output: the usage lines and the "Available options:" heading;
// the option list goes to the diagnostic stream, as pdscout does it.
std::string UsageText(std::string_view program);

// -c's value: a decimal count from 1 up, or an error text.
std::optional<uint64_t> ParseCount(std::string_view text);

std::string VersionLine();

}  // namespace decode
