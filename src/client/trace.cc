/*
 * Formats trace lines and messages into text and hands each one, whole, to a sink's traceText or
 * to the logger.
 */
#include "client/trace.h"

#include <cstdarg>
#include <cstdio>

#include "dhcp6/text_forms.h"
#include "dhcp6/message.h"

namespace client {

void TraceSink::TraceLine(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  va_list ap2;
  // vsnprintf consumes a va_list, so the second pass, which writes, needs its own copy.
  va_copy(ap2, ap);
  int n = std::vsnprintf(nullptr, 0, format, ap);
  va_end(ap);
  std::string text;
  // A zero length or a formatting error leaves text empty, yet the sink is still called once.
  if (n > 0) {
    text.resize(static_cast<size_t>(n));
    std::vsnprintf(text.data(), text.size() + 1, format, ap2);
  }
  va_end(ap2);
  traceText(std::move(text));
}

LoggingSink::LoggingSink(base::Logger::Clock clock, std::FILE* out)
    : logger_(out, "[dhcpv6] ", clock) {}

void LoggingSink::TraceMessage(std::string_view label, const dhcp6::ClientServerMessage& m) {
  // The text is produced before the logger takes its lock.
  std::string text;
  text.reserve(label.size() + 2 + dhcp6::LongTextSizeHint(m, 0));
  text += label;
  text += ": ";
  dhcp6::AppendLongText(text, m, 0);
  logger_.Write(text);
}

void LoggingSink::traceText(std::string text) { logger_.Write(text); }

}  // namespace client
