// Linux: no_new_privs, every capability set emptied, and a seccomp-bpf
// allow-list.
//
// The list, and why each call is on it, is in confine_rules_linux.cc. It is
// built with libseccomp when pdscout is built (confine_filter_gen) and
// compiled in here as a BPF program, so a run loads it with one system call
// and carries no libseccomp: building it at run time took longer than the
// rest of a run's start-up.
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
// Loads the compiled-in allow-list with this process's ID in its
// placeholders, for every thread (TSYNC). Needs no_new_privs (or
// CAP_SYS_ADMIN). A kernel without seccomp, or before 4.14 (no
// kill-the-process action), refuses it.
bool loadFilter() {
  sock_filter program[std::size(kConfineFilter)];
  std::copy(std::begin(kConfineFilter), std::end(kConfineFilter), program);
  for (size_t slot : kConfinePidSlots) program[slot].k = static_cast<uint32_t>(::getpid());
  sock_fprog prog{static_cast<unsigned short>(std::size(program)), program};
  return ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_TSYNC, &prog) == 0;
}
#endif

}  // namespace

Confinement Confine() {
  Confinement c;
  c.no_new_privs = setNoNewPrivs();
  c.bounding = dropBoundingSet();
  c.capabilities = dropCapabilities();
#if PDSCOUT_SECCOMP_FILTER
  c.filter = loadFilter();
#endif
  return c;
}

bool ConfineFilterBuilt() { return PDSCOUT_SECCOMP_FILTER != 0; }

int ConfineFilterLength() {
#if PDSCOUT_SECCOMP_FILTER
  return static_cast<int>(std::size(kConfineFilter));
#else
  return -1;
#endif
}

}  // namespace platform
