#pragma once

#include <cstddef>

namespace korvane::test {

// Counts heap allocations made by the calling thread while a scope is alive; the test
// program replaces the global operator new for this.
class TAllocationCounter {
 public:
  TAllocationCounter();
  ~TAllocationCounter();
  TAllocationCounter(const TAllocationCounter&) = delete;
  TAllocationCounter& operator=(const TAllocationCounter&) = delete;
  size_t Count() const;

 private:
  size_t start_;
};

}  // namespace korvane::test
