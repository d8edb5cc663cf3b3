#include "dhcp6/kind_stub.h"
#include "dhcp6/names.h"

namespace dhcp6 {

PDSCOUT_STUB_KIND(OptionRequest)
PDSCOUT_STUB_KIND(ElapsedTime)
PDSCOUT_STUB_KIND(StatusCode)
PDSCOUT_STUB_KIND(UserClass)
PDSCOUT_STUB_KIND(VendorClass)
PDSCOUT_STUB_KIND(VendorOpts)
PDSCOUT_STUB_LONG(VendorOpts)
PDSCOUT_STUB_KIND(AddressList)
PDSCOUT_STUB_KIND(InfoRefreshTime)
PDSCOUT_STUB_KIND(BootFileUrl)
PDSCOUT_STUB_KIND(BootFileParams)
PDSCOUT_STUB_KIND(ClientArchType)
PDSCOUT_STUB_KIND(NetworkInterfaceId)
PDSCOUT_STUB_KIND(RelaySourcePort)

std::string StatusCodeName(uint16_t) { return "Unknown"; }
std::string ArchTypeName(uint16_t) { return "unknown"; }
std::string NetworkInterfaceTypeName(uint8_t t) {
  return "NetworkInterfaceType(" + std::to_string(t) + ", unknown)";
}

}  // namespace dhcp6
