/*
 * Picks the first IPv6 address in fe80::/10 that is not IPv4-mapped from an interface's list, if
 * any.
 */
#include "platform/net.h"

namespace platform {

std::optional<utils::IP> LinkLocalAddress(const InterfaceInfo& ifc) {
  for (const InterfaceAddr& a : ifc.addrs) {
    if (a.ip.size == 16 && !a.ip.IsV4Mapped() && a.ip.bytes[0] == 0xfe &&
        (a.ip.bytes[1] & 0xc0) == 0x80)
      return a.ip;
  }
  return std::nullopt;
}

}  // namespace platform
