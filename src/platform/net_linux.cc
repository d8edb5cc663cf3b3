// Linux: interfaces from an rtnetlink dump, UDP over IPv6 on a BSD socket.
#include <arpa/inet.h>
#include <errno.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <utility>

#include "base/text.h"
#include "platform/error_linux.h"
#include "platform/net.h"

namespace platform {

using base::Error;
using base::Result;

namespace {

// Closes a descriptor when it goes out of scope.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// ---- Interfaces: rtnetlink --------------------------------------------
//
// The whole list is one RTM_GETLINK and one RTM_GETADDR dump. A lookup by
// name or index asks the kernel for that one link (a plain RTM_GETLINK
// request answers with one message) and then for its addresses: a dump
// carries every link of the host with its statistics, and a run looks its
// interface up three times.

// Sends `request` and hands every reply message with its sequence number to
// `each`, until NLMSG_DONE ends a dump or, for a plain request (`dump`
// false), the one answer has come. An NLMSG_ERROR answer is returned as the
// kernel's errno (`kernel_errno`, set only then) together with an error.
// The kernel answers dumps in its own order: links by index, addresses IPv4
// first, then IPv6, each family in the order the addresses were added.
template <class F>
Result<void> netlinkRequest(int fd, nlmsghdr* request, bool dump, F&& each,
                            int* kernel_errno = nullptr) {
  const uint32_t seq = request->nlmsg_seq;
  sockaddr_nl kernel{};
  kernel.nl_family = AF_NETLINK;
  ssize_t sent;
  do {
    sent = ::sendto(fd, request, request->nlmsg_len, 0, reinterpret_cast<sockaddr*>(&kernel),
                    sizeof kernel);
  } while (sent < 0 && errno == EINTR);
  if (sent < 0) return posixError("netlink send", errno);

  // Dump replies come in datagrams of up to a page or so each; 32 KiB holds
  // any of them. On the stack and left uninitialised: the kernel writes
  // only what it sends, and a run takes several lookups before its SOLICIT
  // leaves, so clearing and faulting in a fresh heap block each time shows.
  alignas(nlmsghdr) char buf[32768];
  for (;;) {
    ssize_t n;
    do {
      n = ::recv(fd, buf, sizeof buf, 0);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return posixError("netlink receive", errno);
    if (n == 0) return Error{"netlink receive: connection closed"};
    int len = static_cast<int>(n);
    for (auto* nh = reinterpret_cast<nlmsghdr*>(buf); NLMSG_OK(nh, len);
         nh = NLMSG_NEXT(nh, len)) {
      if (nh->nlmsg_seq != seq) continue;
      if (nh->nlmsg_type == NLMSG_DONE) return {};
      if (nh->nlmsg_type == NLMSG_ERROR) {
        auto* e = static_cast<nlmsgerr*>(NLMSG_DATA(nh));
        if (nh->nlmsg_len < NLMSG_LENGTH(sizeof(nlmsgerr)) || e->error == 0)
          return Error{dump ? "netlink dump failed" : "netlink request failed"};
        if (kernel_errno != nullptr) *kernel_errno = -e->error;
        return posixError(dump ? "netlink dump" : "netlink request", -e->error);
      }
      each(nh);
      if (!dump) return {};
    }
  }
}

// A dump request for every object of `type` (RTM_GETLINK, RTM_GETADDR).
Result<void> netlinkDump(int fd, uint16_t type, uint32_t seq,
                         const std::function<void(nlmsghdr*)>& each) {
  struct {
    nlmsghdr nh;
    rtgenmsg g;
  } req{};
  req.nh.nlmsg_len = NLMSG_LENGTH(sizeof(rtgenmsg));
  req.nh.nlmsg_type = type;
  req.nh.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
  req.nh.nlmsg_seq = seq;
  req.g.rtgen_family = AF_UNSPEC;
  return netlinkRequest(fd, &req.nh, true, each);
}

// The link of an RTM_NEWLINK message (name, index, hardware address; no
// addresses yet); nullopt for anything else.
std::optional<InterfaceInfo> linkOf(nlmsghdr* nh) {
  if (nh->nlmsg_type != RTM_NEWLINK || nh->nlmsg_len < NLMSG_LENGTH(sizeof(ifinfomsg)))
    return std::nullopt;
  auto* ifi = static_cast<ifinfomsg*>(NLMSG_DATA(nh));
  InterfaceInfo info;
  info.index = ifi->ifi_index;
  int len = static_cast<int>(IFLA_PAYLOAD(nh));
  for (auto* a = IFLA_RTA(ifi); RTA_OK(a, len); a = RTA_NEXT(a, len)) {
    const auto* data = static_cast<const uint8_t*>(RTA_DATA(a));
    size_t size = RTA_PAYLOAD(a);
    if (a->rta_type == IFLA_IFNAME) {
      const char* text = reinterpret_cast<const char*>(data);
      info.name.assign(text, strnlen(text, size));
    } else if (a->rta_type == IFLA_ADDRESS) {
      info.hardware_addr.assign(data, data + size);
    }
  }
  if (info.index <= 0) return std::nullopt;
  return info;
}

// The interface index and the address of an RTM_NEWADDR message for IPv4
// or IPv6; nullopt for anything else.
std::optional<std::pair<int, InterfaceAddr>> addressOf(nlmsghdr* nh) {
  if (nh->nlmsg_type != RTM_NEWADDR || nh->nlmsg_len < NLMSG_LENGTH(sizeof(ifaddrmsg)))
    return std::nullopt;
  auto* ifa = static_cast<ifaddrmsg*>(NLMSG_DATA(nh));
  if (ifa->ifa_family != AF_INET && ifa->ifa_family != AF_INET6) return std::nullopt;
  size_t want = ifa->ifa_family == AF_INET ? 4 : 16;
  // On point-to-point links IFA_ADDRESS is the peer and IFA_LOCAL our own
  // address; elsewhere only IFA_ADDRESS is present.
  std::optional<utils::IP> local, address;
  int len = static_cast<int>(IFA_PAYLOAD(nh));
  for (auto* a = IFA_RTA(ifa); RTA_OK(a, len); a = RTA_NEXT(a, len)) {
    if (RTA_PAYLOAD(a) != want) continue;
    utils::IP ip(base::ByteView(static_cast<const uint8_t*>(RTA_DATA(a)), want));
    if (a->rta_type == IFA_LOCAL) local = ip;
    if (a->rta_type == IFA_ADDRESS) address = ip;
  }
  std::optional<utils::IP> ip = local ? local : address;
  if (!ip) return std::nullopt;
  return std::pair{static_cast<int>(ifa->ifa_index), InterfaceAddr{*ip, ifa->ifa_prefixlen}};
}

Result<std::vector<InterfaceInfo>> dumpInterfaces() {
  Fd fd(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE));
  if (fd.get() < 0) return posixError("netlink socket", errno);

  std::vector<InterfaceInfo> out;
  std::map<int, size_t> by_index;
  auto links = netlinkDump(fd.get(), RTM_GETLINK, 1, [&](nlmsghdr* nh) {
    std::optional<InterfaceInfo> info = linkOf(nh);
    if (!info || by_index.contains(info->index)) return;
    by_index[info->index] = out.size();
    out.push_back(std::move(*info));
  });
  if (!links) return links.error();

  auto addrs = netlinkDump(fd.get(), RTM_GETADDR, 2, [&](nlmsghdr* nh) {
    auto addr = addressOf(nh);
    if (!addr) return;
    auto it = by_index.find(addr->first);
    if (it == by_index.end()) return;
    out[it->second].addrs.push_back(addr->second);
  });
  if (!addrs) return addrs.error();
  return out;
}

constexpr const char kNoSuchInterface[] = "no such network interface";

// One interface: its link asked for by index (positive) or, with index 0,
// by name, then its addresses. A link the kernel does not know is "no such
// network interface", as for a name or index missing from the list.
Result<InterfaceInfo> lookUpInterface(int index, const std::string& name) {
  Fd fd(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE));
  if (fd.get() < 0) return posixError("netlink socket", errno);

