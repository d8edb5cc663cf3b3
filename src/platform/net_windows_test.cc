// The Windows platform layer against the real system (Wine in CI): loopback
// only.
#if defined(_WIN32)

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "platform/clock.h"
#include "platform/net.h"
#include "platform/random.h"

namespace platform {
namespace {

TEST(WindowsInterfaces, EnumerationAndLookupsAgree) {
  auto all = Interfaces();
  ASSERT_TRUE(all) << all.error().message;
  std::set<int> indexes;
  for (const InterfaceInfo& ifc : *all) {
    SCOPED_TRACE(ifc.name);
    EXPECT_FALSE(ifc.name.empty());
    EXPECT_GT(ifc.index, 0);
    EXPECT_TRUE(indexes.insert(ifc.index).second) << "index " << ifc.index << " listed twice";
    for (const InterfaceAddr& a : ifc.addrs) {
      EXPECT_TRUE(a.ip.size == 4 || a.ip.size == 16);
      EXPECT_GE(a.prefix_len, 0);
      EXPECT_LE(a.prefix_len, a.ip.size * 8);
    }
    auto by_name = InterfaceByName(ifc.name);
    ASSERT_TRUE(by_name) << by_name.error().message;
    EXPECT_EQ(*by_name, ifc);
    auto by_index = InterfaceByIndex(ifc.index);
    ASSERT_TRUE(by_index) << by_index.error().message;
    EXPECT_EQ(*by_index, ifc);
  }
}

TEST(WindowsInterfaces, UnknownNameAndIndexFail) {
  for (const char* name : {"pdscout-none0", ""}) {
    SCOPED_TRACE(name);
    auto n = InterfaceByName(name);
    ASSERT_FALSE(n);
    EXPECT_EQ(n.error().message, "no such network interface");
  }
  for (int index : {0, -1, 1 << 30}) {
    SCOPED_TRACE(index);
    auto i = InterfaceByIndex(index);
    ASSERT_FALSE(i);
    EXPECT_EQ(i.error().message, "no such network interface");
  }
}

UdpEndpoint loopback(uint16_t port) {
  UdpEndpoint e;
  e.ip.size = 16;
  e.ip.bytes[15] = 1;  // ::1
  e.port = port;
  return e;
}

// A socket on [::1] at some free port of a small range.
std::pair<std::unique_ptr<UdpSocket>, uint16_t> listenLoopback() {
  for (uint16_t port = 47546; port < 47646; ++port) {
    auto s = ListenUdp(loopback(port));
    if (s) return {std::move(*s), port};
  }
  return {nullptr, 0};
}

TEST(WindowsUdp, DatagramsLongerThan1500BytesAreDropped) {
  auto [socket, port] = listenLoopback();
  ASSERT_NE(socket, nullptr) << "no free loopback port";

  // Received in order on the loopback; a datagram longer than 1500 bytes is
  // dropped whole (not cut), and the next read gets the datagram after it.
  const size_t sizes[] = {0, 4, 1501, 1500, 4000, 7};
  for (size_t size : sizes) {
    base::Bytes d(size);
    for (size_t i = 0; i < size; ++i) d[i] = uint8_t(i * 7 + size);
    ASSERT_TRUE(socket->SendTo(d, loopback(port)));
  }
  for (size_t size : sizes) {
    if (size > kMaxDatagram) continue;
    SCOPED_TRACE(size);
    auto got = socket->Receive();
    ASSERT_TRUE(got) << got.error().message;
    base::Bytes want(size);
    for (size_t i = 0; i < size; ++i) want[i] = uint8_t(i * 7 + size);
    EXPECT_EQ(*got, want);
  }
}

// The reason is the system's own text (Windows and Wine word it differently),
// after the endpoint and the failing step.
TEST(WindowsUdp, ErrorsNameTheEndpoint) {
  auto [socket, port] = listenLoopback();
  ASSERT_NE(socket, nullptr) << "no free loopback port";
  const std::string endpoint = "[::1]:" + std::to_string(port);

  auto again = ListenUdp(loopback(port));
  ASSERT_FALSE(again);
  EXPECT_TRUE(again.error().message.starts_with("listen udp6 " + endpoint + ": bind: "))
      << again.error().message;
  EXPECT_GT(again.error().message.size(), ("listen udp6 " + endpoint + ": bind: ").size());

  UdpEndpoint zoned = loopback(port);
  zoned.zone = "pdscout-none0";
  auto zone = ListenUdp(zoned);
  ASSERT_FALSE(zone);
  EXPECT_EQ(zone.error().message, "listen udp6 [::1%pdscout-none0]:" + std::to_string(port) +
                                      ": no such network interface: pdscout-none0");
  auto send = socket->SendTo(base::Bytes{1}, zoned);
  ASSERT_FALSE(send);
  EXPECT_EQ(send.error().message, "write udp6 " + endpoint + "->[::1%pdscout-none0]:" +
                                      std::to_string(port) +
                                      ": no such network interface: pdscout-none0");
}

TEST(WindowsRandom, FillsTheWholeBuffer) {
  // 64 zero bytes from a working source are as good as impossible; two draws
  // that agree would mean a fixed or unseeded source.
  std::array<uint8_t, 64> a{}, b{};
  auto na = RandomBytes(a);
  auto nb = RandomBytes(b);
  ASSERT_TRUE(na && nb);
  EXPECT_EQ(*na, a.size());
  EXPECT_EQ(*nb, b.size());
  EXPECT_NE(a, decltype(a){});
  EXPECT_NE(a, b);
  auto none = RandomBytes({});
  ASSERT_TRUE(none);
  EXPECT_EQ(*none, 0u);
}

TEST(WindowsClock, LocalTimeIsACalendarTime) {
  const base::LocalTime t = LocalNow();
  EXPECT_GE(t.year, 2020);
  EXPECT_TRUE(t.month >= 1 && t.month <= 12);
  EXPECT_TRUE(t.day >= 1 && t.day <= 31);
  EXPECT_TRUE(t.hour >= 0 && t.hour <= 23);
  EXPECT_TRUE(t.minute >= 0 && t.minute <= 59);
  EXPECT_TRUE(t.second >= 0 && t.second <= 60);
}

}  // namespace
}  // namespace platform

#endif  // _WIN32
