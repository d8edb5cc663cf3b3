/*
 * Formats the date header, then writes and flushes each log entry whole under the logger's lock.
 */
#include "base/log.h"

#include "base/text.h"

namespace base {

std::string LogHeader(const LocalTime& t) {
  return Sprintf("%04d/%02d/%02d %02d:%02d:%02d ", t.year, t.month, t.day, t.hour, t.minute,
                 t.second);
}

void Logger::Write(std::string_view text) {
  std::string entry;
  // The 20 is the header's length ("YYYY/MM/DD HH:MM:SS "), so one allocation usually fits the
  // entry.
  entry.reserve(prefix_.size() + 20 + text.size() + 1);
  std::lock_guard lock(mu_);
  entry += prefix_;
  entry += LogHeader(clock_());
  entry += text;
  if (entry.empty() || entry.back() != '\n') entry += '\n';
  (void)std::fwrite(entry.data(), 1, entry.size(), out_);
  (void)std::fflush(out_);
}

}  // namespace base
