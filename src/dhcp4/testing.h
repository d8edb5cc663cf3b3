// Test helper: a DHCPv4 message in wire form.
#pragma once

#include <string_view>

#include "base/bytes.h"
#include "base/testing.h"

namespace dhcp4 {

// The fixed part of an ACK (BootReply, Ethernet, hardware address
// 00:11:22:33:44:55, transaction ID 01 02 03 04, your IP 192.0.2.10, server
// IP 192.0.2.1, everything else zero) and the magic cookie, followed by
// `options` (hex) as the options area.
inline base::Bytes AckBytes(std::string_view options) {
  base::Bytes b = base::Hex(
      "02 01 06 00  01 02 03 04  00 00 00 00"
      "00 00 00 00  c0 00 02 0a  c0 00 02 01  00 00 00 00"
      "00 11 22 33 44 55 00 00 00 00 00 00 00 00 00 00");
  b.resize(236);  // server host name and boot file name, all zero
  base::Bytes tail = base::Hex("63 82 53 63");
  base::Bytes opts = base::Hex(options);
  b.insert(b.end(), tail.begin(), tail.end());
  b.insert(b.end(), opts.begin(), opts.end());
  return b;
}

}  // namespace dhcp4
