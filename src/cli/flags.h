// The single-dash command-line parser that every program of the project
// uses, driven by a table of options.
//
// The rules: parsing stops at the first argument that is not an option
// (shorter than two characters or not starting with "-"); "--" is dropped and
// ends it; one or two dashes mean the same; "=" joins a value to its name; a
// text option otherwise takes the next argument whatever it is; the last value
// given wins; "h" and "help", unless defined, ask for help. The parser is pure:
// it returns what to do and what to write.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cli {

enum class Kind { kBool, kText };

// One option. A boolean's default is "" (false) or "true"; a text option's
// default is its initial value, noted in the option list unless empty.
struct Flag {
  std::string_view name;
  Kind kind;
  std::string_view default_value;
  std::string_view description;
};

struct Parsed {
  // One value per flag of the table, in table order: the default unless the
  // command line gave one. Booleans hold "true" or "".
  std::vector<std::string> values;
  std::vector<std::string> args;  // positional arguments
  // Set when parsing ends the program (help: 0, rejections: 2), with the text
  // for the diagnostic stream: the message and the parser's usage.
  std::optional<int> exit_status;
  std::string diagnostics;

  bool Bool(size_t flag) const { return !values[flag].empty(); }
};

// `flags` in name order (the order of the option list); `args` are the
// arguments after the program path; `program` is the path exactly as invoked
// (it appears in "Usage of %s:").
Parsed Parse(std::string_view program, std::span<const Flag> flags,
             std::span<const std::string> args);

// A program's parsed command line: its own options, filled from the values.
template <class Options>
struct ParsedFlags {
  Options options;
  std::vector<std::string> args;  // positional arguments
  // Set when parsing ends the program (help: 0, rejections: 2), with the text
  // for the diagnostic stream.
  std::optional<int> exit_status;
  std::string diagnostics;
};

// Parse, then, unless parsing ends the program, `fill(parsed, options)` sets
// the program's options from the values in table order.
template <class Options, class Fill>
ParsedFlags<Options> ParseInto(std::string_view program, std::span<const Flag> flags,
                               std::span<const std::string> args, Fill fill) {
  Parsed parsed = Parse(program, flags, args);
  ParsedFlags<Options> out;
  out.exit_status = parsed.exit_status;
  out.diagnostics = std::move(parsed.diagnostics);
  if (out.exit_status) return out;
  fill(parsed, out.options);
  out.args = std::move(parsed.args);
  return out;
}

// One entry per option in table order, each line ending in a newline: two
// spaces, "-" and the name, " string" for text options; a tab and the
// description when the head is at most four characters, else a newline, four
// spaces and a tab; a non-empty default as " (default %q)".
std::string OptionListText(std::span<const Flag> flags);

}  // namespace cli
