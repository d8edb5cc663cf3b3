// The system's cryptographically strong random source.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "base/result.h"

namespace platform {

// Fills `out` from the system's cryptographically strong source; returns how
// many bytes it delivered.
base::Result<size_t> RandomBytes(std::span<uint8_t> out);

}  // namespace platform
