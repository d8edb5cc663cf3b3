// Windows: CNG's system-preferred generator.
#include <windows.h>
#include <bcrypt.h>

#include <algorithm>

#include "base/text.h"
#include "platform/random.h"

namespace platform {

base::Result<size_t> RandomBytes(std::span<uint8_t> out) {
  size_t done = 0;
  while (done < out.size()) {
    // BCryptGenRandom takes a ULONG length, so each call asks for at most 2^30 bytes; a 3 GiB span
    // takes three calls.
    const ULONG chunk = ULONG(std::min<size_t>(out.size() - done, 1u << 30));
    const NTSTATUS status =
        BCryptGenRandom(nullptr, out.data() + done, chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    // Negative NTSTATUS values are failures; the error shows the status as eight hex digits.
    if (status < 0)
      return base::Error{base::Sprintf("BCryptGenRandom: NTSTATUS 0x%08lx", static_cast<unsigned long>(status))};
    done += chunk;
  }
  return done;
}

}  // namespace platform
