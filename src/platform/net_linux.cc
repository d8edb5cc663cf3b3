// Linux: interfaces from an rtnetlink dump, UDP over IPv6 on a BSD socket,
// getrandom(2) and localtime_r(3).
#include <arpa/inet.h>
#include <errno.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <map>

#include "base/text.h"
#include "platform/net.h"

namespace platform {

using base::Error;
using base::Result;

namespace {

// The one place where an errno becomes an error text: "context: reason".
Error posixError(const std::string& context, int err) {
  return Error{context + ": " + std::strerror(err)};
}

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

// ---- Interfaces: one RTM_GETLINK and one RTM_GETADDR dump ---------------

// Sends a dump request for `type` and hands every reply message to `each`
// until NLMSG_DONE. The kernel answers dumps in its own order: links by
// index, addresses IPv4 first, then IPv6, each family in the order the
// addresses were added.
template <class F>
Result<void> netlinkDump(int fd, uint16_t type, uint32_t seq, F&& each) {
  struct {
    nlmsghdr nh;
    rtgenmsg g;
  } req{};
  req.nh.nlmsg_len = NLMSG_LENGTH(sizeof(rtgenmsg));
  req.nh.nlmsg_type = type;
  req.nh.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
  req.nh.nlmsg_seq = seq;
  req.g.rtgen_family = AF_UNSPEC;
  sockaddr_nl kernel{};
  kernel.nl_family = AF_NETLINK;
  ssize_t sent;
  do {
    sent = ::sendto(fd, &req, req.nh.nlmsg_len, 0, reinterpret_cast<sockaddr*>(&kernel),
                    sizeof kernel);
  } while (sent < 0 && errno == EINTR);
  if (sent < 0) return posixError("netlink send", errno);

  // Dump replies come in datagrams of up to a page or so each; 32 KiB holds
  // any of them. On the stack and left uninitialised: the kernel writes
  // only what it sends, and a run takes several dumps before its SOLICIT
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
          return Error{"netlink dump failed"};
        return posixError("netlink dump", -e->error);
      }
      each(nh);
    }
  }
}

Result<std::vector<InterfaceInfo>> dumpInterfaces() {
  Fd fd(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE));
  if (fd.get() < 0) return posixError("netlink socket", errno);

  std::vector<InterfaceInfo> out;
  std::map<int, size_t> by_index;
  auto links = netlinkDump(fd.get(), RTM_GETLINK, 1, [&](nlmsghdr* nh) {
    if (nh->nlmsg_type != RTM_NEWLINK || nh->nlmsg_len < NLMSG_LENGTH(sizeof(ifinfomsg))) return;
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
    if (info.index <= 0 || by_index.contains(info.index)) return;
    by_index[info.index] = out.size();
    out.push_back(std::move(info));
  });
  if (!links) return links.error();

  auto addrs = netlinkDump(fd.get(), RTM_GETADDR, 2, [&](nlmsghdr* nh) {
    if (nh->nlmsg_type != RTM_NEWADDR || nh->nlmsg_len < NLMSG_LENGTH(sizeof(ifaddrmsg))) return;
    auto* ifa = static_cast<ifaddrmsg*>(NLMSG_DATA(nh));
    if (ifa->ifa_family != AF_INET && ifa->ifa_family != AF_INET6) return;
    auto it = by_index.find(static_cast<int>(ifa->ifa_index));
    if (it == by_index.end()) return;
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
    if (!ip) return;
    out[it->second].addrs.push_back(InterfaceAddr{*ip, ifa->ifa_prefixlen});
  });
  if (!addrs) return addrs.error();
  return out;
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
  // `zone` and `scope` are those the socket was bound with.
  LinuxUdpSocket(int fd, std::string local, std::string zone, uint32_t scope)
      : fd_(fd), local_(std::move(local)), zone_(std::move(zone)), scope_(scope) {}
  ~LinuxUdpSocket() override { ::close(fd_); }

  Result<void> SendTo(base::ByteView datagram, const UdpEndpoint& to) override {
    // The error context is put together only when there is an error.
    auto context = [&] { return "write udp6 " + local_ + "->" + endpointText(to); };
    // The bound zone's index was taken when binding; a socket bound in a
    // zone cannot outlive that interface's index anyway.
    Result<sockaddr_in6> sa = to.zone == zone_ ? sockAddrIn(to, scope_) : sockAddr(to);
    if (!sa) return Error{context() + ": " + sa.error().message};
    if (to.ip.size == 16 && to.ip.bytes[0] == 0xff) {
      // Multicast leaves through the zone's interface, not the routing
      // table's choice.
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
    base::Bytes buf(1500);
    ssize_t n;
    do {
      n = ::recv(fd_, buf.data(), buf.size(), 0);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return posixError("read udp6 " + local_, errno);
    buf.resize(static_cast<size_t>(n));
    return buf;
  }

 private:
  const int fd_;
  const std::string local_;
  const std::string zone_;
  const uint32_t scope_;
};

}  // namespace

Result<std::vector<InterfaceInfo>> Interfaces() { return dumpInterfaces(); }

Result<InterfaceInfo> InterfaceByName(const std::string& name) {
  auto all = dumpInterfaces();
  if (!all) return all.error();
  for (InterfaceInfo& i : *all)
    if (i.name == name) return std::move(i);
  return Error{"no such network interface"};
}

Result<InterfaceInfo> InterfaceByIndex(int index) {
  auto all = dumpInterfaces();
  if (!all) return all.error();
  for (InterfaceInfo& i : *all)
    if (i.index == index) return std::move(i);
  return Error{"no such network interface"};
}

Result<std::unique_ptr<UdpSocket>> ListenUdp(const UdpEndpoint& local) {
  std::string context = "listen udp6 " + endpointText(local);
  auto sa = sockAddr(local);
  if (!sa) return Error{context + ": " + sa.error().message};
  Fd fd(::socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP));
  if (fd.get() < 0) return posixError(context + ": socket", errno);
  if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&*sa), sizeof *sa) < 0)
    return posixError(context + ": bind", errno);
  return std::unique_ptr<UdpSocket>(std::make_unique<LinuxUdpSocket>(
      fd.release(), endpointText(local), local.zone, sa->sin6_scope_id));
}

Result<size_t> RandomBytes(std::span<uint8_t> out) {
  size_t done = 0;
  while (done < out.size()) {
    ssize_t n = ::getrandom(out.data() + done, out.size() - done, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return posixError("getrandom", errno);
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

base::LocalTime LocalNow() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  ::localtime_r(&now, &tm);
  return base::LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                         tm.tm_hour,        tm.tm_min,     tm.tm_sec};
}

}  // namespace platform