  struct {
    nlmsghdr nh;
    ifinfomsg ifi;
    alignas(NLMSG_ALIGNTO) char attrs[RTA_SPACE(IFNAMSIZ)];
  } link_req{};
  link_req.nh.nlmsg_len = NLMSG_LENGTH(sizeof(ifinfomsg));
  link_req.nh.nlmsg_type = RTM_GETLINK;
  link_req.nh.nlmsg_flags = NLM_F_REQUEST;
  link_req.nh.nlmsg_seq = 1;
  link_req.ifi.ifi_family = AF_UNSPEC;
  link_req.ifi.ifi_index = index;
  if (index == 0) {
    auto* a = reinterpret_cast<rtattr*>(reinterpret_cast<char*>(&link_req) +
                                        NLMSG_ALIGN(link_req.nh.nlmsg_len));
    a->rta_type = IFLA_IFNAME;
    a->rta_len = static_cast<unsigned short>(RTA_LENGTH(name.size() + 1));
    std::memcpy(RTA_DATA(a), name.c_str(), name.size() + 1);
    link_req.nh.nlmsg_len = NLMSG_ALIGN(link_req.nh.nlmsg_len) + RTA_ALIGN(a->rta_len);
  }
  std::optional<InterfaceInfo> info;
  int kernel_errno = 0;
  auto link = netlinkRequest(
      fd.get(), &link_req.nh, false, [&](nlmsghdr* nh) { info = linkOf(nh); }, &kernel_errno);
  if (!link) {
    if (kernel_errno != 0) return Error{kNoSuchInterface};
    return link.error();
  }
  // The kernel's answer is the one link asked for; checked all the same.
  if (!info || (index != 0 ? info->index != index : info->name != name))
    return Error{kNoSuchInterface};

