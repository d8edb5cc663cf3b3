// The floor for a probe run: the least a program can do to put the probe's
// SOLICIT on the wire and see one answer. It looks the interface up once
// (getifaddrs: link-local address and hardware address), builds the same
// 81-byte SOLICIT as the probe (DUID-LLT Client Identifier, Option Request
// 23 and 24, Elapsed Time 0, IA_PD with IAID 01000000 and an IA Prefix ::/64
// with lifetimes 0), sends it from [link-local]:546 to [ff02::1:2]:547 in the
// interface's zone, and waits up to two seconds for one datagram with the
// same transaction ID. No trace, no decoding, no report, no thread.
//
//   floor_client IFNAME      exit status 0 on an answer, 1 otherwise
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

int fail(const char* what) {
  std::perror(what);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s IFNAME\n", argv[0]);
    return 2;
  }
  const char* ifname = argv[1];

  sockaddr_in6 local{};
  bool have_local = false;
  uint8_t mac[6] = {};
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return fail("getifaddrs");
  for (ifaddrs* a = list; a != nullptr; a = a->ifa_next) {
    if (a->ifa_addr == nullptr || std::strcmp(a->ifa_name, ifname) != 0) continue;
    if (a->ifa_addr->sa_family == AF_INET6) {
      const auto* sa = reinterpret_cast<const sockaddr_in6*>(a->ifa_addr);
      if (!have_local && IN6_IS_ADDR_LINKLOCAL(&sa->sin6_addr)) {
        local = *sa;
        have_local = true;
      }
    } else if (a->ifa_addr->sa_family == AF_PACKET) {
      const auto* ll = reinterpret_cast<const sockaddr_ll*>(a->ifa_addr);
      if (ll->sll_halen >= 6) std::memcpy(mac, ll->sll_addr, 6);
    }
  }
  freeifaddrs(list);
  if (!have_local) {
    std::fprintf(stderr, "no link-local address on %s\n", ifname);
    return 1;
  }
  const unsigned ifindex = if_nametoindex(ifname);

  uint8_t xid[3];
  if (getrandom(xid, sizeof xid, 0) != sizeof xid) return fail("getrandom");
  const uint32_t duid_time = static_cast<uint32_t>(time(nullptr) - 946684800);
  uint8_t msg[81] = {
      1, xid[0], xid[1], xid[2],                           // SOLICIT, transaction ID
      0, 1, 0, 14, 0, 1, 0, 1,                             // Client ID: DUID-LLT, Ethernet
      uint8_t(duid_time >> 24), uint8_t(duid_time >> 16),  // time
      uint8_t(duid_time >> 8), uint8_t(duid_time),         //
      mac[0], mac[1], mac[2], mac[3], mac[4], mac[5],      // link-layer address
      0, 6, 0, 4, 0, 23, 0, 24,                            // Option Request: 23, 24
      0, 8, 0, 2, 0, 0,                                    // Elapsed Time 0
      0, 25, 0, 41, 1, 0, 0, 0,                            // IA_PD, IAID
      0, 0, 0, 0, 0, 0, 0, 0,                              // T1, T2
      0, 26, 0, 25, 0, 0, 0, 0, 0, 0, 0, 0, 64,            // IA Prefix: lifetimes, /64
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,      // ::
  };

  int fd = socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
  if (fd < 0) return fail("socket");
  local.sin6_port = htons(546);
  local.sin6_scope_id = ifindex;
  if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) return fail("bind");
  int mif = static_cast<int>(ifindex);
  if (setsockopt(fd, IPPROTO_IPV6, IPV6_MULTICAST_IF, &mif, sizeof mif) != 0)
    return fail("IPV6_MULTICAST_IF");

  sockaddr_in6 to{};
  to.sin6_family = AF_INET6;
  to.sin6_port = htons(547);
  to.sin6_scope_id = ifindex;
  inet_pton(AF_INET6, "ff02::1:2", &to.sin6_addr);
  if (sendto(fd, msg, sizeof msg, 0, reinterpret_cast<sockaddr*>(&to), sizeof to) < 0)
    return fail("sendto");

  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    long waited_ms = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
    if (waited_ms >= 2000) break;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(2000 - waited_ms)) <= 0) continue;
    uint8_t buf[1500];
    ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n >= 4 && std::memcmp(buf + 1, xid, 3) == 0) return 0;
  }
  std::fprintf(stderr, "no answer\n");
  return 1;
}
