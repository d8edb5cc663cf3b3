/*
 * Reads and writes the wire fields that IA_NA and IA_PD share: 32-bit whole-second spans, and a
 * fixed part of IAID, then T1, then T2.
 */
#include "dhcp6/wire_fields.h"

#include <algorithm>
#include <chrono>

namespace dhcp6 {

base::Result<base::Duration> ReadSeconds(base::Reader& r) {
  auto v = r.U32();
  if (!v) return v.error();
  return base::Seconds(*v);
}

void PutSeconds(base::Duration d, base::Writer& w) {
  constexpr int64_t kSecond = 1'000'000'000;
  const int64_t ns = d.count();
  if (ns <= 0) {
    w.U32(0);
    return;
  }
  // Halves round up: 1.5 s is 1'500'000'000 ns, so the quotient 1 gets 1 more for a remainder of
  // exactly half, giving 2.
  const int64_t s = ns / kSecond + (ns % kSecond >= kSecond / 2 ? 1 : 0);
  w.U32(static_cast<uint32_t>(std::min<int64_t>(s, UINT32_MAX)));
}

base::Result<IaFixedPart> ReadIaFixedPart(base::Reader& r) {
  IaFixedPart f;
  // Fields are read in wire order, and the first short read ends the parse with that read's error.
  auto iaid = r.Fixed<4>();
  if (!iaid) return iaid.error();
  f.iaid = *iaid;
  auto t1 = ReadSeconds(r);
  if (!t1) return t1.error();
  f.t1 = *t1;
  auto t2 = ReadSeconds(r);
  if (!t2) return t2.error();
  f.t2 = *t2;
  return f;
}

void PutIaFixedPart(const Iaid& iaid, base::Duration t1, base::Duration t2, base::Writer& w) {
  w.Append(iaid);
  PutSeconds(t1, w);
  PutSeconds(t2, w);
}

}  // namespace dhcp6
