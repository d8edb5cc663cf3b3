#include <malloc.h>
#include <sched.h>
#include <signal.h>

#include "platform/process.h"

namespace platform {

void InitProcess() {
  // A write to a pipe whose reader has gone fails with EPIPE instead of
  // killing the process; the writers ignore the failure and the run goes on.
  (void)::signal(SIGPIPE, SIG_IGN);
  (void)mallopt(M_ARENA_MAX, 1);
  // Pinning is an optimisation: a CPU that cannot be named, or a mask the
  // system refuses, leaves the process where the scheduler put it.
  const int cpu = sched_getcpu();
  if (cpu >= 0 && cpu < CPU_SETSIZE) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    (void)sched_setaffinity(0, sizeof one, &one);
  }
}

}  // namespace platform
