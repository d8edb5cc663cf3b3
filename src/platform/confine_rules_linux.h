// The allow-list of a confined process, built with libseccomp. It is built
// when pdscout is built (confine_filter_gen writes the BPF program into the
// source of confine_linux.cc), not when it runs: building it at run time
// costs more than the rest of a run's start-up (see the README).
#pragma once

#include <linux/filter.h>

#include <cstdint>
#include <vector>

namespace platform {

// What the filter compares tgkill's first argument (the target process)
// with; Confine puts the process's own ID in its place. Above any process
// ID the kernel hands out (at most 2^22).
inline constexpr uint32_t kConfinePidPlaceholder = 0x50494421;

// The allow-list for the architecture this runs on, as a BPF program; empty
// when libseccomp cannot build it.
std::vector<sock_filter> BuildConfineFilter();

}  // namespace platform
