// The DHCPv4 message (RFC 2131) that an Encapsulated DHCPv4 Message option
// carries. It is decoded only to be printed.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/bytes.h"
#include "base/result.h"
#include "utils/ip.h"

namespace dhcp4 {

// Option data by code, in ascending order of code, with the interface of a
// std::map that the message needs. Kept as one sorted table: a message has
// a handful of options, and a tree would allocate a node for each.
class OptionMap {
 public:
  using value_type = std::pair<uint8_t, base::Bytes>;
  using iterator = std::vector<value_type>::iterator;
  using const_iterator = std::vector<value_type>::const_iterator;

  iterator begin() { return entries_.begin(); }
  iterator end() { return entries_.end(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  void reserve(size_t n) { entries_.reserve(n); }

  iterator find(uint8_t code) {
    auto it = lowerBound(code);
    return it != entries_.end() && it->first == code ? it : entries_.end();
  }
  const_iterator find(uint8_t code) const {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), code, keyLess);
    return it != entries_.end() && it->first == code ? it : entries_.end();
  }
  bool contains(uint8_t code) const { return find(code) != end(); }
  base::Bytes& at(uint8_t code) {
    auto it = find(code);
    if (it == end()) throw std::out_of_range("dhcp4::OptionMap::at");
    return it->second;
  }
  const base::Bytes& at(uint8_t code) const {
    auto it = find(code);
    if (it == end()) throw std::out_of_range("dhcp4::OptionMap::at");
    return it->second;
  }
  // The entry for `code`, added empty in its place when missing.
  base::Bytes& operator[](uint8_t code) {
    auto it = lowerBound(code);
    if (it == entries_.end() || it->first != code) it = entries_.emplace(it, code, base::Bytes());
    return it->second;
  }

  bool operator==(const OptionMap&) const = default;

 private:
  static bool keyLess(const value_type& e, uint8_t code) { return e.first < code; }
  iterator lowerBound(uint8_t code) {
    // Options mostly come in ascending order: the end is tried first.
    if (entries_.empty() || entries_.back().first < code) return entries_.end();
    return std::lower_bound(entries_.begin(), entries_.end(), code, keyLess);
  }

  std::vector<value_type> entries_;
};

struct Message {
  uint8_t opcode = 0;
  uint8_t hw_type = 0;  // an ARP hardware type
  uint8_t hop_count = 0;
  std::array<uint8_t, 4> xid{};
  uint16_t seconds = 0;
  uint16_t flags = 0;  // the broadcast flag is the most significant bit
  // 4 bytes each.
  utils::IP client_ip = utils::V4(0, 0, 0, 0);
  utils::IP your_ip = utils::V4(0, 0, 0, 0);
  utils::IP server_ip = utils::V4(0, 0, 0, 0);
  utils::IP gateway_ip = utils::V4(0, 0, 0, 0);
  base::Bytes client_hw_addr;  // the first hlen bytes of the 16-byte field, at most 16
  std::string server_name;     // bytes before the first NUL of the 64-byte field
  std::string boot_file;       // bytes before the first NUL of the 128-byte field
  // Options by code (1-254), each with its raw data. A code that occurs
  // several times is one entry of the occurrences' data in wire order
  // (RFC 3396). Option Overload (52) is kept as data: the server name and
  // boot file fields are always texts.
  OptionMap options;

  bool operator==(const Message&) const = default;
};

// At least 240 bytes: the fixed fields and the magic cookie 99.130.83.99.
// Then the options area: empty, or options up to an End option (Pad skipped)
// after which only Pad or End bytes may stand.
base::Result<Message> Decode(base::ByteView data);

// The RFC 2131 layout that Decode reads back to an equal message: options in
// ascending code order, data longer than 255 bytes split into consecutive
// occurrences of the same code (RFC 3396), then an End option. Values the
// fixed fields cannot hold (which Decode never produces) are cut to fit: a
// hardware address to 16 bytes, the server name to 64 and the boot file name
// to 128 bytes (a NUL inside either ends it on decoding); an address that is
// not 4 bytes is written as 0.0.0.0; entries for codes 0 and 255, which
// carry no data on the wire, are left out.
base::Bytes Encode(const Message& m);

// The value of option 53 when it holds exactly one byte, else 0.
uint8_t MessageType(const Message& m);

// "DHCPv4(xid=%s hwaddr=%s msg_type=%s, your_ip=%s, server_ip=%s)"
std::string ShortText(const Message& m);
// The multi-line summary: a title line, field lines at two spaces, one line
// per option at four spaces; it ends in a newline.
std::string Summary(const Message& m);
void AppendSummary(std::string& out, const Message& m);
// Every newline followed by two spaces becomes a newline followed by
// `spaces` spaces, left to right: how the summary's indented lines move
// under an enclosing line.
std::string Reindent(std::string text, int spaces);
// Reindent done in place on the part of `text` from `from` on.
void ReindentTail(std::string& text, size_t from, int spaces);
// The text of one option's data as its code's value kind; data that do not
// suit the kind, and codes without a kind, print as the byte list.
std::string OptionValueText(uint8_t code, base::ByteView data);
void AppendOptionValueText(std::string& out, uint8_t code, base::ByteView data);

}  // namespace dhcp4
