#include "dhcp6/kind_stub.h"
#include "dhcp6/names.h"

namespace dhcp6 {

PDSCOUT_STUB_KIND(IaPd)
PDSCOUT_STUB_LONG(IaPd)
PDSCOUT_STUB_KIND(IaPrefix)

}  // namespace dhcp6
