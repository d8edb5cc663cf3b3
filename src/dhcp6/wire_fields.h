// Fields that several option kinds share on the wire.
#pragma once

#include <cstdint>

#include "base/bytes.h"
#include "base/result.h"
#include "base/text.h"
#include "dhcp6/option.h"

namespace dhcp6 {

// Lifetimes, T1 and T2: 32-bit unsigned whole seconds. Zero and all-ones
// mean nothing special; every value is kept as received.
base::Result<base::Duration> ReadSeconds(base::Reader& r);
// The span as 32-bit whole seconds, rounded to the nearest second (halves
// up). Spans that do not fit (only ever built by hand, never decoded) are
// clamped to 0 and 4294967295 rather than wrapped, so a huge lifetime never
// turns into a short one.
void PutSeconds(base::Duration d, base::Writer& w);

// The fixed part that IA_NA and IA_PD start with: IAID (4), T1 (4), T2 (4).
struct IaFixedPart {
  Iaid iaid{};
  base::Duration t1{}, t2{};
};
base::Result<IaFixedPart> ReadIaFixedPart(base::Reader& r);
void PutIaFixedPart(const Iaid& iaid, base::Duration t1, base::Duration t2, base::Writer& w);

}  // namespace dhcp6
