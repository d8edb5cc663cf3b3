// The command line: a single-dash option parser with the four options
// -a, -p, -s, -v. Pure: it returns what to do and what to write.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/flags.h"
#include "platform/net.h"

namespace probe {

// The defaults of the text options, as the option list shows them.
inline constexpr char kDefaultAnonymize[] = "12345678";
inline constexpr char kDefaultPrefix[] = "::/64";

struct Options {
  bool silent = false;                        // -s
  bool version = false;                       // -v
  std::string anonymize = kDefaultAnonymize;  // -a
  std::string prefix = kDefaultPrefix;        // -p
  bool operator==(const Options&) const = default;
};

using ParsedFlags = cli::ParsedFlags<Options>;

// `args` are the arguments after the program path; `program` is the path
// exactly as invoked (it appears in "Usage of %s:").
ParsedFlags ParseFlags(std::string_view program, std::span<const std::string> args);

// The option list, one entry per option in name order, each line ending in a
// newline.
std::string OptionListText();

// The program's usage text for standard output: the usage line, the
// interface list and the "Available options:" heading. The option list itself
// goes to the diagnostic stream.
std::string UsageText(std::string_view program,
                      std::span<const platform::InterfaceInfo> interfaces);

// "version 1.0.4-next\n"
std::string VersionLine();

}  // namespace probe
