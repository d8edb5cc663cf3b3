#include "dhcp6/kind_stub.h"
#include "dhcp6/names.h"

namespace dhcp6 {

PDSCOUT_STUB_KIND(DuidOption)
PDSCOUT_STUB_KIND(InterfaceId)
PDSCOUT_STUB_KIND(RemoteId)
PDSCOUT_STUB_KIND(ClientLinkLayerAddr)

base::Result<Duid> DecodeDuid(base::ByteView) { return base::Error{"not built"}; }
void EncodeDuid(const Duid&, base::Writer&) {}
std::string DuidText(const Duid&) { return {}; }
std::string HardwareTypeName(uint16_t) { return "unknown"; }

}  // namespace dhcp6
