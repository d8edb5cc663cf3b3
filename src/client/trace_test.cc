/*
 * Tests that LoggingSink writes through its logger with the prefix and a timestamp from a fixed
 * clock. A message dump is written as one entry, and each trace line ends in exactly one newline.
 * Output goes to a temporary file that SinkOutput reads back.
 */
#include "client/trace.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/testing.h"
#include "dhcp6/message.h"

namespace client {
namespace {

using base::Hex;

base::LocalTime fixedClock() { return {2024, 3, 5, 7, 8, 9}; }

// Everything written to a temporary file, read back.
class SinkOutput {
 public:
  // tmpfile may fail and return null, which every test checks before writing.
  SinkOutput() : file_(std::tmpfile()) {}
  ~SinkOutput() {
    if (file_) std::fclose(file_);
  }
  // Not copyable, so the file is closed only once.
  SinkOutput(const SinkOutput&) = delete;
  SinkOutput& operator=(const SinkOutput&) = delete;

  std::FILE* file() { return file_; }
  std::string Text() {
    std::string out;
    // Reads from the start, so Text returns everything written so far.
    std::rewind(file_);
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, file_)) > 0) out.append(buf, n);
    return out;
  }

 private:
  std::FILE* file_;
};

// A SOLICIT with three options, the last of which (an IA_PD) has a
// three-line long form: one log entry, the header only on its first line.
TEST(LoggingSink, TraceMessageWritesWholeDumpAsOneEntry) {
  auto m = dhcp6::DecodeClientServerMessage(
      Hex("01 0a0b0c"
          "0001 000e  0001 0001 2d5e8f00 020000000001"
          "0008 0002  0000"
          "0019 0029  01000000 00000000 00000000"
          "  001a 0019  00000000 00000000 40 00000000000000000000000000000000"));
  ASSERT_TRUE(m) << m.error().message;
  SinkOutput out;
  ASSERT_NE(out.file(), nullptr);
  LoggingSink sink(fixedClock, out.file());
  // The long form spans several lines, yet the prefix and timestamp appear only on the first,
  // showing that the whole dump reaches the logger in one write.
  sink.TraceMessage("sent message", *m);
  EXPECT_EQ(out.Text(), R"([dhcpv6] 2024/03/05 07:08:09 sent message: Message{
  MessageType=SOLICIT
  TransactionID=0x0a0b0c
  Options: [
    Client ID: DUID-LLT{HWType=Ethernet HWAddr=02:00:00:00:00:01 Time=761171712}
    Elapsed Time: 0s
    IAPD: IAID=0x01000000 T1=0s T2=0s Options=[
      IA Prefix: {PreferredLifetime=0s, ValidLifetime=0s, Prefix=::/64, Options={[]}}
    ]
  ]
}
)");
}

TEST(LoggingSink, TraceLineAddsANewlineOnlyWhenMissing) {
  SinkOutput out;
  ASSERT_NE(out.file(), nullptr);
  LoggingSink sink(fixedClock, out.file());
  sink.TraceLine("error reading from UDP connection: %s", "socket gone");
  sink.TraceLine("%s has %d bytes\n", "line", 2);
  // An empty result still produces an entry: the prefix, the timestamp and a newline.
  sink.TraceLine("%s", "");
  EXPECT_EQ(out.Text(),
            "[dhcpv6] 2024/03/05 07:08:09 error reading from UDP connection: socket gone\n"
            "[dhcpv6] 2024/03/05 07:08:09 line has 2 bytes\n"
            "[dhcpv6] 2024/03/05 07:08:09 \n");
}

}  // namespace
}  // namespace client
