// The operating-system layer's contract, checked against the real system on
// whichever platform the tests are built for (Linux natively, Windows under
// Wine). Only the loopback address is used.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "platform/net.h"

namespace platform {
namespace {

TEST(NetContract, LookupsAgreeWithEnumeration) {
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

TEST(NetContract, UnknownInterfacesFail) {
  EXPECT_FALSE(InterfaceByName("pdscout-no-such-interface"));
  EXPECT_FALSE(InterfaceByName(""));
  for (int index : {0, -1, 1 << 30}) {
    SCOPED_TRACE(index);
    EXPECT_FALSE(InterfaceByIndex(index));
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

TEST(NetContract, DatagramsKeepTheirBytesUpTo1500) {
  auto [socket, port] = listenLoopback();
  ASSERT_NE(socket, nullptr) << "no free loopback port";

  // Received in order on the loopback; a datagram longer than the 1500-byte
  // buffer keeps its first 1500 bytes, and the socket goes on reading.
  const size_t sizes[] = {0, 4, 1500, 1501, 4000, 7};
  for (size_t size : sizes) {
    base::Bytes d(size);
    for (size_t i = 0; i < size; ++i) d[i] = uint8_t(i * 7 + size);
    ASSERT_TRUE(socket->SendTo(d, loopback(port)));
  }
  for (size_t size : sizes) {
    SCOPED_TRACE(size);
    auto got = socket->Receive();
    ASSERT_TRUE(got) << got.error().message;
    base::Bytes want(std::min<size_t>(size, 1500));
    for (size_t i = 0; i < want.size(); ++i) want[i] = uint8_t(i * 7 + size);
    EXPECT_EQ(*got, want);
  }
}

TEST(NetContract, BindingATakenPortFails) {
  auto [socket, port] = listenLoopback();
  ASSERT_NE(socket, nullptr) << "no free loopback port";
  auto second = ListenUdp(loopback(port));
  ASSERT_FALSE(second);
  EXPECT_FALSE(second.error().message.empty());
}

TEST(NetContract, RandomBytesFillTheWholeBuffer) {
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

TEST(NetContract, LocalTimeIsACalendarTime) {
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