  // The address dump is the same as for the whole list, kept to this link.
  auto addrs = netlinkDump(fd.get(), RTM_GETADDR, 2, [&](nlmsghdr* nh) {
    auto addr = addressOf(nh);
    if (addr && addr->first == info->index) info->addrs.push_back(addr->second);
  });
  if (!addrs) return addrs.error();
  return std::move(*info);
}

// The scope id of a zone: the index of the interface of that name; no zone
// is scope 0.
Result<uint32_t> zoneIndex(const std::string& zone) {
  if (zone.empty()) return uint32_t{0};
  unsigned idx = ::if_nametoindex(zone.c_str());
  if (idx == 0) return Error{"no such network interface: " + zone};
  return uint32_t{idx};
}

std::string endpointText(const UdpEndpoint& e) {
  char text[INET6_ADDRSTRLEN] = "";
  auto a = utils::To16(e.ip);
  ::inet_ntop(AF_INET6, a.data(), text, sizeof text);
  std::string s = "[";
  s += text;
  if (!e.zone.empty()) s += "%" + e.zone;
  s += "]:" + std::to_string(e.port);
  return s;
}

sockaddr_in6 sockAddrIn(const UdpEndpoint& e, uint32_t scope) {
  sockaddr_in6 sa{};
  sa.sin6_family = AF_INET6;
  sa.sin6_port = htons(e.port);
  auto a = utils::To16(e.ip);
  std::memcpy(&sa.sin6_addr, a.data(), 16);
  sa.sin6_scope_id = scope;
  return sa;
}

Result<sockaddr_in6> sockAddr(const UdpEndpoint& e) {
  auto scope = zoneIndex(e.zone);
  if (!scope) return scope.error();
  return sockAddrIn(e, *scope);
}

class LinuxUdpSocket final : public UdpSocket {
 public:
  // `local` is the endpoint the socket was bound to, `scope` its zone's
  // index.
  LinuxUdpSocket(int fd, UdpEndpoint local, uint32_t scope)
      : fd_(fd), local_(std::move(local)), scope_(scope) {}
  ~LinuxUdpSocket() override { ::close(fd_); }

  Result<void> SendTo(base::ByteView datagram, const UdpEndpoint& to) override {
    // The error context is put together only when there is an error.
    auto context = [&] { return "write udp6 " + endpointText(local_) + "->" + endpointText(to); };
    // The bound zone's index was taken when binding; a socket bound in a
    // zone cannot outlive that interface's index anyway.
    Result<sockaddr_in6> sa = to.zone == local_.zone ? sockAddrIn(to, scope_) : sockAddr(to);
    if (!sa) return Error{context() + ": " + sa.error().message};
    // Multicast leaves through the zone's interface, not the routing
    // table's choice. For an interface-local or link-local group (scope 1
    // or 2, such as ff02::1:2) the kernel takes the destination's scope id
    // as the outgoing interface, and a socket bound to a link-local address
    // is tied to its interface anyway: only wider scopes need the socket
    // option. Leaving it out keeps the send to one system call, and lets the
    // program run under emulators that do not know the option (qemu-user).
    const bool multicast = to.ip.size == 16 && to.ip.bytes[0] == 0xff;
    const int group_scope = multicast ? to.ip.bytes[1] & 0x0f : 0;
    const bool zoned_group = (group_scope == 1 || group_scope == 2) && sa->sin6_scope_id != 0;
    if (multicast && !zoned_group) {
      int ifindex = static_cast<int>(sa->sin6_scope_id);
      if (::setsockopt(fd_, IPPROTO_IPV6, IPV6_MULTICAST_IF, &ifindex, sizeof ifindex) < 0)
        return posixError(context() + ": setsockopt IPV6_MULTICAST_IF", errno);
    }
    ssize_t n;
    do {
      n = ::sendto(fd_, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&*sa),
                   sizeof *sa);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return posixError(context(), errno);
    return {};
  }

