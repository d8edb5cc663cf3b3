// Address and network texts in which chosen parts are hidden, and with every
// part shown the plain address text that every text form uses.
//
// A show-list selects part k (IPv4 octet 1-4, IPv6 group 1-8, counted from
// the left) exactly when the digit k occurs in it; other characters are
// ignored. Hidden octets print "xxx", hidden groups "xxxx". The IPv4 list
// governs IPv4 and IPv4-mapped addresses, the IPv6 list all other 16-byte
// addresses.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/bytes.h"
#include "utils/ip.h"

namespace utils {

// "<nil>" for no bytes; dotted for 4 bytes and IPv4-mapped ones; RFC 5952
// groups with "::" for the leftmost longest run of two or more zero groups
// (chosen before hiding); "?" and hex for any other length.
std::string AnonymizeIP(base::ByteView addr, std::string_view show4, std::string_view show6);

// Address text, "/", and the prefix length, or the mask in hex when it is not
// a run of ones. Host bits are kept. Absent or unprintable networks (address
// not 4 or 16 bytes, mask not 4 or 16 bytes or a 4-byte mask on an IPv6
// address) give "<nil>".
std::string AnonymizeIPNet(const std::optional<IPNet>& net, std::string_view show4,
                           std::string_view show6);

struct NetworkNumberAndMask {
  IP ip;
  IP mask;
};
// The network reduced to the form AnonymizeIPNet prints: IPv4-mapped
// addresses to 4 bytes with the last four mask bytes; nullopt when it cannot
// be printed.
std::optional<NetworkNumberAndMask> networkNumberAndMask(const IPNet& net);

// The plain texts: everything shown.
std::string IPText(base::ByteView addr);
inline std::string IPText(const IP& ip) { return IPText(ip.View()); }
std::string IPNetText(const std::optional<IPNet>& net);
// The same texts appended to `out`.
void AppendIPText(std::string& out, base::ByteView addr);
void AppendIPNetText(std::string& out, const std::optional<IPNet>& net);

}  // namespace utils
