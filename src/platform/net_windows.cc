// The Windows network: IP Helper for the interfaces, Winsock 2 for the UDP
// socket.
//
// Interface names are the adapters' friendly names ("Ethernet", "Wi-Fi"),
// the names Windows shows its user in Settings, `ipconfig`, `netsh interface
// ipv6 show interfaces` and Get-NetAdapter; the GUID names (AdapterName) are
// not matched. The index is IfIndex, the "Idx" of netsh and the ifIndex of
// Get-NetAdapter. Since Windows Vista one index serves IPv4 and IPv6, so it
// is also the zone Windows writes after "%" in fe80::1%12. Error texts have
// the shape of the Linux ones, with the system's own wording of the reason
// (FormatMessage, in the user's language).
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <iphlpapi.h>
#include <mswsock.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/text.h"
#include "platform/net.h"
#include "platform/text_windows.h"
#include "utils/anonymize.h"

namespace platform {
namespace {

using base::Error;
using base::Result;

// One adapter as GetAdaptersAddresses reports it, with the index that IPv6
// uses as scope id (equal to IfIndex on every current Windows).
struct Adapter {
  InterfaceInfo info;
  unsigned long scope_id = 0;
};

void appendAddress(const SOCKET_ADDRESS& sa, int prefix_len, std::vector<InterfaceAddr>& out) {
  if (sa.lpSockaddr == nullptr) return;
  if (sa.lpSockaddr->sa_family == AF_INET && sa.iSockaddrLength >= int(sizeof(sockaddr_in))) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(sa.lpSockaddr);
    out.push_back({utils::IP(base::ByteView(reinterpret_cast<const uint8_t*>(&in->sin_addr), 4)),
                   prefix_len});
  } else if (sa.lpSockaddr->sa_family == AF_INET6 &&
             sa.iSockaddrLength >= int(sizeof(sockaddr_in6))) {
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(sa.lpSockaddr);
    out.push_back(
        {utils::IP(base::ByteView(reinterpret_cast<const uint8_t*>(&in6->sin6_addr), 16)),
         prefix_len});
  }
}

Result<std::vector<Adapter>> adapters() {
  constexpr ULONG kFlags = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST |
                           GAA_FLAG_SKIP_DNS_SERVER | GAA_FLAG_INCLUDE_PREFIX;
  // The list can grow between the sizing call and the real one; retry a few
  // times with the size the system asks for.
  std::vector<uint64_t> buffer;  // 8-byte aligned, as the records need
  ULONG size = 16 * 1024;
  ULONG rc = ERROR_BUFFER_OVERFLOW;
  for (int attempt = 0; attempt < 4 && rc == ERROR_BUFFER_OVERFLOW; ++attempt) {
    buffer.assign(size / sizeof(uint64_t) + 1, 0);
    size = ULONG(buffer.size() * sizeof(uint64_t));
    rc = GetAdaptersAddresses(AF_UNSPEC, kFlags, nullptr,
                              reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
  }
  std::vector<Adapter> out;
  if (rc == ERROR_NO_DATA) return out;
  if (rc != NO_ERROR) return windowsError("GetAdaptersAddresses", rc);

  for (auto* a = reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(buffer.data()); a != nullptr;
       a = a->Next) {
    Adapter ad;
    ad.info.index = int(a->IfIndex != 0 ? a->IfIndex : a->Ipv6IfIndex);
    ad.scope_id = a->Ipv6IfIndex != 0 ? a->Ipv6IfIndex : a->IfIndex;
    if (ad.info.index <= 0) continue;  // no usable index: nothing could name it
    ad.info.name = WideToUtf8(a->FriendlyName != nullptr ? a->FriendlyName : L"");
    const ULONG hw_len = std::min<ULONG>(a->PhysicalAddressLength, MAX_ADAPTER_ADDRESS_LENGTH);
    ad.info.hardware_addr.assign(a->PhysicalAddress, a->PhysicalAddress + hw_len);
    for (auto* u = a->FirstUnicastAddress; u != nullptr; u = u->Next)
      appendAddress(u->Address, u->OnLinkPrefixLength, ad.info.addrs);
    out.push_back(std::move(ad));
  }
  return out;
}

Result<Adapter> adapterByName(const std::string& name) {
  auto all = adapters();
  if (!all) return all.error();
  for (Adapter& a : *all)
    if (a.info.name == name) return std::move(a);
  return Error{"no such network interface"};
}

// Winsock is started once for the process and never cleaned up: sockets
// live until the process exits.
Result<void> startWinsock() {
  static const int rc = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data);
  }();
  if (rc != 0) return windowsError("WSAStartup", DWORD(rc));
  return {};
}

// The scope id of a zone (an interface's friendly name); no zone is scope 0.
Result<unsigned long> scopeId(const std::string& zone) {
  if (zone.empty()) return 0ul;
  auto a = adapterByName(zone);
  if (!a) return Error{a.error().message + ": " + zone};
  return a->scope_id;
}

