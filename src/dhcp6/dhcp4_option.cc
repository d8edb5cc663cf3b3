#include "dhcp6/kind_stub.h"
#include "dhcp6/names.h"

namespace dhcp6 {

PDSCOUT_STUB_KIND(Dhcp4MessageOption)
PDSCOUT_STUB_LONG(Dhcp4MessageOption)

}  // namespace dhcp6
