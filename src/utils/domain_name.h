// Domain name lists in the label encoding of RFC 1035, with compression
// pointers that point into the list's own bytes only. DHCPv6 (domain search
// list, FQDN, NTP) and DHCPv4 (domain search, option 119) both carry them.
#pragma once

#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/result.h"

namespace utils {

struct DomainNameList {
  // Each name is its labels joined by "." as they came, unescaped; a name may
  // be empty.
  std::vector<std::string> names;
  // The bytes the list was decoded from, written back unchanged on encoding.
  base::Bytes source;
  bool operator==(const DomainNameList&) const = default;
};

// Follows one pointer at a time (a pointer reached while following one
// fails), so decoding always ends. Fails on a label running past the end and
// on a pointer without its second byte.
base::Result<DomainNameList> DecodeDomainNameList(base::ByteView data);
// The source bytes when the names still decode from them; otherwise the
// names uncompressed.
void EncodeDomainNameList(const DomainNameList& list, base::Writer& w);
// Bracketed list of the names; an empty name prints as nothing.
std::string DomainListText(const DomainNameList& list);
void AppendDomainListText(std::string& out, const DomainNameList& list);

}  // namespace utils
