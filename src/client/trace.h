// Trace sinks: where the exchange client reports the messages it sends and
// accepts, and its diagnostic lines. Called from both of the client's
// threads, so a sink writes each call whole.
#pragma once

#include <string>
#include <string_view>

#include "base/log.h"
#include "dhcp6/option.h"

namespace client {

class TraceSink {
 public:
  virtual ~TraceSink() = default;
  // label ("sent message", "received message") and the message.
  virtual void TraceMessage(std::string_view label, const dhcp6::ClientServerMessage& m) = 0;
  // printf-style; the text is formatted before it reaches the sink.
  [[gnu::format(printf, 2, 3)]] void TraceLine(const char* format, ...);

 protected:
  virtual void traceText(std::string text) = 0;
};

// Ignores everything.
class SilentSink final : public TraceSink {
 public:
  void TraceMessage(std::string_view, const dhcp6::ClientServerMessage&) override {}

 protected:
  void traceText(std::string) override {}
};

// Writes to a logger with the prefix "[dhcpv6] ": TraceMessage as
// "%s: %s" with the label and the message's long text form at indent 0.
class LoggingSink final : public TraceSink {
 public:
  explicit LoggingSink(base::Logger::Clock clock, std::FILE* out = stderr);
  void TraceMessage(std::string_view label, const dhcp6::ClientServerMessage& m) override;

 protected:
  void traceText(std::string text) override;

 private:
  base::Logger logger_;
};

}  // namespace client
