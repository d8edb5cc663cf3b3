// The allow-lists of a confined process, built with libseccomp. They are
// built when pdscout is built (confine_filter_gen writes the BPF programs
// into the source of confine_linux.cc), not when it runs: building one at
// run time costs more than the rest of a run's start-up (see the README).
#pragma once

#include <linux/filter.h>

#include <cstdint>
#include <vector>

namespace platform {

// What the filter compares tgkill's first argument (the target process)
// with; Confine puts the process's own ID in its place. Above any process
// ID the kernel hands out (at most 2^22).
inline constexpr uint32_t kConfinePidPlaceholder = 0x50494421;

// What the capture reader's list compares a descriptor with; its input's
// descriptor takes its place. Above any descriptor the kernel hands out
// (at most 2^30).
inline constexpr uint32_t kConfineInputPlaceholder = 0x49445421;

// Whose list (confine_rules_linux.cc has both, with the reasons).
enum class AllowList {
  kProbe,          // pdscout: reads its bound socket from a second thread
  kCaptureReader,  // pdscout-decode: reads one capture file, pipe or packet socket
};

// The allow-list for the architecture this runs on, as a BPF program; empty
// when libseccomp cannot build it.
std::vector<sock_filter> BuildConfineFilter(AllowList list);

}  // namespace platform