// "[fe80::1%Ethernet]:546", as error texts name endpoints.
std::string endpointText(const UdpEndpoint& e) {
  std::string text = "[" + utils::IPText(e.ip);
  if (!e.zone.empty()) text += "%" + e.zone;
  return text + "]:" + std::to_string(e.port);
}

Result<sockaddr_in6> socketAddress(const UdpEndpoint& e) {
  auto scope = scopeId(e.zone);
  if (!scope) return scope.error();
  sockaddr_in6 sa{};
  sa.sin6_family = AF_INET6;
  sa.sin6_port = htons(e.port);
  const auto bytes = utils::To16(e.ip);
  std::copy(bytes.begin(), bytes.end(), reinterpret_cast<uint8_t*>(&sa.sin6_addr));
  sa.sin6_scope_id = *scope;
  return sa;
}

class WinsockUdpSocket final : public UdpSocket {
 public:
  WinsockUdpSocket(SOCKET s, std::string local) : s_(s), local_(std::move(local)) {}
  ~WinsockUdpSocket() override { closesocket(s_); }
  WinsockUdpSocket(const WinsockUdpSocket&) = delete;
  WinsockUdpSocket& operator=(const WinsockUdpSocket&) = delete;

  Result<void> SendTo(base::ByteView datagram, const UdpEndpoint& to) override {
    const std::string context = "write udp6 " + local_ + "->" + endpointText(to);
    auto sa = socketAddress(to);
    if (!sa) return Error{context + ": " + sa.error().message};
    // Multicast leaves through the zone's interface, not the routing table's
    // choice.
    if (to.ip.size == 16 && to.ip.bytes[0] == 0xff) {
      const DWORD ifindex = sa->sin6_scope_id;
      if (setsockopt(s_, IPPROTO_IPV6, IPV6_MULTICAST_IF, reinterpret_cast<const char*>(&ifindex),
                     sizeof ifindex) != 0)
        return windowsError(context + ": setsockopt IPV6_MULTICAST_IF", WSAGetLastError());
    }
    if (datagram.size() > size_t(INT32_MAX)) return Error{context + ": datagram too long"};
    const int n = sendto(s_, reinterpret_cast<const char*>(datagram.data()), int(datagram.size()),
                         0, reinterpret_cast<const sockaddr*>(&*sa), sizeof *sa);
    if (n == SOCKET_ERROR) return windowsError(context, WSAGetLastError());
    return {};
  }

  Result<base::Bytes> Receive() override {
    for (;;) {
      base::Bytes buffer(kMaxDatagram);
      const int n = recv(s_, reinterpret_cast<char*>(buffer.data()), int(kMaxDatagram), 0);
      if (n != SOCKET_ERROR) {
        buffer.resize(size_t(n));
        return buffer;
      }
      const int err = WSAGetLastError();
      // A longer datagram filled the buffer and lost its tail: dropped.
      if (err == WSAEMSGSIZE) continue;
      // An ICMP error about an earlier send; the socket itself is fine.
      if (err == WSAECONNRESET || err == WSAENETRESET) continue;
      return windowsError("read udp6 " + local_, err);
    }
  }

 private:
  const SOCKET s_;
  const std::string local_;
};

}  // namespace

Result<std::vector<InterfaceInfo>> Interfaces() {
  auto all = adapters();
  if (!all) return all.error();
  std::vector<InterfaceInfo> out;
  out.reserve(all->size());
  for (Adapter& a : *all) out.push_back(std::move(a.info));
  return out;
}

Result<InterfaceInfo> InterfaceByName(const std::string& name) {
  auto a = adapterByName(name);
  if (!a) return a.error();
  return std::move(a->info);
}

Result<InterfaceInfo> InterfaceByIndex(int index) {
  auto all = adapters();
  if (!all) return all.error();
  for (Adapter& a : *all)
    if (a.info.index == index) return std::move(a.info);
  return Error{"no such network interface"};
}

Result<std::unique_ptr<UdpSocket>> ListenUdp(const UdpEndpoint& local) {
  const std::string context = "listen udp6 " + endpointText(local);
  if (auto ok = startWinsock(); !ok) return ok.error();
  auto sa = socketAddress(local);
  if (!sa) return Error{context + ": " + sa.error().message};

  SOCKET s = WSASocketW(AF_INET6, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
  if (s == INVALID_SOCKET) return windowsError(context + ": socket", WSAGetLastError());
  auto sock = std::make_unique<WinsockUdpSocket>(s, endpointText(local));

  // Without this an ICMP port-unreachable for one of our datagrams makes the
  // next recv fail with WSAECONNRESET. Receive skips that error anyway, so a
  // system without the control is no failure.
  BOOL off = FALSE;
  DWORD returned = 0;
  (void)WSAIoctl(s, SIO_UDP_CONNRESET, &off, sizeof off, nullptr, 0, &returned, nullptr, nullptr);

  if (bind(s, reinterpret_cast<const sockaddr*>(&*sa), sizeof *sa) != 0)
    return windowsError(context + ": bind", WSAGetLastError());
  return std::unique_ptr<UdpSocket>(std::move(sock));
}

}  // namespace platform
