// Linux only: the one place where an errno becomes an error text.
#pragma once

#include <cstring>
#include <string>

#include "base/result.h"

namespace platform {

// "context: reason"
inline base::Error posixError(const std::string& context, int err) {
  return base::Error{context + ": " + std::strerror(err)};
}

}  // namespace platform
