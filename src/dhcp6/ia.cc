#include "dhcp6/kind_stub.h"
#include "dhcp6/names.h"

namespace dhcp6 {

PDSCOUT_STUB_KIND(IaNa)
PDSCOUT_STUB_LONG(IaNa)
PDSCOUT_STUB_KIND(IaTa)
PDSCOUT_STUB_LONG(IaTa)
PDSCOUT_STUB_KIND(IaAddress)
PDSCOUT_STUB_LONG(IaAddress)
PDSCOUT_STUB_KIND(RelayMessageOption)
PDSCOUT_STUB_LONG(RelayMessageOption)
PDSCOUT_STUB_KIND(FourRd)
PDSCOUT_STUB_LONG(FourRd)
PDSCOUT_STUB_KIND(FourRdMapRule)
PDSCOUT_STUB_KIND(FourRdNonMapRule)

}  // namespace dhcp6
