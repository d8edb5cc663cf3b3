// The allow-lists, built with libseccomp for the architecture this runs on.
// There are two: the probe's, and the capture reader's (pdscout-decode).
// They share one core; each adds what its own run does after confinement.
//
// The core (x86-64 and AArch64 system call names):
//
//   allowed                       why the rest of a run makes the call
//   recvfrom, recvmsg             reading a socket: the probe's bound socket,
//                                 the capture's packet socket when libpcap
//                                 has no ring
//   write, writev: fd 1 and 2     output, log lines and the report; glibc's
//                                 own fatal messages (writev) before it aborts
//   futex                         the exchange's lock and condition waits
//   clock_nanosleep, nanosleep,   timed sleeps, and the restart of a wait
//     restart_syscall             that a signal interrupted
//   clock_gettime, clock_getres,  the clocks; the vDSO answers these without
//     gettimeofday, time          a system call unless the clock source
//                                 forces it (some virtual machines)
//   brk, mmap, munmap, mremap,    the heap and thread stacks; mmap and
//     mprotect, madvise           mprotect only without PROT_EXEC
//   rseq, set_robust_list,        glibc's set-up of a new thread; signal
//     rt_sigprocmask,             handlers (the capture reader's Ctrl-C)
//     rt_sigaction, rt_sigreturn
//   exit, exit_group              thread exit and process exit
//   getpid, gettid, tgkill to     abort(): a failed assertion or an uncaught
//     this process only           exception still ends in SIGABRT (the
//                                 filter holds a placeholder that Confine
//                                 replaces with the process's ID)
//
// The probe's list adds:
//
//   clone with CLONE_THREAD       the receive thread starts after confinement
//   clone3, answered ENOSYS       its flags sit in memory where the filter
//                                 cannot see them; glibc then falls back to
//                                 clone, whose flags it can
//
// The capture reader's list adds, for its one input (a capture file,
// standard input or the live capture's packet socket; the filter holds a
// placeholder that ConfineCaptureReader replaces with its descriptor):
//
//   read, lseek: the input        reading the file or pipe; the position
//                                 where a cut capture ends
//   poll, ppoll                   libpcap's wait for the packet ring
//   getsockopt, getsockname,      libpcap's look at the link when the socket
//     ioctl SIOCGIFFLAGS: the     reports an error: whether the interface
//     input                       went down or went away
//
// and no threads: clone and clone3 kill it. libpcap's Ctrl-C wake-up (a
// write to its eventfd) is refused; the signal interrupts the wait anyway,
// and the wait times out every 200 ms.
//
// In both lists the process is killed for the calls an exploit wants:
//
//   execve, execveat, fork,       running another program, new processes
//     vfork, clone without
//     CLONE_THREAD
//   ptrace, process_vm_readv,     reaching into another process
//     process_vm_writev
//   open, openat, openat2,        opening files
//     creat, open_by_handle_at
//   socket, socketpair, connect,  new sockets, new peers, new ports
//     bind
//   mmap, mprotect,               making memory executable
//     pkey_mprotect with
//     PROT_EXEC
//   io_uring_setup                its operations (open, connect...) bypass
//                                 the filter
//
//   everything else               refused with EPERM, so that a call nobody
//                                 foresaw in a library becomes an error
//                                 message, never a crash. Sending is among
//                                 them: the probe's SOLICIT has left before
//                                 confinement, with its transaction ID drawn
//                                 (getrandom) and its interface chosen
//                                 (setsockopt), and the probe sends once;
//                                 the capture reader sends nothing, and
//                                 cannot write to its packet socket either
//
// The lists come from strace -f over every way a run can go after
// confinement: for the probe, report, trace, -s, each fatal line, the wait
// running out, hostile and flooding datagrams; for the capture reader, each
// output form over files, standard input and a truncated file, and a live
// capture stopped by -c, by Ctrl-C and by its interface going down. A call of
// another architecture's system-call table (the 32-bit entry on x86-64)
// kills the process: the filter knows only the native one.
#include "platform/confine_rules_linux.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/mman.h>
#include <unistd.h>

#include <initializer_list>

namespace platform {

namespace {

// Owns a libseccomp filter context.
class Filter {
 public:
  Filter() : ctx_(seccomp_init(SCMP_ACT_ERRNO(EPERM))) {
    // System-call numbers in a binary tree instead of one long chain: the
    // kernel, when it loads the filter, runs it for every system call to
    // find the ones it may allow without running it again, and a chain
    // walked to its end for most of them made the load a third dearer.
    if (ctx_ != nullptr) (void)seccomp_attr_set(ctx_, SCMP_FLTATR_CTL_OPTIMIZE, 2);
  }
  ~Filter() {
    if (ctx_ != nullptr) seccomp_release(ctx_);
  }
  Filter(const Filter&) = delete;
  Filter& operator=(const Filter&) = delete;
  scmp_filter_ctx get() const { return ctx_; }

