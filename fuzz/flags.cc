// The command line: the input split at NUL bytes is the argument list after
// the program path (a real argument cannot hold a NUL). Every outcome of the
// option parser must be one of its three (go on, exit 0 with the usage, exit 2
// with a rejection and the usage); going on, the positional arguments are
// the tail of the input, and the values it leaves flow on as the program
// uses them: the -p hint into the IA Prefix of the SOLICIT, the -a show-list
// into the anonymised text, the interface argument into the lookup.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "check.h"
#include "dhcp6/option.h"
#include "probe/flags.h"
#include "probe/interface.h"
#include "utils/anonymize.h"
#include "utils/ip.h"

namespace {

std::vector<std::string> splitArgs(std::string_view text) {
  std::vector<std::string> args;
  if (text.empty()) return args;
  size_t start = 0;
  for (;;) {
    size_t nul = text.find('\0', start);
    args.emplace_back(text.substr(start, nul - start));
    if (nul == std::string_view::npos) break;
    start = nul + 1;
  }
  return args;
}

const platform::InterfaceInfo kInterfaces[] = {
    {"lo", 1, {}, {}},
    {"eth0", 2, {0x02, 0x00, 0x00, 0x00, 0x00, 0x01}, {}},
};

base::Result<platform::InterfaceInfo> byName(const std::string& name) {
  for (const auto& i : kInterfaces)
    if (i.name == name) return i;
  return base::Error{"no such interface"};
}

base::Result<platform::InterfaceInfo> byIndex(int index) {
  for (const auto& i : kInterfaces)
    if (i.index == index) return i;
  return base::Error{"no such interface"};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> args = splitArgs(fuzz::AsText(data, size));
  probe::ParsedFlags parsed = probe::ParseFlags("pdscout", args);

  if (parsed.exit_status) {
    fuzz::Check(*parsed.exit_status == 0 || *parsed.exit_status == 2,
                "the parser ends with status 0 or 2");
    fuzz::Check(parsed.diagnostics.ends_with(probe::OptionListText()),
                "an ending parse writes the option list");
    return 0;
  }
  fuzz::Check(parsed.args.size() <= args.size() &&
                  std::equal(parsed.args.begin(), parsed.args.end(),
                             args.end() - static_cast<std::ptrdiff_t>(parsed.args.size())),
              "the positional arguments are the tail of the command line");

  if (auto hint = utils::ParsePrefix(parsed.options.prefix)) {
    // The IA Prefix of the SOLICIT: the address as written, a 16-byte mask.
    dhcp6::IaPrefix prefix{{}, {}, utils::IPNet{hint->ip, utils::MaskOf(hint->bits, 16)}, {}};
    base::Writer w;
    dhcp6::Encode(prefix, w);
    auto sent = dhcp6::Decode<dhcp6::IaPrefix>(w.Data());
    fuzz::Check(sent.has_value(), "the SOLICIT's IA Prefix decodes");
    (void)dhcp6::ShortText(26, *sent);
    (void)utils::AnonymizeIPNet(sent->prefix, "1", parsed.options.anonymize);
    (void)utils::AnonymizeIPNet(prefix.prefix, parsed.options.anonymize, parsed.options.anonymize);
  }
  if (!parsed.args.empty()) {
    (void)probe::parseInterface(parsed.args[0], probe::InterfaceLookup{byName, byIndex});
  }
  return 0;
}
