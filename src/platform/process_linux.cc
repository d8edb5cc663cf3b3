#include <malloc.h>
#include <sched.h>

#include "platform/process.h"

namespace platform {

void InitProcess() {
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
