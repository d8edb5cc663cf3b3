// Linux: no_new_privs, every capability set emptied, and a seccomp-bpf
// allow-list.
//
// The lists (the probe's and the capture reader's), and why each call is on
// them, are in confine_rules_linux.cc. They are built with libseccomp when
// pdscout is built (confine_filter_gen) and compiled in here as BPF
// programs, so a run loads one with one system call and carries no
// libseccomp: building it at run time took longer than the rest of a run's
// start-up.
//
// The sanitizer build empties the capability sets and sets no_new_privs but
// installs no filter: the sanitizer run-time's leak check runs the process
// under ptrace from a cloned helper, and its reports read /proc/self/maps and
// may start a symbolizer, which are exactly the calls the list kills.
#include <errno.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "platform/confine.h"

#if PDSCOUT_SECCOMP_FILTER
#include <linux/filter.h>
#include <linux/seccomp.h>

#include "confine_filter.inc"
#endif

namespace platform {

namespace {

bool setNoNewPrivs() { return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0; }

// Empties the bounding set, one capability at a time, up to the last one
// the kernel knows (past it: EINVAL). Needs CAP_SETPCAP, so it runs before
// the effective set is emptied; without it the first drop fails and the
// rest would too.
bool dropBoundingSet() {
  for (unsigned long cap = 0;; ++cap) {
    if (::prctl(PR_CAPBSET_DROP, cap, 0, 0, 0) == 0) continue;
    return errno == EINVAL && cap > 0;
  }
}

// Empties the effective, permitted and inheritable sets, which any thread
// may do without privilege. The ambient set can only hold what is both
// permitted and inheritable, so it empties with them; it is cleared first
// all the same (kernels before 4.3 have none).
bool dropCapabilities() {
  (void)::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
  __user_cap_header_struct header{};
  header.version = _LINUX_CAPABILITY_VERSION_3;
  header.pid = 0;
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  return ::syscall(SYS_capset, &header, data) == 0;
}

#if PDSCOUT_SECCOMP_FILTER
// Loads a compiled-in allow-list with this process's ID and the input's
// descriptor in their placeholders, for every thread (TSYNC). Needs
// no_new_privs (or CAP_SYS_ADMIN). A kernel without seccomp, or before 4.14
// (no kill-the-process action), refuses it.
template <size_t N, size_t P, size_t I>
bool loadFilter(const sock_filter (&filter)[N], const size_t (&pid_slots)[P],
                const size_t (&input_slots)[I], int input) {
  sock_filter program[N];
  std::copy(std::begin(filter), std::end(filter), program);
  for (size_t slot : pid_slots)
    if (slot < N) program[slot].k = static_cast<uint32_t>(::getpid());
  for (size_t slot : input_slots)
    if (slot < N) program[slot].k = static_cast<uint32_t>(input);
  sock_fprog prog{static_cast<unsigned short>(N), program};
  return ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_TSYNC, &prog) == 0;
}
#endif

// The steps both lists share; `load` installs the list.
template <class Load>
Confinement confine(Load load) {
  Confinement c;
  c.no_new_privs = setNoNewPrivs();
  c.bounding = dropBoundingSet();
  c.capabilities = dropCapabilities();
  c.filter = load();
  return c;
}

}  // namespace

Confinement Confine() {
  return confine([] {
#if PDSCOUT_SECCOMP_FILTER
    return loadFilter(kProbeFilter, kProbePidSlots, kProbeInputSlots, -1);
#else
    return false;
#endif
  });
}

Confinement ConfineCaptureReader(int input) {
  return confine([input] {
#if PDSCOUT_SECCOMP_FILTER
    return loadFilter(kCaptureReaderFilter, kCaptureReaderPidSlots, kCaptureReaderInputSlots,
                      input);
#else
    (void)input;
    return false;
#endif
  });
}

bool ConfineFilterBuilt() { return PDSCOUT_SECCOMP_FILTER != 0; }

}  // namespace platform
