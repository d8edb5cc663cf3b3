// pdscout-decode: the probe's DHCPv6 decoder over capture files (pcap and
// pcapng, or standard input) and live links, with a prefix-delegation
// summary and JSON lines.
//
// Every error it cannot handle becomes a fatal log line and exit status 1;
// the option parser's rejections exit with 2, as in pdscout. A capture cut
// short inside a frame prints everything before the cut (the summary too),
// then a fatal line that says where it ended.
#include <pcap/pcap.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/log.h"
#include "capture/frame.h"
#include "decode/decoder.h"
#include "decode/flags.h"
#include "platform/clock.h"
#include "platform/confine.h"
#include "platform/console.h"

namespace {

base::Logger& logger() {
  static base::Logger l(stderr, "", platform::LocalNow);
  return l;
}

[[noreturn]] void fatal(std::string_view text) {
  logger().Write(text);
  platform::ExitNow(1);
}

// The live capture's filter: DHCPv6 on either port, and IPv6 fragments,
// whose later pieces carry no UDP header to match.
constexpr char kLiveFilter[] = "udp port 546 or udp port 547 or (ip6 and ip6[6] == 44)";
constexpr int kSnapLength = 65535;

std::atomic<pcap_t*> g_live{nullptr};
volatile std::sig_atomic_t g_stop = 0;

extern "C" void onSignal(int) {
  g_stop = 1;
  if (pcap_t* p = g_live.load()) pcap_breakloop(p);
}

// Gives up what the rest of the run does not need, once the capture is open:
// no capabilities (a live capture needed CAP_NET_RAW to open its socket, not
// to read it), no_new_privs, and the capture reader's system-call allow-list,
// under which the one descriptor it may read is the capture's own. A capture
// file is as untrusted as a datagram off the link.
void confineAfterOpen(pcap_t* p, bool live) {
  const int input = live ? pcap_get_selectable_fd(p) : fileno(pcap_file(p));
  (void)platform::ConfineCaptureReader(input);
}

pcap_t* openFile(const std::string& path) {
  char err[PCAP_ERRBUF_SIZE] = "";
  pcap_t* p = pcap_open_offline_with_tstamp_precision(path.c_str(), PCAP_TSTAMP_PRECISION_NANO, err);
  if (p == nullptr) {
    std::string text = err;
    // libpcap names the file in some messages and not in others.
    if (!text.starts_with(path)) text = (path == "-" ? "standard input" : path) + ": " + text;
    fatal(text);
  }
  return p;
}

pcap_t* openLive(const std::string& ifc) {
  char err[PCAP_ERRBUF_SIZE] = "";
  pcap_t* p = pcap_create(ifc.c_str(), err);
  if (p == nullptr) fatal(ifc + ": " + err);
  (void)pcap_set_snaplen(p, kSnapLength);
  (void)pcap_set_promisc(p, 1);
  (void)pcap_set_immediate_mode(p, 1);
  (void)pcap_set_timeout(p, 200);
  (void)pcap_set_tstamp_precision(p, PCAP_TSTAMP_PRECISION_NANO);
  int status = pcap_activate(p);
  if (status < 0) {
    std::string text = pcap_geterr(p);
    if (status == PCAP_ERROR_PERM_DENIED && text.empty())
      text = "permission denied (capturing needs CAP_NET_RAW)";
    if (!text.starts_with(ifc)) text = ifc + ": " + text;
    fatal(text);
  }
  bpf_program program{};
  if (pcap_compile(p, &program, kLiveFilter, 1, PCAP_NETMASK_UNKNOWN) != 0 ||
      pcap_setfilter(p, &program) != 0)
    fatal(ifc + ": " + pcap_geterr(p));
  pcap_freecode(&program);
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  // Standard output unbuffered: the decoder hands it whole pieces, each one
  // write(2), and stdio then has no buffer to set up (with an fstat) after
  // confinement.
  platform::InitConsole();
  const std::string program = argc > 0 && argv[0] != nullptr ? argv[0] : "";
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  decode::ParsedFlags flags = decode::ParseFlags(program, args);
  if (flags.exit_status) {
    platform::WriteWhole(stderr, flags.diagnostics);
    platform::ExitNow(*flags.exit_status);
  }
  const decode::Options& options = flags.options;
  if (options.version) {
    platform::WriteWhole(stdout, decode::VersionLine());
    platform::ExitNow(0);
  }
  const bool live = !options.interface.empty();
  if (live ? !flags.args.empty() : flags.args.size() != 1) {
    platform::WriteWhole(stdout, decode::UsageText(program));
    platform::WriteWhole(stderr, decode::OptionListText());
    platform::ExitNow(0);
  }
  // Fatal lines read the local time.
  platform::LoadTimeZone();
  uint64_t limit = 0;
  if (!options.count.empty()) {
    auto count = decode::ParseCount(options.count);
    if (!count) fatal("invalid count for -c: " + options.count + " (want a whole number from 1)");
    limit = *count;
  }

  const std::string source = live ? options.interface : flags.args[0];
  pcap_t* p = live ? openLive(source) : openFile(source);
  const int link = pcap_datalink(p);
  if (link < 0 || !capture::SupportedLinkType(static_cast<uint32_t>(link))) {
    const char* name = pcap_datalink_val_to_name(link);
    fatal(std::string(live || source != "-" ? source : "standard input") + ": link type " +
          (name ? name : "unknown") + " (" + std::to_string(link) + ") is not supported");
  }
  confineAfterOpen(p, live);

  decode::DecoderOptions decoder_options;
  decoder_options.format = options.json ? decode::Format::kJson : decode::Format::kText;
  decoder_options.summary_only = options.summary;
  decode::Decoder decoder(decoder_options, [](std::string_view text) {
    (void)std::fwrite(text.data(), 1, text.size(), stdout);
  });

  if (live) {
    g_live.store(p);
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    (void)sigaction(SIGINT, &sa, nullptr);
    (void)sigaction(SIGTERM, &sa, nullptr);
  }

  // Files are read with nanosecond stamps; a live capture gets them where the
  // system offers them, microseconds otherwise.
  const int64_t subsecond_ns = pcap_get_tstamp_precision(p) == PCAP_TSTAMP_PRECISION_NANO ? 1 : 1000;
  uint64_t messages = 0;
  uint64_t frames = 0;
  std::string cut;
  while (!g_stop) {
    pcap_pkthdr* header = nullptr;
    const u_char* data = nullptr;
    const int r = pcap_next_ex(p, &header, &data);
    if (r == 0) continue;  // live: the read timed out
    if (r == PCAP_ERROR_BREAK) break;
    if (r == PCAP_ERROR) {
      if (live) {
        decoder.Finish();
        fatal(source + ": " + pcap_geterr(p));
      }
      // The file ends inside a frame (or its record is damaged).
      long offset = pcap_file(p) != nullptr ? std::ftell(pcap_file(p)) : -1;
      cut = (source == "-" ? std::string("standard input") : source) + ": capture ends inside frame " +
            std::to_string(frames + 1);
      if (offset >= 0) cut += " at byte " + std::to_string(offset);
      cut += std::string(": ") + pcap_geterr(p);
      break;
    }
    ++frames;
    const int64_t time_ns =
        int64_t{header->ts.tv_sec} * 1'000'000'000 + int64_t{header->ts.tv_usec} * subsecond_ns;
    messages += static_cast<uint64_t>(
        decoder.Frame(static_cast<uint32_t>(link), time_ns, base::ByteView(data, header->caplen)));
    if (live) {
      decoder.Flush();
      (void)std::fflush(stdout);
    }
    if (limit != 0 && messages >= limit) break;
  }
  decoder.Finish();
  (void)std::fflush(stdout);
  if (!cut.empty()) fatal(cut);
  platform::ExitNow(0);
}
