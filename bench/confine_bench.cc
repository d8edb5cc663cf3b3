// What confinement costs (platform/confine.h):
//   ConfineFilterBuild   building the probe's allow-list with libseccomp and turning
//                        it into BPF (CPU time). The build does this once
//                        (confine_filter_gen), so a run does not: this is
//                        what it would add to every run otherwise
//   Confine              the whole of Confine() as a run makes it: set
//                        no_new_privs, empty the capability sets, load the
//                        compiled-in filter. A process confines itself once,
//                        so each iteration forks a child that calls it, and
//                        the time is the child's own CPU time around the
//                        call (manual time; the fork is not counted, nor is
//                        waiting for a CPU on a busy machine)
#include <benchmark/benchmark.h>
#include <errno.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>

#include "platform/confine.h"
#if PDSCOUT_BENCH_CONFINE_RULES
#include "platform/confine_rules_linux.h"
#endif

namespace {

#if PDSCOUT_BENCH_CONFINE_RULES
void confineFilterBuild(benchmark::State& state) {
  size_t length = 0;
  for (auto _ : state) {
    length = platform::BuildConfineFilter(platform::AllowList::kProbe).size();
    benchmark::DoNotOptimize(length);
  }
  if (length == 0) state.SkipWithError("libseccomp could not build the allow-list");
  state.counters["bpf_instructions"] = static_cast<double>(length);
}
BENCHMARK(confineFilterBuild)->Name("ConfineFilterBuild");
#endif

// Writes 16 KiB of stack below the caller's frame.
[[gnu::noinline]] void warmStack() {
  volatile char pad[16384];
  for (size_t i = 0; i < sizeof pad; i += 64) pad[i] = 0;
}

void confine(benchmark::State& state) {
  bool filtered = true;
  for (auto _ : state) {
    int fds[2];
    if (::pipe(fds) != 0) {
      state.SkipWithError("pipe");
      return;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
      // The diagnostic stream is one of the two a confined process may
      // write to: the duration goes back through it.
      ::dup2(fds[1], STDERR_FILENO);
      // The pages Confine writes (its stack, errno) are made the child's own
      // first: a run has them already, a fresh fork would fault on each.
      warmStack();
      errno = 0;
      timespec start{}, end{};
      ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
      const platform::Confinement c = platform::Confine();
      ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
      const int64_t ns = c.filter ? (end.tv_sec - start.tv_sec) * 1000000000LL +
                                        (end.tv_nsec - start.tv_nsec)
                                  : -1;
      (void)!::write(STDERR_FILENO, &ns, sizeof ns);
      ::_exit(0);
    }
    ::close(fds[1]);
    int64_t ns = -1;
    const bool got = ::read(fds[0], &ns, sizeof ns) == sizeof ns;
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!got || ns < 0) {
      filtered = false;
      ns = 0;
    }
    state.SetIterationTime(static_cast<double>(ns) * 1e-9);
  }
  if (!filtered) state.SkipWithError("no filter was loaded (this build or this system)");
}
BENCHMARK(confine)->Name("Confine")->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
