// First-fit allocator over the module's static heap arena. Blocks carry an
// 8-byte header (size, free flag); neighbours are merged on release.
#include "ModHeap.h"

#include "LM_Phapi.h"

namespace modheap {
namespace {

struct Header {
  u32 size;  // payload bytes, multiple of 8
  u32 free;
};

alignas(16) u8 g_arena[kCapacity];
bool g_ready = false;
Stats g_stats = {kCapacity, 0, 0, 0, 0};

Header* First() { return reinterpret_cast<Header*>(g_arena); }
Header* Next(Header* h) {
  u8* n = reinterpret_cast<u8*>(h) + sizeof(Header) + h->size;
  return n < g_arena + kCapacity ? reinterpret_cast<Header*>(n) : nullptr;
}

void Setup() {
  Header* h = First();
  h->size = kCapacity - sizeof(Header);
  h->free = 1;
  g_ready = true;
}

}  // namespace

void* Alloc(u32 bytes) {
  if (!g_ready) Setup();
  u32 need = (bytes + 7u) & ~7u;
  if (need == 0) need = 8;
  if (bytes > kCapacity) need = kCapacity;  // cannot fit; avoids wrap-around
  for (Header* h = First(); h; h = Next(h)) {
    if (!h->free || h->size < need) continue;
    if (h->size >= need + sizeof(Header) + 8) {
      Header* rest = reinterpret_cast<Header*>(reinterpret_cast<u8*>(h) + sizeof(Header) + need);
      rest->size = h->size - need - sizeof(Header);
      rest->free = 1;
      h->size = need;
    }
    h->free = 0;
    g_stats.used += h->size + sizeof(Header);
    if (g_stats.used > g_stats.peak) g_stats.peak = g_stats.used;
    ++g_stats.live_blocks;
    return h + 1;
  }
  ++g_stats.failures;
  LM_Phapi::ExceptionThrow(552, __LINE__, "..\\ModHeap", "module heap exhausted");
  return nullptr;
}

void Free(void* p) {
  if (!p) return;
  Header* h = static_cast<Header*>(p) - 1;
  if (h->free) return;
  h->free = 1;
  g_stats.used -= h->size + sizeof(Header);
  --g_stats.live_blocks;
  // Merge every run of free neighbours.
  for (Header* a = First(); a; a = Next(a)) {
    if (!a->free) continue;
    for (Header* b = Next(a); b && b->free; b = Next(a)) a->size += sizeof(Header) + b->size;
  }
}

Stats GetStats() { return g_stats; }

void ResetPeak() { g_stats.peak = g_stats.used; }

}  // namespace modheap
