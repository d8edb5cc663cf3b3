#include "probe/report.h"

namespace probe {

// Placeholder until the report is built.
base::Result<std::vector<std::string>> ReportLines(const dhcp6::ClientServerMessage&,
                                                   std::string_view) {
  return base::Error{"report not built"};
}

}  // namespace probe
