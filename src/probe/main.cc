// pdscout: asks the DHCPv6 servers on one link whether they would delegate an
// IPv6 prefix (one SOLICIT with an IA_PD) and reports what they offer.
//
// main only wires the pieces. Every error it cannot handle becomes a fatal
// log line and exit status 1; the option parser's rejections exit with 2.
// The process ends through std::_Exit after flushing: the exchange client's
// receive thread is detached and may sit in a read, so no static destructor
// may run under it.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/log.h"
#include "client/exchange_client.h"
#include "client/solicit.h"
#include "client/trace.h"
#include "platform/clock.h"
#include "platform/confine.h"
#include "platform/console.h"
#include "platform/net.h"
#include "platform/process.h"
#include "probe/flags.h"
#include "probe/interface.h"
#include "probe/report.h"
#include "utils/ip.h"

namespace {

base::Logger& logger() {
  static base::Logger l(stderr, "", platform::LocalNow);
  return l;
}

void logLine(std::string_view text) { logger().Write(text); }

[[noreturn]] void fatal(std::string_view text) {
  logLine(text);
  platform::ExitNow(1);
}

}  // namespace

int main(int argc, char** argv) {
  // Nothing is held back: every piece is written whole and at once, so
  // stdout and the diagnostic stream interleave in program order.
  platform::InitConsole();
  platform::InitProcess();

  // The interface snapshot serves the usage text; taken before any option
  // is looked at.
  auto snapshot = platform::Interfaces();
  if (!snapshot) fatal(snapshot.error().message);

  const std::string program = argc > 0 && argv[0] != nullptr ? argv[0] : "";
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  probe::ParsedFlags flags = probe::ParseFlags(program, args);
  if (flags.exit_status) {
    platform::WriteWhole(stderr, flags.diagnostics);
    platform::ExitNow(*flags.exit_status);
  }
  const probe::Options& options = flags.options;

  if (options.version) {
    platform::WriteWhole(stdout, probe::VersionLine());
    platform::ExitNow(0);
  }
  if (flags.args.size() != 1) {
    platform::WriteWhole(stdout, probe::UsageText(program, *snapshot));
    platform::WriteWhole(stderr, probe::OptionListText());
    platform::ExitNow(0);
  }

  // The hint is checked before the interface, so a bad -p is reported even
  // when the interface is wrong too.
  auto hint = utils::ParsePrefix(options.prefix);
  if (!hint) fatal(hint.error().message);

  auto ifc = probe::parseInterface(flags.args[0], probe::PlatformLookup());
  if (!ifc) fatal(ifc.error().message);

  if (!options.silent) logLine("Sending a DHCPv6-PD Solicit on interface " + ifc->name);

  auto bound = client::BindClientSocket(ifc->name);
  if (!bound) fatal(bound.error().message);
  // Every run ends with a log line, which reads the local time.
  platform::LoadTimeZone();

  // Binding was the one step that needed privilege and the time zone the
  // last file read. From the moment the SOLICIT has left, the process has no
  // capabilities and only the system calls the rest of the run makes: set up
  // then, confinement overlaps the round trip, nothing has been read from
  // the network yet, and the receive thread starts after it, born confined.
  auto client = client::NewExchangeClient(
      std::move(bound->socket), std::move(bound->hardware_addr),
      {client::WithTimeout(std::chrono::seconds(2)), client::WithAttempts(1),
       client::WithBeforeFirstRead([] { (void)platform::Confine(); })});
  if (!options.silent)
    client->SetTraceSink(std::make_shared<client::LoggingSink>(platform::LocalNow));
  client->SetDestination(client::AllServersEndpoint(ifc->name));

  const std::vector<client::MessageModifier> modifiers = {
      client::WithIaPd({0x01, 0x00, 0x00, 0x00}, {client::IaPrefixFromHint(*hint)})};
  auto reply = client::Solicit(std::stop_token{}, *client, modifiers);
  if (!reply) fatal(reply.error().message);

  auto lines = probe::ReportLines(*reply, options.anonymize);
  if (!lines) fatal(lines.error().message);
  for (const std::string& line : *lines) logLine(line);

  // The client is never closed: its receive thread ends with the process.
  platform::ExitNow(0);
}
