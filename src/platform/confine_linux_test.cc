// Confinement against the real kernel, each case in a forked child: what a
// confined process can still do, what it is refused and how, and a system
// that refuses confinement. Where no allow-list is in force (the sanitizer
// build installs none, see confine_linux.cc), the refusals are not looked
// for.
#include <errno.h>
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <netinet/in.h>
#include <signal.h>
#include <stddef.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/confine.h"
#include "platform/net.h"

namespace platform {
namespace {

// How a forked child ended, and what it wrote to its diagnostic stream.
struct Ending {
  bool killed = false;  // by a signal, whose number is `code`
  int code = 0;         // the exit status when not killed
  std::string diagnostics;
};

// Runs `body` in a forked child whose stderr is a pipe; the child exits with
// what `body` returns.
Ending inChild(const std::function<int()>& body) {
  int pipe_fds[2];
  EXPECT_EQ(::pipe(pipe_fds), 0);
  (void)std::fflush(stderr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(pipe_fds[1], STDERR_FILENO);
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
    ::_exit(body());
  }
  ::close(pipe_fds[1]);
  Ending e;
  char buf[256];
  ssize_t n;
  while ((n = ::read(pipe_fds[0], buf, sizeof buf)) > 0) e.diagnostics.append(buf, n);
  ::close(pipe_fds[0]);
  int status = 0;
  EXPECT_EQ(::waitpid(pid, &status, 0), pid);
  e.killed = WIFSIGNALED(status);
  e.code = e.killed ? WTERMSIG(status) : WEXITSTATUS(status);
  return e;
}

// Whether a confined process here has the allow-list in force: not in a
// build without it, nor where the system refuses filters (qemu-user does,
// to keep the calls it makes for its guest). The end-to-end tests check that
// the real program has it.
bool filterInForce() {
  static const bool in_force = [] {
    Ending e = inChild([] { return Confine().filter ? 1 : 0; });
    return !e.killed && e.code == 1;
  }();
  return in_force;
}

utils::IP loopback6() {
  std::array<uint8_t, 16> a{};
  a[15] = 1;
  return utils::IP(a);
}

// A plain UDP socket on ::1 and its port.
int plainSocket(uint16_t* port) {
  int fd = ::socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in6 sa{};
  sa.sin6_family = AF_INET6;
  sa.sin6_addr = in6addr_loopback;
  socklen_t len = sizeof sa;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0)
    return -1;
  *port = ntohs(sa.sin6_port);
  return fd;
}

// What a run does around confinement: send on the bound socket, confine,
// receive on a thread started after it, write to the diagnostic stream,
// exit. Returns the number of the first step that failed, 0 when none did.
TEST(Confine, ConfinedProcessStillReceivesWritesAndExits) {
  Ending e = inChild([] {
    uint16_t peer_port = 0;
    const int peer = plainSocket(&peer_port);
    if (peer < 0) return 10;
    // A port that was free a moment ago, for the platform's own socket.
    uint16_t port = 0;
    ::close(plainSocket(&port));
    auto own = ListenUdp({loopback6(), port, ""});
    if (!own) return 11;

    // The SOLICIT leaves and its answer waits in the socket, both before
    // confinement, as in a run.
    const base::Bytes out{1, 2, 3};
    if (!(*own)->SendTo(out, {loopback6(), peer_port, ""})) return 20;
    uint8_t buf[16];
    if (::recv(peer, buf, sizeof buf, 0) != 3) return 21;
    sockaddr_in6 to{};
    to.sin6_family = AF_INET6;
    to.sin6_addr = in6addr_loopback;
    to.sin6_port = htons(port);
    const uint8_t answer[] = {4, 5};
    if (::sendto(peer, answer, sizeof answer, 0, reinterpret_cast<sockaddr*>(&to), sizeof to) != 2)
      return 22;

    const Confinement c = Confine();
    if (!c.no_new_privs || !c.capabilities) return 30;
    if (c.filter && !ConfineFilterBuilt()) return 31;
    if (::geteuid() == 0 && !c.bounding) return 32;

    bool received = false;
    std::thread reader([&] {
      auto in = (*own)->Receive();
      received = in && *in == base::Bytes{4, 5};
    });
    reader.join();
    if (!received) return 40;

    (void)std::fputs("still written\n", stderr);
    (void)std::fflush(stderr);
    return 0;
  });
  EXPECT_FALSE(e.killed) << "signal " << e.code;
  EXPECT_EQ(e.code, 0) << "first failed step";
  EXPECT_EQ(e.diagnostics, "still written\n");
}

// The calls an exploit wants kill the process (SIGSYS); a call nobody
// foresaw fails with EPERM and the process goes on; abort() still ends it
// with SIGABRT (the filter lets the process signal itself and no other).
TEST(Confine, RefusedCallsKillOrFail) {
  if (!filterInForce()) GTEST_SKIP() << "no allow-list in force in this build or on this system";
  struct Case {
    const char* name;
    std::function<int()> call;  // its errno, or 0 when it succeeded
    int signal = SIGSYS;        // the signal that ends the child
  };
  auto result = [](long r) { return r < 0 ? errno : 0; };
  const Case killed[] = {
      {"execve", [] {
         char* const argv[] = {const_cast<char*>("/bin/true"), nullptr};
         ::execve("/bin/true", argv, nullptr);
         return errno;
       }},
      {"open a file", [&] { return result(::open("/dev/null", O_RDONLY)); }},
      {"fork", [&] { return result(::fork()); }},
      {"new socket", [&] { return result(::socket(AF_INET6, SOCK_DGRAM, 0)); }},
      {"ptrace", [&] { return result(::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr)); }},
      {"executable memory", [] {
         void* p = ::mmap(nullptr, 4096, PROT_READ | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
         return p == MAP_FAILED ? errno : 0;
       }},
      {"abort", [] {
         std::abort();
         return 0;
       }, SIGABRT},
  };
  for (const Case& c : killed) {
    SCOPED_TRACE(c.name);
    Ending e = inChild([&] {
      (void)Confine();
      return 100 + c.call();
    });
    EXPECT_TRUE(e.killed) << "exited with " << e.code;
    EXPECT_EQ(e.code, c.signal);
  }

  const Case refused[] = {
      {"a call nobody foresaw", [] {
         utsname u;
         return ::uname(&u) == 0 ? 0 : errno;
       }},
      // Signal 0 only asks whether the parent exists.
      {"signal another process", [&] { return result(::kill(::getppid(), 0)); }},
      // A run sends its one SOLICIT before confinement.
      {"send", [&] {
         const int fd = 1;  // the call is refused before the descriptor is looked at
         return result(::sendto(fd, "x", 1, 0, nullptr, 0));
       }},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    Ending e = inChild([&] {
      (void)Confine();
      return c.call();
    });
    EXPECT_FALSE(e.killed) << "signal " << e.code;
    EXPECT_EQ(e.code, EPERM);
  }
}

// The capture reader's list: its one input may be read and sought, any
// other descriptor may not be read, its output goes out, and what an
// exploit wants still kills it, threads included (a reader starts none).
TEST(Confine, CaptureReaderReadsOnlyItsInput) {
  if (!filterInForce()) GTEST_SKIP() << "no allow-list in force in this build or on this system";
  // The input and another pipe, both holding a byte.
  struct Fds {
    int input;
    int other_read;
    int other_write;
  };
  struct Case {
    const char* name;
    std::function<int(const Fds&)> call;  // its errno, or 0 when it succeeded
    int want;                             // the errno, 0, or -SIGSYS for a kill
  };
  auto result = [](long r) { return r < 0 ? errno : 0; };
  const Case cases[] = {
      {"read the input", [](const Fds& f) {
         char c;
         return ::read(f.input, &c, 1) == 1 && c == 'x' ? 0 : 99;
       }, 0},
      // A pipe cannot be sought: the call is made, and the kernel refuses it.
      {"seek the input", [&](const Fds& f) { return result(::lseek(f.input, 0, SEEK_CUR)); },
       ESPIPE},
      {"read another descriptor", [&](const Fds& f) {
         char c;
         return result(::read(f.other_read, &c, 1));
       }, EPERM},
      {"write the output", [](const Fds&) {
         return ::write(STDERR_FILENO, "out\n", 4) == 4 ? 0 : 99;
       }, 0},
      {"write another descriptor", [&](const Fds& f) {
         return result(::write(f.other_write, "x", 1));
       }, EPERM},
      {"send", [&](const Fds& f) { return result(::sendto(f.input, "x", 1, 0, nullptr, 0)); },
       EPERM},
      {"start a thread", [](const Fds&) {
         std::thread([] {}).join();
         return 0;
       }, -SIGSYS},
      {"open a file", [&](const Fds&) { return result(::open("/dev/null", O_RDONLY)); }, -SIGSYS},
      {"new socket", [&](const Fds&) { return result(::socket(AF_INET6, SOCK_DGRAM, 0)); },
       -SIGSYS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ending e = inChild([&] {
      int input[2], other[2];
      if (::pipe(input) != 0 || ::pipe(other) != 0) return 100;
      if (::write(input[1], "x", 1) != 1 || ::write(other[1], "y", 1) != 1) return 101;
      const Confinement conf = ConfineCaptureReader(input[0]);
      if (!conf.no_new_privs || !conf.capabilities || !conf.filter) return 102;
      return c.call({input[0], other[0], other[1]});
    });
    if (c.want < 0) {
      EXPECT_TRUE(e.killed) << "exited with " << e.code;
      EXPECT_EQ(e.code, -c.want);
    } else {
      EXPECT_FALSE(e.killed) << "signal " << e.code;
      EXPECT_EQ(e.code, c.want);
    }
  }
}

// A system that refuses every step (here a filter of the test's own that
// answers prctl and seccomp with EPERM, as a locked-down container may):
// Confine says so, prints nothing, and the process goes on as before.
TEST(Confine, RefusingSystemLeavesTheProcessAsItWas) {
  Ending e = inChild([] {
    // Loading the stand-in needs no_new_privs (or CAP_SYS_ADMIN).
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return 10;
    sock_filter code[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_prctl, 2, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_seccomp, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
    };
    sock_fprog prog{static_cast<unsigned short>(std::size(code)), code};
    if (::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &prog) != 0) return 11;

    const Confinement c = Confine();
    if (c.no_new_privs || c.bounding || c.filter) return 20;
    // Still open to everything the stand-in allows.
    const int fd = ::open("/dev/null", O_RDONLY);
    if (fd < 0) return 30;
    ::close(fd);
    return 0;
  });
  // A system that takes no filter at all, such as qemu-user (it refuses the
  // call so that a guest cannot disable the calls it needs), cannot stage
  // the refusal.
  if (!e.killed && e.code == 11) GTEST_SKIP() << "this system takes no seccomp filter";
  EXPECT_FALSE(e.killed) << "signal " << e.code;
  EXPECT_EQ(e.code, 0) << "first failed step";
  EXPECT_EQ(e.diagnostics, "");
}

}  // namespace
}  // namespace platform
