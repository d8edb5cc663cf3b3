// An option list under each of the three dispatches. The first byte chooses
// the dispatch (its low two bits: the option dispatch of messages and nested
// lists, the Vendor-specific Information suboptions, the NTP Server
// suboptions) and the indent of the long form (the rest); the other bytes are
// the list. Whatever decodes must print in both text forms and survive the
// round trip (check.h).
#include <cstddef>
#include <cstdint>

#include "check.h"
#include "dhcp6/option.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const dhcp6::Dispatch* dispatch = nullptr;
  switch (data[0] & 3) {
    case 1:
      dispatch = &dhcp6::kVendorSuboptionDispatch;
      break;
    case 2:
      dispatch = &dhcp6::kNtpSuboptionDispatch;
      break;
    default:
      dispatch = &dhcp6::kOptionDispatch;
  }
  int indent = data[0] >> 2;
  auto list = dhcp6::DecodeOptionList(base::ByteView(data + 1, size - 1), *dispatch);
  if (!list) return 0;

  std::string long_text = dhcp6::OptionListLongText(*list, indent);
  std::string short_text = dhcp6::OptionListShortText(*list);
  fuzz::Check(short_text.starts_with("[") && short_text.ends_with("]"),
              "an option list's short form is bracketed");
  fuzz::Check(long_text.starts_with("[") && long_text.ends_with("]"),
              "an option list's long form is bracketed");
  if (!list->empty()) {
    std::string closing = "\n" + std::string(static_cast<size_t>(indent), ' ') + "]";
    fuzz::Check(long_text.ends_with(closing), "a long list closes at its own indent");
  }

  fuzz::CheckRoundTrip(
      *list, [dispatch](base::ByteView b) { return dhcp6::DecodeOptionList(b, *dispatch); },
      [](const dhcp6::OptionList& v, base::Writer& w) { dhcp6::EncodeOptionList(v, w); });
  return 0;
}
