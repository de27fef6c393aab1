// Replaces the plain and nothrow forms of the global operators new and delete (the aligned
// forms stay the library's, and pair among themselves).

#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace {

// Runs on without ever being reset; a counter remembers where it started and subtracts. Being
// thread-local, it needs no lock and ignores other threads.
thread_local size_t t_allocations = 0;
// The number of open scopes, not a flag, so closing an inner scope leaves an outer one counting.
thread_local int t_counting = 0;

void* Allocate(std::size_t size) {
  if (t_counting > 0) ++t_allocations;
  // malloc(0) may return null, but operator new must give a real pointer for size 0.
  if (size == 0) size = 1;
  if (void* p = std::malloc(size)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) {
  return Allocate(size);
}
void* operator new[](std::size_t size) {
  return Allocate(size);
}
// Goes through Allocate so that nothrow requests are counted too, and turns its exception into
// null.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
// The size is not needed: free works from the pointer alone.
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}

namespace enginetest {

// With scopes opened at tallies 10 and 12, a tally of 15 reads as 5 in the outer and 3 in the
// inner.
AllocationCounter::AllocationCounter() : m_start(t_allocations) {
  ++t_counting;
}

AllocationCounter::~AllocationCounter() {
  --t_counting;
}

size_t AllocationCounter::count() const {
  return t_allocations - m_start;
}

}  // namespace enginetest
