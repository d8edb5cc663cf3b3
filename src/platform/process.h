// Process-wide set-up.
#pragma once

namespace platform {

// Process-wide settings, made first thing in main while only one thread
// runs. Linux:
// - SIGPIPE is ignored. Standard output and the diagnostic stream may be
//   pipes whose reader exits early; a write to such a pipe then fails, the
//   writers ignore the failure (the entry is lost) and the run goes on to
//   its normal exit status, where the signal would kill the process at its
//   first line, before it sent anything.
// - One malloc arena for the whole process. glibc gives every further thread
//   an arena of its own at its first allocation, reserving and trimming
//   address space while the main thread works; the probe's receive thread
//   allocates one datagram buffer per read, for which that set-up costs more
//   than it saves.
// - The process stays on the CPU it started on. Its two threads take turns
//   rather than work side by side (main sleeps while the receive thread
//   waits for and decodes the reply, and the other way round), so a second
//   CPU buys nothing, while every hand-over between CPUs (the receive
//   thread's start, the reply's delivery, the receive thread's end at exit)
//   is an inter-processor wake-up, which on a virtual machine costs up to a
//   few hundred microseconds. The other CPUs stay free for the server the
//   probe talks to, when that runs on the same host.
// Windows: nothing to do.
void InitProcess();

}  // namespace platform