 private:
  scmp_filter_ctx ctx_;
};

// Adds one rule; a call that does not exist on this architecture (open,
// fork and vfork on AArch64: a negative pseudo number) needs none.
template <class... Args>
bool add(scmp_filter_ctx ctx, uint32_t action, int nr, Args... args) {
  if (nr < 0) return true;
  return seccomp_rule_add(ctx, action, nr, sizeof...(Args), args...) == 0;
}

// Adds the rules both lists share (see the top of this file).
bool addCore(scmp_filter_ctx ctx) {
  constexpr uint32_t kAllow = SCMP_ACT_ALLOW;
  constexpr uint32_t kKill = SCMP_ACT_KILL_PROCESS;
  bool ok = true;

  for (int nr : {SCMP_SYS(recvfrom), SCMP_SYS(recvmsg), SCMP_SYS(futex),
                 SCMP_SYS(clock_nanosleep), SCMP_SYS(nanosleep), SCMP_SYS(restart_syscall),
                 SCMP_SYS(clock_gettime), SCMP_SYS(clock_getres), SCMP_SYS(gettimeofday),
                 SCMP_SYS(time), SCMP_SYS(brk), SCMP_SYS(munmap),
                 SCMP_SYS(mremap), SCMP_SYS(madvise), SCMP_SYS(rseq), SCMP_SYS(set_robust_list),
                 SCMP_SYS(rt_sigprocmask), SCMP_SYS(rt_sigaction), SCMP_SYS(rt_sigreturn),
                 SCMP_SYS(exit), SCMP_SYS(exit_group), SCMP_SYS(getpid), SCMP_SYS(gettid)})
    ok = ok && add(ctx, kAllow, nr);

  for (int fd : {STDOUT_FILENO, STDERR_FILENO}) {
    ok = ok && add(ctx, kAllow, SCMP_SYS(write), SCMP_A0(SCMP_CMP_EQ, static_cast<scmp_datum_t>(fd)));
    ok = ok && add(ctx, kAllow, SCMP_SYS(writev), SCMP_A0(SCMP_CMP_EQ, static_cast<scmp_datum_t>(fd)));
  }
  ok = ok && add(ctx, kAllow, SCMP_SYS(tgkill), SCMP_A0(SCMP_CMP_EQ, kConfinePidPlaceholder));

  // Memory, never executable. (pkey_mprotect is not on the list at all.)
  for (int nr : {SCMP_SYS(mmap), SCMP_SYS(mprotect)}) {
    ok = ok && add(ctx, kAllow, nr, SCMP_A2(SCMP_CMP_MASKED_EQ, PROT_EXEC, 0));
    ok = ok && add(ctx, kKill, nr, SCMP_A2(SCMP_CMP_MASKED_EQ, PROT_EXEC, PROT_EXEC));
  }
  ok = ok && add(ctx, kKill, SCMP_SYS(pkey_mprotect),
                 SCMP_A2(SCMP_CMP_MASKED_EQ, PROT_EXEC, PROT_EXEC));

  for (int nr : {SCMP_SYS(execve), SCMP_SYS(execveat), SCMP_SYS(fork), SCMP_SYS(vfork),
                 SCMP_SYS(ptrace), SCMP_SYS(process_vm_readv), SCMP_SYS(process_vm_writev),
                 SCMP_SYS(open), SCMP_SYS(openat), SCMP_SYS(openat2), SCMP_SYS(creat),
                 SCMP_SYS(open_by_handle_at), SCMP_SYS(socket), SCMP_SYS(socketpair),
                 SCMP_SYS(connect), SCMP_SYS(bind), SCMP_SYS(io_uring_setup)})
    ok = ok && add(ctx, kKill, nr);
  return ok;
}

// The probe: threads, never processes. The flags are clone's first argument
// on x86-64 and AArch64. A thread shares the caller's memory, files and
// filter, so it can do nothing the caller could not.
bool addProbe(scmp_filter_ctx ctx) {
  bool ok = add(ctx, SCMP_ACT_ALLOW, SCMP_SYS(clone),
                SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD, CLONE_THREAD));
  ok = ok && add(ctx, SCMP_ACT_KILL_PROCESS, SCMP_SYS(clone),
                 SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD, 0));
  return ok && add(ctx, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3));
}

// The capture reader: its one input, and no threads.
bool addCaptureReader(scmp_filter_ctx ctx) {
  const auto input = SCMP_A0(SCMP_CMP_EQ, kConfineInputPlaceholder);
  bool ok = true;
  for (int nr : {SCMP_SYS(read), SCMP_SYS(lseek), SCMP_SYS(getsockopt), SCMP_SYS(getsockname)})
    ok = ok && add(ctx, SCMP_ACT_ALLOW, nr, input);
  ok = ok && add(ctx, SCMP_ACT_ALLOW, SCMP_SYS(ioctl), input,
                 SCMP_A1(SCMP_CMP_EQ, static_cast<scmp_datum_t>(SIOCGIFFLAGS)));
  for (int nr : {SCMP_SYS(poll), SCMP_SYS(ppoll)}) ok = ok && add(ctx, SCMP_ACT_ALLOW, nr);
  for (int nr : {SCMP_SYS(clone), SCMP_SYS(clone3)}) ok = ok && add(ctx, SCMP_ACT_KILL_PROCESS, nr);
  return ok;
}

}  // namespace

std::vector<sock_filter> BuildConfineFilter(AllowList list) {
  Filter filter;
  if (filter.get() == nullptr || !addCore(filter.get())) return {};
  if (!(list == AllowList::kProbe ? addProbe(filter.get()) : addCaptureReader(filter.get())))
    return {};
  // libseccomp writes the program to a descriptor; a pipe holds a filter
  // this size many times over.
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return {};
  std::vector<uint8_t> bytes;
  bool written = seccomp_export_bpf(filter.get(), fds[1]) == 0;
  ::close(fds[1]);
  uint8_t buf[4096];
  ssize_t n;
  while ((n = ::read(fds[0], buf, sizeof buf)) > 0) bytes.insert(bytes.end(), buf, buf + n);
  ::close(fds[0]);
  if (!written || n < 0 || bytes.empty() || bytes.size() % sizeof(sock_filter) != 0) return {};
  std::vector<sock_filter> program(bytes.size() / sizeof(sock_filter));
  for (size_t i = 0; i < program.size(); ++i)
    __builtin_memcpy(&program[i], bytes.data() + i * sizeof(sock_filter), sizeof(sock_filter));
  return program;
}

}  // namespace platform
