// The module's own heap: a fixed arena behind every heap allocation the module
// makes itself. Running out is reported and answered with null, never a crash.
#pragma once
#include <new>
#include "lm_types.h"

namespace modheap {

constexpr u32 kCapacity = 108264;

struct Stats {
  u32 capacity;
  u32 used;        // bytes in live blocks, headers included
  u32 peak;
  u32 live_blocks;
  u32 failures;    // requests that could not be served
};

void* Alloc(u32 bytes);  // null when the arena cannot serve it
void Free(void* p);      // null is ignored
Stats GetStats();
void ResetPeak();  // the peak from now on (what one job needs)

// Value-initialised array of n elements, or null.
template <class T>
T* NewArray(u32 n) {
  void* p = Alloc(static_cast<u32>(sizeof(T)) * (n ? n : 1));
  if (!p) return nullptr;
  T* a = static_cast<T*>(p);
  for (u32 i = 0; i < n; ++i) new (a + i) T();
  return a;
}
template <class T>
void DeleteArray(T* a, u32 n) {
  if (!a) return;
  for (u32 i = 0; i < n; ++i) a[i].~T();
  Free(a);
}

}  // namespace modheap
