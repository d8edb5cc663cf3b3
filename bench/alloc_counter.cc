// Replaces the global operator new and delete of the benchmark binary so that
// each benchmark can report its heap allocations per iteration. The array and
// nothrow forms of the standard library call these, so they are counted too.
// The count is per thread: a benchmark reads the count of the thread it runs
// on, and no lock or atomic instruction is added to the allocations it times.
#include <cstdlib>
#include <new>

#include "alloc_counter.h"

namespace {

thread_local uint64_t allocations = 0;

}  // namespace

namespace bench {

uint64_t AllocationCount() { return allocations; }

}  // namespace bench

void* operator new(std::size_t size) {
  ++allocations;
  if (size == 0) size = 1;
  if (void* p = std::malloc(size)) return p;
  throw std::bad_alloc();
}

void* operator new[](std::size_t size) { return ::operator new(size); }

void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
