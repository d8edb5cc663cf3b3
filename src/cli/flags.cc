/*
 * Implements the table-driven option parser and its option-list text. Parse first fills one value
 * per flag from the defaults. It then reads arguments until the first one that is not an option, a
 * "--", or a rejection. Each rejection and each help request goes through `stop`, which sets the
 * exit status and appends the usage and the option list to the message.
 */
#include "cli/flags.h"

#include "base/text.h"

namespace cli {
namespace {

// Only these spellings are accepted; "yes", or the empty value from "-q=", returns nullopt and
// becomes a parse error.
std::optional<bool> parseBool(std::string_view v) {
  for (const char* t : {"1", "t", "T", "true", "TRUE", "True"})
    if (v == t) return true;
  for (const char* f : {"0", "f", "F", "false", "FALSE", "False"})
    if (v == f) return false;
  return std::nullopt;
}

}  // namespace

std::string OptionListText(std::span<const Flag> flags) {
  std::string out;
  for (const Flag& f : flags) {
    std::string entry = "  -";
    entry += f.name;
    std::string default_note;
    if (f.kind == Kind::kText) {
      entry += " string";
      if (!f.default_value.empty()) default_note = " (default " + base::Quote(f.default_value) + ")";
    } else if (!f.default_value.empty()) {
      default_note = " (default true)";
    }
    // A one-letter boolean fits before a tab; longer heads take their own line.
    entry += entry.size() <= 4 ? "\t" : "\n    \t";
    for (char c : f.description) {
      entry += c;
      // Each further line of a description is indented like the first, as in "quiet\n
      // \treally".
      if (c == '\n') entry += "    \t";
    }
    out += entry + default_note + "\n";
  }
  return out;
}

Parsed Parse(std::string_view program, std::span<const Flag> flags,
             std::span<const std::string> args) {
  Parsed p;
  // Filled before parsing, so `values` holds one entry per flag even when parsing stops early.
  for (const Flag& f : flags) p.values.emplace_back(f.default_value);
  auto stop = [&](int status, std::string message) {
    p.exit_status = status;
    p.diagnostics = std::move(message) + "Usage of " + std::string(program) + ":\n" +
                    OptionListText(flags);
    return p;
  };
  size_t i = 0;
  for (; i < args.size(); ++i) {
    std::string_view arg = args[i];
    // A lone "-", or anything that does not start with '-', ends the options and stays as a
    // positional argument.
    if (arg.size() < 2 || arg[0] != '-') break;
    if (arg == "--") {
      ++i;
      break;
    }
    std::string_view name = arg.substr(arg[1] == '-' ? 2 : 1);
    // Rejects "---x" and "--=x".
    if (name.empty() || name[0] == '-' || name[0] == '=')
      return stop(2, "bad flag syntax: " + std::string(arg) + "\n");
    std::optional<std::string_view> value;
    // Splits at the first '=', so "-c=a=b" gives c the value "a=b".
    if (size_t eq = name.find('=', 1); eq != std::string_view::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
    }
    size_t k = 0;
    while (k < flags.size() && flags[k].name != name) ++k;
    if (k == flags.size()) {
      // Help is recognized only when the table defines no flag of that name.
      if (name == "h" || name == "help") return stop(0, "");
      return stop(2, "flag provided but not defined: -" + std::string(name) + "\n");
    }
    if (flags[k].kind == Kind::kBool) {
      bool v = true;
      if (value) {
        auto parsed = parseBool(*value);
        if (!parsed)
          return stop(2, "invalid boolean value " + base::Quote(*value) + " for -" +
                             std::string(name) + ": parse error\n");
        v = *parsed;
      }
      // Stored as "true" or "", whatever spelling was given.
      p.values[k] = v ? "true" : "";
    } else {
      if (!value) {
        if (i + 1 == args.size())
          return stop(2, "flag needs an argument: -" + std::string(name) + "\n");
        // Takes the next argument even when it looks like a flag, so "-c -json" sets c to "-json".
        value = args[++i];
      }
      p.values[k] = std::string(*value);
    }
  }
  p.args.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
  return p;
}

}  // namespace cli
