// Linux: getrandom(2).
#include <errno.h>
#include <sys/random.h>

#include "platform/error_linux.h"
#include "platform/random.h"

namespace platform {

// Loops because getrandom may deliver fewer bytes than asked for; an EINTR interruption retries,
// and any other failure returns the error.
base::Result<size_t> RandomBytes(std::span<uint8_t> out) {
  size_t done = 0;
  while (done < out.size()) {
    ssize_t n = ::getrandom(out.data() + done, out.size() - done, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return posixError("getrandom", errno);
    }
    // A zero return ends the loop early, and the returned count then falls short of out.size().
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

}  // namespace platform
