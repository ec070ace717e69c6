/*
 * Replaces the global operator new and delete of the program and counts allocations on threads
 * where a counter is alive. The forms of new all end in Allocate or AllocateAligned, which raise
 * the thread's total while counting is on; a TAllocationCounter turns counting on and reports the
 * rise since its creation. Direct calls of malloc are not counted.
 */
#include "support/alloc_counter.h"

#include <cstdlib>
#include <new>

namespace {

thread_local size_t tAllocations = 0;
// A depth instead of a flag, so that the end of an inner counter leaves counting on for the outer
// one.
thread_local int tCounting = 0;

void* Allocate(size_t size) {
  if (tCounting > 0) ++tAllocations;
  // malloc may return null for 0 bytes, which would look like a failure, while operator new must
  // return a real pointer.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

void* AllocateAligned(size_t size, std::align_val_t align) {
  if (tCounting > 0) ++tAllocations;
  size_t alignment = static_cast<size_t>(align);
  // Rounds up to a multiple of the alignment, as aligned_alloc expects: 20 bytes at alignment 16
  // become (20 + 15) / 16 * 16 = 32. A size of 0 stays 0 and is replaced by one alignment below.
  size_t rounded = (size + alignment - 1) / alignment * alignment;
  if (void* p = std::aligned_alloc(alignment, rounded == 0 ? alignment : rounded)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(size_t size) {
  return Allocate(size);
}
void* operator new[](size_t size) {
  return Allocate(size);
}
void* operator new(size_t size, std::align_val_t align) {
  return AllocateAligned(size, align);
}
void* operator new[](size_t size, std::align_val_t align) {
  return AllocateAligned(size, align);
}
// The nothrow forms too: sanitizer runtimes supply their own, which must not pair with our free.
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  // An exception leaving this noexcept function would end the program, so failure becomes null.
  try {
    return Allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void* operator new(size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
  try {
    return AllocateAligned(size, align);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](size_t size, std::align_val_t align, const std::nothrow_t& tag) noexcept {
  return operator new(size, align, tag);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, size_t) noexcept {
  std::free(p);
}
// Memory from aligned_alloc is released with free too, so the aligned forms need no separate path.
void operator delete(void* p, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete(void* p, size_t, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, size_t, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  std::free(p);
}

namespace korvane::test {

// The total is remembered, not reset, so counters can nest: after 3 allocations an inner one
// starts at 3, and 2 more give it 2 and the outer one 5.
TAllocationCounter::TAllocationCounter() : start_(tAllocations) {
  ++tCounting;
}
TAllocationCounter::~TAllocationCounter() {
  --tCounting;
}
// Reads the calling thread's total, so it is meaningful only on the thread that made the counter.
size_t TAllocationCounter::Count() const {
  return tAllocations - start_;
}

}  // namespace korvane::test
