// The -p prefix hint and the address parser under it. Whatever parses must
// be an address of 4 or 16 bytes with a length in range for its family, and
// the plain text of that address with the same length must parse back to the
// same prefix (IPv4-mapped addresses print in dotted form, so they are left
// out of that check).
#include <cstddef>
#include <cstdint>
#include <string>

#include "check.h"
#include "utils/anonymize.h"
#include "utils/ip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text = fuzz::AsText(data, size);

  if (auto ip = utils::ParseIP(text)) {
    fuzz::Check(ip->ip.size == 4 || ip->ip.size == 16, "an address has 4 or 16 bytes");
    if (!ip->ip.IsV4Mapped()) {
      auto again = utils::ParseIP(utils::IPText(ip->ip));
      fuzz::Check(again && again->ip == ip->ip, "an address's text parses back to it");
    }
  }

  auto p = utils::ParsePrefix(text);
  if (!p) return 0;
  fuzz::Check(p->ip.size == 4 || p->ip.size == 16, "a prefix address has 4 or 16 bytes");
  fuzz::Check(p->bits >= 0 && p->bits <= (p->ip.size == 4 ? 32 : 128),
              "a prefix length is in range for its family");
  if (!p->ip.IsV4Mapped()) {
    auto again = utils::ParsePrefix(utils::IPText(p->ip) + "/" + std::to_string(p->bits));
    fuzz::Check(again && *again == *p, "a prefix's text parses back to it");
  }
  (void)utils::AnonymizeIPNet(utils::IPNet{p->ip, utils::MaskOf(p->bits, 16)}, "1", "1234");
  return 0;
}
