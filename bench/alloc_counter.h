// Heap allocations made by the calling thread, counted by the global
// operator new of the benchmark binary (alloc_counter.cc).
#pragma once

#include <cstdint>

namespace bench {

uint64_t AllocationCount();

}  // namespace bench
