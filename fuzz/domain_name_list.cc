// A domain name list in the label encoding of RFC 1035 with compression
// pointers into its own bytes (Domain Search List, Client FQDN, NTP server
// FQDN). Decoding must end on every input; a decoded list prints, encodes back
// to its source bytes, and, when written without its source bytes, comes
// back with the same names wherever the uncompressed form can carry them.
#include <cstddef>
#include <cstdint>

#include "check.h"
#include "utils/domain_name.h"

namespace {

// Whether splitting at dots gives no empty label: the uncompressed encoding
// leaves empty labels out, so only such names (and the empty name) come
// back unchanged.
bool uncompressedCarries(const std::string& name) {
  if (name.empty()) return true;
  return !name.starts_with('.') && !name.ends_with('.') && name.find("..") == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto list = utils::DecodeDomainNameList(base::ByteView(data, size));
  if (!list) return 0;

  fuzz::Check(utils::DomainListText(*list).starts_with("["), "a domain list text is bracketed");
  fuzz::Check(list->source == base::Bytes(data, data + size), "a list keeps its source bytes");

  fuzz::CheckRoundTrip(
      *list, [](base::ByteView b) { return utils::DecodeDomainNameList(b); },
      [](const utils::DomainNameList& v, base::Writer& w) { utils::EncodeDomainNameList(v, w); });
  base::Writer again;
  utils::EncodeDomainNameList(*list, again);
  fuzz::Check(again.Data() == list->source, "a decoded list encodes to its source bytes");

  bool carried = true;
  for (const std::string& name : list->names) carried = carried && uncompressedCarries(name);
  if (carried) {
    utils::DomainNameList names_only{list->names, {}};
    base::Writer w;
    utils::EncodeDomainNameList(names_only, w);
    auto back = utils::DecodeDomainNameList(w.Data());
    fuzz::Check(back.has_value() && back->names == list->names,
                "the uncompressed form decodes to the same names");
  }
  return 0;
}
