#pragma once
// Counts the heap allocations made through operator new on this thread while a scope is open
// (the replacement operators are in AllocationCounter.cpp).

#include <cstddef>

namespace enginetest {

class AllocationCounter {
 public:
  AllocationCounter();
  ~AllocationCounter();
  AllocationCounter(const AllocationCounter&) = delete;
  AllocationCounter& operator=(const AllocationCounter&) = delete;
  size_t count() const;

 private:
  size_t m_start;
};

}  // namespace enginetest