  Result<base::Bytes> Receive() override {
    for (;;) {
      base::Bytes buf(kMaxDatagram);
      iovec iov{buf.data(), buf.size()};
      msghdr msg{};
      msg.msg_iov = &iov;
      msg.msg_iovlen = 1;
      ssize_t n;
      do {
        n = ::recvmsg(fd_, &msg, 0);
      } while (n < 0 && errno == EINTR);
      if (n < 0) return posixError("read udp6 " + endpointText(local_), errno);
      // The kernel sets MSG_TRUNC when the datagram did not fit: dropped.
      if ((msg.msg_flags & MSG_TRUNC) != 0) continue;
      buf.resize(static_cast<size_t>(n));
      return buf;
    }
  }

 private:
  const int fd_;
  const UdpEndpoint local_;  // its text is put together only for an error
  const uint32_t scope_;
};

}  // namespace

Result<std::vector<InterfaceInfo>> Interfaces() { return dumpInterfaces(); }

Result<InterfaceInfo> InterfaceByName(const std::string& name) {
  // A name the kernel cannot hold (empty, too long, or with a NUL byte that
  // would end it early) matches no interface.
  if (name.empty() || name.size() >= IFNAMSIZ || name.find('\0') != std::string::npos)
    return Error{kNoSuchInterface};
  return lookUpInterface(0, name);
}

Result<InterfaceInfo> InterfaceByIndex(int index) {
  if (index <= 0) return Error{kNoSuchInterface};
  return lookUpInterface(index, "");
}

Result<std::unique_ptr<UdpSocket>> ListenUdp(const UdpEndpoint& local) {
  // The endpoint's text is put together only when there is an error.
  auto context = [&] { return "listen udp6 " + endpointText(local); };
  auto sa = sockAddr(local);
  if (!sa) return Error{context() + ": " + sa.error().message};
  Fd fd(::socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP));
  if (fd.get() < 0) return posixError(context() + ": socket", errno);
  // Room for a burst: anyone on the link can send a flood of datagrams just
  // before the answer, and whatever the socket cannot queue while the
  // receive thread works through them is dropped by the kernel, the answer
  // with it. The kernel charges each queued datagram its buffer's true size
  // (about 0.8 KiB for a small one, 2.3 KiB for one that fills the link's
  // 1500 bytes) against twice the size asked for here, so 2 MiB holds some
  // 1,800 full-size or 5,000 small datagrams, where the usual default
  // (208 KiB) holds a few hundred. SO_RCVBUFFORCE passes the system's
  // ceiling (net.core.rmem_max) and needs CAP_NET_ADMIN, which a run as root
  // has; otherwise SO_RCVBUF gets what the ceiling allows. Neither is an
  // error: the socket works with the default too. The memory is the
  // kernel's, and taken only while datagrams wait.
  constexpr int kReceiveBuffer = 2 << 20;
  if (::setsockopt(fd.get(), SOL_SOCKET, SO_RCVBUFFORCE, &kReceiveBuffer, sizeof kReceiveBuffer) != 0)
    (void)::setsockopt(fd.get(), SOL_SOCKET, SO_RCVBUF, &kReceiveBuffer, sizeof kReceiveBuffer);
  if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&*sa), sizeof *sa) < 0)
    return posixError(context() + ": bind", errno);
  return std::unique_ptr<UdpSocket>(
      std::make_unique<LinuxUdpSocket>(fd.release(), local, sa->sin6_scope_id));
}

}  // namespace platform
