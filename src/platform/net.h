// The operating system's network: interfaces and one UDP/IPv6 socket. This
// header, like every platform header, includes no OS header; each OS has its
// own whole file (net_linux.cc, net_windows.cc). Policy (which address is the
// link-local one) is portable, in policy.cc.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/result.h"
#include "utils/ip.h"

namespace platform {

// A unicast address of an interface with its prefix length.
struct InterfaceAddr {
  utils::IP ip;  // 4 or 16 bytes
  int prefix_len = 0;
  bool operator==(const InterfaceAddr&) const = default;
};

struct InterfaceInfo {
  std::string name;
  int index = 0;               // positive
  base::Bytes hardware_addr;   // any length, possibly empty
  std::vector<InterfaceAddr> addrs;  // in the platform's order
  bool operator==(const InterfaceInfo&) const = default;
};

// Every interface, in the platform's enumeration order.
base::Result<std::vector<InterfaceInfo>> Interfaces();
base::Result<InterfaceInfo> InterfaceByName(const std::string& name);
base::Result<InterfaceInfo> InterfaceByIndex(int index);

// The first address in the list that is IPv6 (not IPv4-mapped) inside
// fe80::/10; nullopt when there is none.
std::optional<utils::IP> LinkLocalAddress(const InterfaceInfo& ifc);

// An IPv6 address, a port and a zone (an interface name, or empty).
struct UdpEndpoint {
  utils::IP ip;
  uint16_t port = 0;
  std::string zone;
};

// The longest datagram a UdpSocket receives.
inline constexpr size_t kMaxDatagram = 1500;

class UdpSocket {
 public:
  virtual ~UdpSocket() = default;
  virtual base::Result<void> SendTo(base::ByteView datagram, const UdpEndpoint& to) = 0;
  // Blocks for one datagram of at most kMaxDatagram bytes, read into a new
  // buffer. A longer datagram is dropped whole and the read goes on with the
  // next one: its first kMaxDatagram bytes could decode as a message it is
  // not, and failing the read instead would end the caller's reading for
  // good, so that one oversized datagram from anyone on the link would
  // silence it.
  virtual base::Result<base::Bytes> Receive() = 0;
};

// A UDP/IPv6 socket bound to `local` (address, port, zone).
base::Result<std::unique_ptr<UdpSocket>> ListenUdp(const UdpEndpoint& local);

}  // namespace platform
