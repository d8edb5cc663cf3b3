#include "dhcp4/message.h"

namespace dhcp4 {

// Placeholder until DHCPv4 decoding is built.
base::Result<Message> Decode(base::ByteView) { return base::Error{"not built"}; }
base::Bytes Encode(const Message&) { return {}; }
std::string ShortText(const Message&) { return {}; }
std::string Summary(const Message&) { return {}; }

}  // namespace dhcp4
