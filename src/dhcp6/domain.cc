#include "dhcp6/kind_stub.h"
#include "dhcp6/names.h"

namespace dhcp6 {

PDSCOUT_STUB_KIND(DomainSearchList)
PDSCOUT_STUB_KIND(ClientFqdn)
PDSCOUT_STUB_KIND(NtpServer)
PDSCOUT_STUB_KIND(NtpAddress)
PDSCOUT_STUB_KIND(NtpServerFqdn)

base::Result<DomainNameList> DecodeDomainNameList(base::ByteView) { return base::Error{"not built"}; }
void EncodeDomainNameList(const DomainNameList&, base::Writer&) {}
std::string DomainListText(const DomainNameList&) { return "[]"; }

}  // namespace dhcp6
