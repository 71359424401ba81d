// SPDX-License-Identifier: Zlib
#include "tests/alloc_watch.h"

#include "platform/errors.h"

#include <atomic>
#include <cstdlib>
#include <new>

#ifdef _WIN32
#include <malloc.h>
#endif

namespace {

// Every replaced operator new ends in Allocate, which counts the request, raises the recorded
// maximum and may refuse it before malloc or an aligned allocation serves it. The deletes go to
// Release or, for aligned blocks, to ReleaseAligned, so each block returns to the allocator family
// it came from. The counters are global to the process, so requests from other threads and from
// library code that reaches these operators count as well.
std::atomic<long> Count{0};
std::atomic<std::size_t> Largest{0};
constexpr std::size_t NeverFail = ~std::size_t(0);
std::atomic<std::size_t> FailFrom{NeverFail};

void* Allocate(std::size_t Size, std::size_t Align) {
  // Counted before the failure test below, so refused requests show in the count and in the
  // largest size too.
  Count.fetch_add(1, std::memory_order_relaxed);
  std::size_t Seen = Largest.load(std::memory_order_relaxed);
  // A failed exchange reloads Seen, so the loop also ends once another thread has stored a size at
  // least as large.
  while (Size > Seen && !Largest.compare_exchange_weak(Seen, Size, std::memory_order_relaxed)) {
  }
  if (Size >= FailFrom.load(std::memory_order_relaxed))
    return nullptr;
  // A new of 0 bytes must give a non-null pointer, while malloc(0) may return null, which would be
  // taken for a failure.
  if (Size == 0)
    Size = 1;
  if (Align == 0)
    return std::malloc(Size);
#ifdef _WIN32
  // The Windows C library has no aligned_alloc; its aligned blocks go back
  // through _aligned_free (ReleaseAligned).
  return _aligned_malloc(Size, Align);
#else
  // The size is rounded up to a multiple of the alignment, as aligned_alloc asks: 10 bytes at 16
  // become 25 / 16 * 16 = 16.
  return std::aligned_alloc(Align, (Size + Align - 1) / Align * Align);
#endif
}

// Out of line, so the compiler does not pair the free with the new of its
// caller and warn of a mismatch: every allocation here is a malloc.
[[gnu::noinline]] void Release(void* P) noexcept {
  std::free(P);
}

// The same for a block of an aligned new.
[[gnu::noinline]] void ReleaseAligned(void* P) noexcept {
#ifdef _WIN32
  _aligned_free(P);
#else
  std::free(P);
#endif
}

} // namespace

void ResetAllocationWatch() {
  Count = 0;
  Largest = 0;
  FailFrom = NeverFail;
}

void FailAllocationsFrom(std::size_t Size) {
  FailFrom = Size;
}

long AllocationCount() {
  return Count;
}

std::size_t LargestAllocation() {
  return Largest;
}

std::string WhatFailingAllocationsRaise(std::size_t Size, const std::function<void()>& Run) {
  ResetAllocationWatch();
  // Must follow the reset, which would set the limit back to NeverFail.
  FailAllocationsFrom(Size);
  std::string Got;
  try {
    Run();
    // The limit still holds while Got is filled here and in the handlers, so Size must be larger
    // than these short texts need.
    Got = "no error";
  } catch (const EOutOfResources& E) {
    Got = E.Message();
  } catch (const std::exception& E) {
    Got = std::string("another error: ") + E.what();
  }
  // This clears the count and the largest size too, so neither can be read for Run afterwards.
  ResetAllocationWatch();
  return Got;
}

void* operator new(std::size_t Size) {
  if (void* P = Allocate(Size, 0))
    return P;
  throw std::bad_alloc();
}
void* operator new[](std::size_t Size) {
  return operator new(Size);
}
void* operator new(std::size_t Size, const std::nothrow_t&) noexcept {
  return Allocate(Size, 0);
}
void* operator new[](std::size_t Size, const std::nothrow_t&) noexcept {
  return Allocate(Size, 0);
}
void* operator new(std::size_t Size, std::align_val_t Align) {
  if (void* P = Allocate(Size, std::size_t(Align)))
    return P;
  throw std::bad_alloc();
}
void* operator new[](std::size_t Size, std::align_val_t Align) {
  return operator new(Size, Align);
}
void operator delete(void* P) noexcept {
  Release(P);
}
void operator delete[](void* P) noexcept {
  Release(P);
}
void operator delete(void* P, std::size_t) noexcept {
  Release(P);
}
void operator delete[](void* P, std::size_t) noexcept {
  Release(P);
}
void operator delete(void* P, std::align_val_t) noexcept {
  ReleaseAligned(P);
}
void operator delete[](void* P, std::align_val_t) noexcept {
  ReleaseAligned(P);
}
void operator delete(void* P, std::size_t, std::align_val_t) noexcept {
  ReleaseAligned(P);
}
void operator delete[](void* P, std::size_t, std::align_val_t) noexcept {
  ReleaseAligned(P);
}
