// Domain name lists in the label encoding of RFC 1035, as DHCPv6 and DHCPv4
// options carry them.
#include "utils/domain_name.h"

#include <string_view>

#include "base/text.h"

namespace utils {

using base::Error;
using base::Result;

namespace {

// Size hints for DecodeDomainNameList, read the way it reads the list, so
// that each name and the list of names are allocated once. Malformed data
// only ends a count early; the decoding loop finds the fault.

// The number of names: each ends at a zero byte, at a pointer (whose target
// ends it) or at the end of the data.
size_t countNames(base::ByteView data) {
  size_t n = 0;
  bool open = false;
  for (size_t pos = 0; pos < data.size();) {
    uint8_t b = data[pos];
    if (b == 0 || b >= 0xc0) {
      ++n;
      open = false;
      pos += b == 0 ? 1 : 2;
    } else {
      open = true;
      pos += 1 + size_t{b};
    }
  }
  return n + (open ? 1 : 0);
}

// The length of the name whose first label is at `pos`, dots included.
size_t nameLength(base::ByteView data, size_t pos) {
  size_t len = 0;
  bool following = false;
  while (pos < data.size()) {
    uint8_t b = data[pos];
    if (b == 0) break;
    if (b >= 0xc0) {
      if (following || data.size() - pos < 2) break;
      pos = size_t{b & 0x3fu} << 8 | data[pos + 1];
      following = true;
      continue;
    }
    len += (len ? 1 : 0) + b;
    pos += 1 + size_t{b};
  }
  return len;
}

}  // namespace

Result<DomainNameList> DecodeDomainNameList(base::ByteView data) {
  DomainNameList out;
  out.source = base::ToBytes(data);
  out.names.reserve(countNames(data));
  std::string* name = nullptr;  // the name being read, if one has begun
  size_t pos = 0;
  size_t resume = 0;
  bool following = false;
  // Outside a pointer the position only moves forward, and a pointer's
  // target is read only up to its first zero byte, end or next pointer (which
  // fails), so the loop always ends.
  while (pos < data.size()) {
    uint8_t b = data[pos];
    if (b == 0) {
      if (name == nullptr) out.names.emplace_back();
      name = nullptr;
      pos = following ? resume : pos + 1;
      following = false;
    } else if (b >= 0xc0) {
      if (following) return Error{"domain name list: pointer to a pointer"};
      if (data.size() - pos < 2) return Error{"domain name list: pointer without its second byte"};
      resume = pos + 2;
      pos = size_t{b & 0x3fu} << 8 | data[pos + 1];
      following = true;
    } else {
      if (data.size() - pos - 1 < b) return Error{"domain name list: label runs past the end"};
      if (name == nullptr) {
        name = &out.names.emplace_back();
        name->reserve(nameLength(data, pos));
      } else {
        *name += '.';
      }
      name->append(reinterpret_cast<const char*>(data.data() + pos + 1), b);
      pos += 1 + size_t{b};
    }
  }
  return out;
}

namespace {

// One name without compression. Lists built this way never come off the
// wire, so they are written as well as the label encoding allows: empty
// labels are left out (a zero length byte would end the name) and labels
// are cut at 191 bytes (a longer length byte would read as a pointer).
void encodeName(std::string_view name, base::Writer& w) {
  while (!name.empty()) {
    size_t dot = name.find('.');
    std::string_view label = name.substr(0, dot);
    name = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
    if (label.empty()) continue;
    label = label.substr(0, 191);
    w.U8(static_cast<uint8_t>(label.size()));
    w.Append(label);
  }
  w.U8(0);
}

}  // namespace

void EncodeDomainNameList(const DomainNameList& list, base::Writer& w) {
  if (auto again = DecodeDomainNameList(list.source); again && again->names == list.names) {
    w.Append(list.source);
    return;
  }
  for (const std::string& name : list.names) encodeName(name, w);
}

std::string DomainListText(const DomainNameList& list) { return base::BracketedList(list.names); }

void AppendDomainListText(std::string& out, const DomainNameList& list) {
  out += '[';
  for (size_t i = 0; i < list.names.size(); ++i) {
    if (i) out += ' ';
    out += list.names[i];
  }
  out += ']';
}

}  // namespace utils
