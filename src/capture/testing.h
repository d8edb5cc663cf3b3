// Frames built byte by byte for the walker's and the reassembly's tests.
#pragma once

#include <cstdint>
#include <vector>

#include "capture/frame.h"

namespace capture::testing {

using Bytes = std::vector<uint8_t>;

inline void put16(Bytes& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v >> 8));
  b.push_back(static_cast<uint8_t>(v));
}

inline Address addr(uint8_t last) {
  Address a{0xfe, 0x80};
  a[15] = last;
  return a;
}

// UDP header and payload.
inline Bytes udp(uint16_t sport, uint16_t dport, const Bytes& payload) {
  Bytes b;
  put16(b, sport);
  put16(b, dport);
  put16(b, static_cast<uint16_t>(payload.size() + 8));
  put16(b, 0);
  b.insert(b.end(), payload.begin(), payload.end());
  return b;
}

// IPv6 fixed header from fe80::<src> to fe80::<dst> with `next` and the
// payload (its length is the payload's unless given).
inline Bytes ipv6(uint8_t next, const Bytes& payload, uint8_t src = 1, uint8_t dst = 2,
                  int payload_length = -1) {
  Bytes b = {0x60, 0, 0, 0};
  put16(b, static_cast<uint16_t>(payload_length < 0 ? payload.size() : payload_length));
  b.push_back(next);
  b.push_back(64);
  Address s = addr(src), d = addr(dst);
  b.insert(b.end(), s.begin(), s.end());
  b.insert(b.end(), d.begin(), d.end());
  b.insert(b.end(), payload.begin(), payload.end());
  return b;
}

// A fragment header and the fragment's data.
inline Bytes fragment(uint8_t next, uint16_t offset, bool more, uint32_t id, const Bytes& data) {
  Bytes b = {next, 0};
  put16(b, static_cast<uint16_t>(offset | (more ? 1 : 0)));
  put16(b, static_cast<uint16_t>(id >> 16));
  put16(b, static_cast<uint16_t>(id));
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

// Ethernet II with the given EtherTypes: VLAN tags first (each with tag
// control 0x0064), the last one the payload's.
inline Bytes ethernet(const std::vector<uint16_t>& types, const Bytes& payload) {
  Bytes b(12, 0x02);
  for (size_t i = 0; i < types.size(); ++i) {
    put16(b, types[i]);
    if (i + 1 < types.size()) put16(b, 0x0064);
  }
  b.insert(b.end(), payload.begin(), payload.end());
  return b;
}

}  // namespace capture::testing
