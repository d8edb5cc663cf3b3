#include "probe/flags.h"

#include <variant>

#include "base/text.h"

namespace probe {
namespace {

// One option: its name, where its value lives in Options (the member's
// initial value is the default), and the description the option list prints.
struct Flag {
  const char* name;
  std::variant<bool Options::*, std::string Options::*> field;
  const char* description;
};

// In name order, which is the order of the option list.
constexpr Flag kFlags[] = {
    {"a", &Options::anonymize, "anonymize ip addresses (format = list word indexes to show)"},
    {"p", &Options::prefix, "ask for a specific prefix and/or length"},
    {"s", &Options::silent, "dont print debug messages"},
    {"v", &Options::version, "display version"},
};

const Flag* findFlag(std::string_view name) {
  for (const Flag& f : kFlags)
    if (name == f.name) return &f;
  return nullptr;
}

std::optional<bool> parseBool(std::string_view v) {
  for (const char* t : {"1", "t", "T", "true", "TRUE", "True"})
    if (v == t) return true;
  for (const char* f : {"0", "f", "F", "false", "FALSE", "False"})
    if (v == f) return false;
  return std::nullopt;
}

std::string parserUsage(std::string_view program) {
  return "Usage of " + std::string(program) + ":\n" + OptionListText();
}

}  // namespace

std::string OptionListText() {
  const Options defaults;
  std::string out;
  for (const Flag& f : kFlags) {
    std::string entry = std::string("  -") + f.name;
    std::string default_note;
    if (auto* text = std::get_if<std::string Options::*>(&f.field)) {
      entry += " string";
      if (!(defaults.*(*text)).empty())
        default_note = " (default " + base::Quote(defaults.*(*text)) + ")";
    } else if (defaults.*std::get<bool Options::*>(f.field)) {
      default_note = " (default true)";
    }
    // A one-letter boolean fits before a tab; longer heads take their own line.
    entry += entry.size() <= 4 ? "\t" : "\n    \t";
    for (const char* c = f.description; *c != '\0'; ++c) {
      entry += *c;
      if (*c == '\n') entry += "    \t";
    }
    out += entry + default_note + "\n";
  }
  return out;
}

// The rules of the single-dash parser: parsing stops at the first argument
// that is not an option (shorter than two characters or not starting with
// "-"), "--" is dropped and ends it, one or two dashes mean the same, "=" joins
// a value to its name, a text option otherwise takes the next argument
// whatever it is, and the last value given wins.
ParsedFlags ParseFlags(std::string_view program, std::span<const std::string> args) {
  ParsedFlags p;
  auto stop = [&](int status, std::string message) {
    p.exit_status = status;
    p.diagnostics = std::move(message) + parserUsage(program);
    return p;
  };
  size_t i = 0;
  for (; i < args.size(); ++i) {
    std::string_view arg = args[i];
    if (arg.size() < 2 || arg[0] != '-') break;
    if (arg == "--") {
      ++i;
      break;
    }
    std::string_view name = arg.substr(arg[1] == '-' ? 2 : 1);
    if (name.empty() || name[0] == '-' || name[0] == '=')
      return stop(2, "bad flag syntax: " + std::string(arg) + "\n");
    std::optional<std::string_view> value;
    if (size_t eq = name.find('=', 1); eq != std::string_view::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
    }
    const Flag* flag = findFlag(name);
    if (flag == nullptr) {
      if (name == "h" || name == "help") return stop(0, "");
      return stop(2, "flag provided but not defined: -" + std::string(name) + "\n");
    }
    if (auto* b = std::get_if<bool Options::*>(&flag->field)) {
      bool v = true;
      if (value) {
        auto parsed = parseBool(*value);
        if (!parsed)
          return stop(2, "invalid boolean value " + base::Quote(*value) + " for -" +
                             std::string(name) + ": parse error\n");
        v = *parsed;
      }
      p.options.*(*b) = v;
    } else {
      if (!value) {
        if (i + 1 == args.size())
          return stop(2, "flag needs an argument: -" + std::string(name) + "\n");
        value = args[++i];
      }
      p.options.*std::get<std::string Options::*>(flag->field) = std::string(*value);
    }
  }
  p.args.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
  return p;
}

std::string UsageText(std::string_view program,
                      std::span<const platform::InterfaceInfo> interfaces) {
  std::string out =
      "Usage: " + std::string(program) + " [options] [interface name] or [interface index]\n";
  out += "available interface - name (index):\n\n";
  for (const platform::InterfaceInfo& ifc : interfaces)
    out += "  " + ifc.name + " (" + std::to_string(ifc.index) + ")\n";
  out += "\nAvailable options:\n";
  return out;
}

std::string VersionLine() { return std::string("version ") + PDSCOUT_VERSION + "\n"; }

}  // namespace probe
