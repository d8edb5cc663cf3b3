#include "probe/report.h"

#include <variant>

#include "base/text.h"
#include "utils/anonymize.h"

namespace probe {

base::Result<std::vector<std::string>> ReportLines(const dhcp6::ClientServerMessage& reply,
                                                   std::string_view show6) {
  if (reply.type != dhcp6::kAdvertise) return base::Error{"unexcepted message type"};

  const dhcp6::Option* first = dhcp6::FirstOption(reply.options, dhcp6::kOptionIaPd);
  if (first == nullptr) return base::Error{"no IAPD found"};

  // The option's data is encoded again and read afresh as an IA_PD, so the
  // report sees the IA_PD layout whatever kind the option was decoded as.
  base::Writer w;
  std::visit([&w](const auto& body) { dhcp6::Encode(body, w); }, first->body);
  auto iapd = dhcp6::Decode<dhcp6::IaPd>(w.Data());
  if (!iapd) return base::Error{"cant parse iadp"};

  auto prefixes = dhcp6::PrefixList(*iapd);
  if (prefixes.empty()) return base::Error{"no prefix found"};

  std::vector<std::string> lines;
  for (const dhcp6::IaPrefix* p : prefixes) {
    lines.push_back(base::Sprintf("got a prefix = %s (pttl=%s,vttl=%s)\n",
                                  utils::AnonymizeIPNet(p->prefix, "1", show6).c_str(),
                                  base::DurationText(p->preferred).c_str(),
                                  base::DurationText(p->valid).c_str()));
  }
  return lines;
}

}  // namespace probe
