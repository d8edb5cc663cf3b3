// The operating system seam: network interfaces, one UDP/IPv6 socket, a
// strong random source and the local clock. This header includes no OS
// header; each OS has its own whole files (net_linux.cc, net_windows.cc).
// Policy (which address is the link-local one) is portable, in policy.cc.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/log.h"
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

class UdpSocket {
 public:
  virtual ~UdpSocket() = default;
  virtual base::Result<void> SendTo(base::ByteView datagram, const UdpEndpoint& to) = 0;
  // Blocks for one datagram, read into a new 1500-byte buffer (longer
  // datagrams are cut to 1500 bytes).
  virtual base::Result<base::Bytes> Receive() = 0;
};

// A UDP/IPv6 socket bound to `local` (address, port, zone).
base::Result<std::unique_ptr<UdpSocket>> ListenUdp(const UdpEndpoint& local);

// Fills `out` from the system's cryptographically strong source; returns how
// many bytes it delivered.
base::Result<size_t> RandomBytes(std::span<uint8_t> out);

// The local wall-clock date and time.
base::LocalTime LocalNow();

// Readies stdout and stderr before the first output, so that a piece of
// output written with one fwrite and then flushed reaches its stream whole
// and at once, and the two streams interleave in program order. Linux:
// stdout unbuffered. Windows: binary mode ("\n" stays one byte, as on every
// other system), a buffer that the flush empties in one write (the C runtime
// writes an unbuffered stream byte by byte, splitting UTF-8 sequences), and
// on a console the UTF-8 output code page for the run, so UTF-8 text such as
// the micro sign of durations shows as written.
void InitConsole();

// Process-wide settings, made first thing in main while only one thread
// runs. Linux:
// - One malloc arena for the whole process. glibc gives every further thread
//   an arena of its own at its first allocation, reserving and trimming
//   address space while the main thread works; the probe's receive thread
//   allocates one datagram buffer per read, for which that set-up costs more
//   than it saves.
// - The process stays on the CPU it started on. Its two threads take turns
//   rather than work side by side (main sleeps while the receive thread
//   waits for and decodes the reply, and the other way round), so a second
//   CPU buys nothing, while every hand-over between CPUs (the receive
//   thread's start, the reply's delivery, the receive thread's end at exit)
//   is an inter-processor wake-up, which on a virtual machine costs up to a
//   few hundred microseconds. The other CPUs stay free for the server the
//   probe talks to, when that runs on the same host.
// Windows: nothing to do.
void InitProcess();

}  // namespace platform
