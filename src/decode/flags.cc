/*
 * Holds the decoder's option table and maps what the shared parser returns into Options by
 * position. It also builds the usage text, turns -c's value into a count and builds the version
 * line.
 */
#include "decode/flags.h"

#include "cli/flags.h"

namespace decode {
namespace {

// ParseFlags reads values by index in this order (c, i, json, s, v), so reordering the table means
// changing those indices too.
constexpr cli::Flag kFlags[] = {
    {"c", cli::Kind::kText, "", "stop after this many DHCPv6 messages (live capture)"},
    {"i", cli::Kind::kText, "", "capture live on this interface (needs CAP_NET_RAW)"},
    {"json", cli::Kind::kBool, "", "print JSON lines instead of text"},
    {"s", cli::Kind::kBool, "", "print only the summary"},
    {"v", cli::Kind::kBool, "", "display version"},
};

}  // namespace

std::string OptionListText() { return cli::OptionListText(kFlags); }

ParsedFlags ParseFlags(std::string_view program, std::span<const std::string> args) {
  return cli::ParseInto<Options>(program, kFlags, args, [](cli::Parsed& parsed, Options& o) {
    o.count = std::move(parsed.values[0]);
    o.interface = std::move(parsed.values[1]);
    o.json = parsed.Bool(2);
    o.summary = parsed.Bool(3);
    o.version = parsed.Bool(4);
  });
}

std::string UsageText(std::string_view program) {
  const std::string p(program);
  return "Usage: " + p + " [options] capture-file\n" +  //
         "       " + p + " [options] -\n" +              //
         "       " + p + " [options] -i interface\n" +   //
         "\nAvailable options:\n";
}

std::optional<uint64_t> ParseCount(std::string_view text) {
  // At most 18 digits, so v * 10 + digit stays below the uint64_t limit; 18 nines is about 1e18.
  if (text.empty() || text.size() > 18) return std::nullopt;
  uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  // Zero is refused, so a returned count is always at least 1.
  if (v == 0) return std::nullopt;
  return v;
}

// PDSCOUT_VERSION has to be defined as a string literal when this file is compiled.
std::string VersionLine() { return std::string("version ") + PDSCOUT_VERSION + "\n"; }

}  // namespace decode
