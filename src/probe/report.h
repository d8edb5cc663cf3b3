// The prefix report: checks the reply and gives one line per delegated
// prefix, or the fatal text. All checks come first, so a run writes all its
// lines or none.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "dhcp6/option.h"

namespace probe {

// Lines "got a prefix = %s (pttl=%s,vttl=%s)\n" with the prefix text shown
// through `show6` (IPv4 through "1"), or an error whose text is the fatal
// line: "unexcepted message type", "no IAPD found", "cant parse iadp",
// "no prefix found".
base::Result<std::vector<std::string>> ReportLines(const dhcp6::ClientServerMessage& reply,
                                                   std::string_view show6);

}  // namespace probe
