/*
 * Builds a Reader's short-read failure text from its position, remaining bytes and wanted count.
 */
#include "base/bytes.h"

#include "base/text.h"

namespace base {

Error Reader::shortBuffer(size_t want) const {
  return Error{Sprintf("%s at position %zu: have %zu bytes, want %zu bytes", kBufferTooShort, pos_,
                       Remaining(), want)};
}

}  // namespace base
