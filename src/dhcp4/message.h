// The DHCPv4 message (RFC 2131) that an Encapsulated DHCPv4 Message option
// carries. It is decoded only to be printed.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "base/bytes.h"
#include "base/result.h"
#include "utils/ip.h"

namespace dhcp4 {

struct Message {
  uint8_t opcode = 0;
  uint8_t hw_type = 0;
  uint8_t hop_count = 0;
  std::array<uint8_t, 4> xid{};
  uint16_t seconds = 0;
  uint16_t flags = 0;  // the broadcast flag is the most significant bit
  utils::IP client_ip, your_ip, server_ip, gateway_ip;  // 4 bytes each
  base::Bytes client_hw_addr;  // the first hlen bytes of the 16-byte field, at most 16
  std::string server_name;     // bytes before the first NUL of the 64-byte field
  std::string boot_file;       // bytes before the first NUL of the 128-byte field
  // Options by code; repeated codes are concatenated in wire order (RFC 3396).
  std::map<uint8_t, base::Bytes> options;

  bool operator==(const Message&) const = default;
};

// Fixed fields, the magic cookie 99.130.83.99, and an options area that must
// hold an End option (unless empty) followed only by Pad or End bytes.
base::Result<Message> Decode(base::ByteView data);
// An RFC 2131 layout that Decode reads back to an equal message.
base::Bytes Encode(const Message& m);

// "DHCPv4(xid=%s hwaddr=%s msg_type=%s, your_ip=%s, server_ip=%s)"
std::string ShortText(const Message& m);
// The multi-line summary, ending in a newline.
std::string Summary(const Message& m);

}  // namespace dhcp4
