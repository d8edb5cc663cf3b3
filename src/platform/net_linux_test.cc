// The Linux platform layer against the real kernel: loopback only.
#if defined(__linux__)

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <set>

#include "platform/clock.h"
#include "platform/net.h"
#include "platform/random.h"

namespace platform {
namespace {

utils::IP loopback6() {
  std::array<uint8_t, 16> a{};
  a[15] = 1;
  return utils::IP(a);
}

// A UDP port on ::1 that was free a moment ago.
uint16_t freePort() {
  int fd = ::socket(AF_INET6, SOCK_DGRAM, 0);
  sockaddr_in6 sa{};
  sa.sin6_family = AF_INET6;
  sa.sin6_addr = in6addr_loopback;
  socklen_t len = sizeof sa;
  EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
  EXPECT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len), 0);
  ::close(fd);
  return ntohs(sa.sin6_port);
}

// Addresses come from the kernel with their prefix lengths; IPv4 ones too.
TEST(LinuxInterfaces, LoopbackAddressesWithPrefixLengths) {
  auto lo = InterfaceByName("lo");
  ASSERT_TRUE(lo.has_value()) << lo.error().message;
  EXPECT_EQ(lo->index, 1);
  EXPECT_EQ(lo->hardware_addr, base::Bytes(6, 0));
  if (lo->addrs.empty()) GTEST_SKIP() << "lo is down here";
  EXPECT_TRUE(std::any_of(lo->addrs.begin(), lo->addrs.end(), [](const InterfaceAddr& a) {
    return a == InterfaceAddr{utils::V4(127, 0, 0, 1), 8} || a == InterfaceAddr{loopback6(), 128};
  }));
  EXPECT_EQ(LinkLocalAddress(*lo), std::nullopt);
}

TEST(LinuxInterfaces, UnknownNameAndIndexFail) {
  // Besides a name nobody has: names no interface can have, among them one
  // that is "lo" up to a NUL byte and one a byte too long for the kernel.
  const std::string names[] = {"pdscout-none0", "", std::string("lo\0x", 4), "pdscout-none0123",
                               std::string(300, 'l')};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    auto n = InterfaceByName(name);
    ASSERT_FALSE(n.has_value());
    EXPECT_EQ(n.error().message, "no such network interface");
  }
  for (int index : {0, -1, 1 << 30}) {
    auto i = InterfaceByIndex(index);
    ASSERT_FALSE(i.has_value());
    EXPECT_EQ(i.error().message, "no such network interface");
  }
}

TEST(LinuxUdp, BindErrorsNameTheEndpoint) {
  uint16_t port = freePort();
  auto first = ListenUdp({loopback6(), port, ""});
  ASSERT_TRUE(first.has_value());
  auto again = ListenUdp({loopback6(), port, ""});
  ASSERT_FALSE(again.has_value());
  EXPECT_EQ(again.error().message,
            "listen udp6 [::1]:" + std::to_string(port) + ": bind: Address already in use");

  auto zone = ListenUdp({loopback6(), port, "pdscout-none0"});
  ASSERT_FALSE(zone.has_value());
  EXPECT_EQ(zone.error().message, "listen udp6 [::1%pdscout-none0]:" + std::to_string(port) +
                                      ": no such network interface: pdscout-none0");
}

TEST(LinuxInterfaces, EnumerationAndLookupsAgree) {
  auto all = Interfaces();
  ASSERT_TRUE(all.has_value()) << all.error().message;
  ASSERT_FALSE(all->empty());
  std::set<int> indexes;
  for (const InterfaceInfo& i : *all) {
    SCOPED_TRACE(i.name);
    EXPECT_GT(i.index, 0);
    EXPECT_FALSE(i.name.empty());
    EXPECT_TRUE(indexes.insert(i.index).second) << "duplicate index";
    // A lookup asks for the one link; it must give the same record as the
    // whole list: name, index, hardware address and addresses in order.
    auto by_name = InterfaceByName(i.name);
    ASSERT_TRUE(by_name.has_value()) << by_name.error().message;
    EXPECT_EQ(*by_name, i);
    auto by_index = InterfaceByIndex(i.index);
    ASSERT_TRUE(by_index.has_value()) << by_index.error().message;
    EXPECT_EQ(*by_index, i);
    for (const InterfaceAddr& a : i.addrs) {
      EXPECT_TRUE(a.ip.size == 4 || a.ip.size == 16);
      EXPECT_LE(a.prefix_len, a.ip.size * 8);
    }
  }
  auto lo = std::find_if(all->begin(), all->end(), [](auto& i) { return i.name == "lo"; });
  if (lo != all->end() && !lo->addrs.empty()) {
    // The loopback carries 127.0.0.1/8 (and ::1/128 when IPv6 is on).
    EXPECT_TRUE(std::any_of(lo->addrs.begin(), lo->addrs.end(), [](const InterfaceAddr& a) {
      return a == InterfaceAddr{utils::V4(127, 0, 0, 1), 8} || a == InterfaceAddr{loopback6(), 128};
    }));
  }
}

// Datagrams come in order on the loopback; one longer than 1500 bytes is
// dropped whole (not cut), and the next read gets the datagram after it.
TEST(LinuxUdp, SendsAndReceivesOnLoopbackDroppingLongDatagrams) {
  uint16_t port_a = freePort(), port_b = freePort();
  auto a = ListenUdp({loopback6(), port_a, ""});
  ASSERT_TRUE(a.has_value()) << a.error().message;
  auto b = ListenUdp({loopback6(), port_b, ""});
  ASSERT_TRUE(b.has_value()) << b.error().message;

  const size_t sizes[] = {3, 0, 1501, 1500, 2000, 65000, 7};
  for (size_t size : sizes) {
    base::Bytes d(size);
    for (size_t i = 0; i < size; ++i) d[i] = static_cast<uint8_t>(i * 7 + size);
    ASSERT_TRUE((*a)->SendTo(d, {loopback6(), port_b, ""}).has_value());
  }
  for (size_t size : sizes) {
    if (size > kMaxDatagram) continue;
    SCOPED_TRACE(size);
    auto got = (*b)->Receive();
    ASSERT_TRUE(got.has_value()) << got.error().message;
    base::Bytes want(size);
    for (size_t i = 0; i < size; ++i) want[i] = static_cast<uint8_t>(i * 7 + size);
    EXPECT_EQ(*got, want);
  }
}

TEST(LinuxRandom, FillsTheWholeBuffer) {
  std::array<uint8_t, 600> buf{};
  auto n = RandomBytes(buf);
  ASSERT_TRUE(n.has_value());
  EXPECT_EQ(*n, buf.size());
  // 600 zero bytes from a working source are not a real possibility.
  EXPECT_TRUE(std::any_of(buf.begin(), buf.end(), [](uint8_t b) { return b != 0; }));
}

}  // namespace
}  // namespace platform

#endif  // __linux__
