// Simple options: numbers, spans of time, lists of codes, addresses and
// strings, and vendor data (RFC 8415, RFC 3646, RFC 5970, RFC 7341,
// RFC 8357).
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/text.h"
#include "dhcp6/kind_stub.h"
#include "dhcp6/names.h"
#include "dhcp6/option.h"

namespace dhcp6 {

using base::Error;
using base::Result;

namespace {

// The number of whole `unit`s in d, rounded to the nearest with halves away
// from zero.
int64_t roundedCount(Duration d, Duration unit) {
  int64_t n = d.count(), u = unit.count();
  int64_t q = n / u, rem = n % u;
  if (std::llabs(rem) * 2 >= u) q += n < 0 ? -1 : 1;
  return q;
}

constexpr Duration kHundredth = std::chrono::milliseconds(10);

}  // namespace

// ---- Option Request (6) ------------------------------------------------------

template <>
Result<OptionRequest> Decode<OptionRequest>(base::ByteView data) {
  base::Reader r(data);
  OptionRequest out;
  while (r.Remaining() >= 2) {
    uint16_t code = *r.U16();
    // A repeated code keeps the place of its first occurrence.
    if (std::find(out.codes.begin(), out.codes.end(), code) == out.codes.end())
      out.codes.push_back(code);
  }
  if (auto done = r.Finish(); !done) return done.error();
  return out;
}

void Encode(const OptionRequest& v, base::Writer& w) {
  for (uint16_t code : v.codes) w.U16(code);
}

std::string ShortText(uint16_t code, const OptionRequest& v) {
  std::vector<std::string> names;
  names.reserve(v.codes.size());
  for (uint16_t c : v.codes) names.push_back(OptionCodeName(c));
  return OptionCodeName(code) + ": " + base::CommaList(names);
}

// ---- Elapsed Time (8) ----------------------------------------------------------

template <>
Result<ElapsedTime> Decode<ElapsedTime>(base::ByteView data) {
  base::Reader r(data);
  auto hundredths = r.U16();
  if (!hundredths) return hundredths.error();
  if (auto done = r.Finish(); !done) return done.error();
  return ElapsedTime{*hundredths * kHundredth};
}

// Hundredths of a second, taken modulo 65536 like any 16-bit field.
void Encode(const ElapsedTime& v, base::Writer& w) {
  w.U16(static_cast<uint16_t>(roundedCount(v.elapsed, kHundredth)));
}

std::string ShortText(uint16_t code, const ElapsedTime& v) {
  return OptionCodeName(code) + ": " + base::DurationText(v.elapsed);
}

PDSCOUT_STUB_KIND(StatusCode)
PDSCOUT_STUB_KIND(UserClass)
PDSCOUT_STUB_KIND(VendorClass)
PDSCOUT_STUB_KIND(VendorOpts)
PDSCOUT_STUB_LONG(VendorOpts)
PDSCOUT_STUB_KIND(AddressList)
PDSCOUT_STUB_KIND(InfoRefreshTime)
PDSCOUT_STUB_KIND(BootFileUrl)
PDSCOUT_STUB_KIND(BootFileParams)
PDSCOUT_STUB_KIND(ClientArchType)
PDSCOUT_STUB_KIND(NetworkInterfaceId)
PDSCOUT_STUB_KIND(RelaySourcePort)

std::string StatusCodeName(uint16_t) { return "Unknown"; }
std::string ArchTypeName(uint16_t) { return "unknown"; }
std::string NetworkInterfaceTypeName(uint8_t t) {
  return "NetworkInterfaceType(" + std::to_string(t) + ", unknown)";
}

}  // namespace dhcp6
