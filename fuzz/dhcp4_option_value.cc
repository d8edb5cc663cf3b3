// The value text of one DHCPv4 option as the summary prints it: the first
// byte is the option code, the rest its data. Every code and every data must
// print, falling back to the byte list where the data do not suit the kind.
#include <cstddef>
#include <cstdint>

#include "check.h"
#include "dhcp4/message.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string text = dhcp4::OptionValueText(data[0], base::ByteView(data + 1, size - 1));
  // The summary re-indents option texts that span lines; that must hold for
  // any text.
  (void)dhcp4::Reindent(text, 6);
  return 0;
}
