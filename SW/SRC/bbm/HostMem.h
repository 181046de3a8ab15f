// Owner of a block of host memory (MemAlloc): gives it back through MemFree
// when it is replaced, reset or destroyed. It holds the pointer only, so a
// scheme object keeps its size; the memory goes back to the host registered
// with the host-service wrapper, the host every scheme is built with.
#pragma once
#include "LM_Phapi.h"

template <class T>
class HostMem {
 public:
  HostMem() = default;
  ~HostMem() { reset(); }
  HostMem(const HostMem&) = delete;
  HostMem& operator=(const HostMem&) = delete;

  // Takes a block the host gave (or null), giving back the one held before.
  HostMem& operator=(T* p) {
    if (p != p_) reset();
    p_ = p;
    return *this;
  }
  // Allocates n elements from `host`; null when the host has no memory or
  // the size does not fit the host's 32-bit request.
  T* Alloc(FlashProgAPI* host, u32 n) {
    if (n > 0xFFFFFFFFu / sizeof(T)) {
      reset();
      return nullptr;
    }
    *this = static_cast<T*>(host->MemAlloc(n * static_cast<u32>(sizeof(T))));
    return p_;
  }
  void reset() {
    if (p_ && LM_Phapi::Api()) LM_Phapi::Api()->MemFree(p_);
    p_ = nullptr;
  }

  T* get() const { return p_; }
  operator T*() const { return p_; }

 private:
  T* p_ = nullptr;
};
