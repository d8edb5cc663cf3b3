#include <cstdio>

#include "platform/console.h"

namespace platform {

// glibc writes a piece given to an unbuffered stream in one write(2), and
// stderr is unbuffered already.
void InitConsole() { std::setvbuf(stdout, nullptr, _IONBF, 0); }

}  // namespace platform
