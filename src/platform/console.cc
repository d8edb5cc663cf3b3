// The portable half of the console seam.
#include <cstdlib>

#include "platform/console.h"

namespace platform {

void WriteWhole(std::FILE* out, std::string_view text) {
  (void)std::fwrite(text.data(), 1, text.size(), out);
  (void)std::fflush(out);
}

void ExitNow(int status) {
  (void)std::fflush(stdout);
  (void)std::fflush(stderr);
  std::_Exit(status);
}

}  // namespace platform
