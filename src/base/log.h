// Log entries: an optional prefix, the local date and time, the text, and a
// newline unless the text already ends in one. Each entry is written whole,
// under one lock, and flushed at once, so entries from two threads never
// interleave and the diagnostic stream keeps program order with stdout.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

namespace base {

struct LocalTime {
  int year = 0, month = 0, day = 0;       // 4-digit year, 1-12, 1-31
  int hour = 0, minute = 0, second = 0;  // 0-23, 0-59, 0-60
};

class Logger {
 public:
  using Clock = LocalTime (*)();

  // `out` must outlive the logger. Write failures are ignored: an entry that
  // cannot be written is lost.
  Logger(std::FILE* out, std::string prefix, Clock clock)
      : out_(out), prefix_(std::move(prefix)), clock_(clock) {}

  void Write(std::string_view text);

 private:
  std::FILE* const out_;
  const std::string prefix_;
  const Clock clock_;
  std::mutex mu_;  // one entry at a time
};

// "YYYY/MM/DD HH:MM:SS " as log lines start.
std::string LogHeader(const LocalTime& t);

}  // namespace base
