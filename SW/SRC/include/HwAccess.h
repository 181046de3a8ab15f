// Access to controller-board registers and FPGA page memory.
// Every register or page-memory access of the module goes through these calls;
// on a real board each is one volatile access at the bus address, here they are
// bound to the platform's bus. Addresses are 32-bit bus addresses; register
// pointers handed out by the host carry the bus address as their value.
#pragma once
#include "lm_types.h"

namespace hw {

u8 Read8(u32 addr);
u16 Read16(u32 addr);
u32 Read32(u32 addr);
void Write8(u32 addr, u8 v);
void Write16(u32 addr, u16 v);
void Write32(u32 addr, u32 v);
// Block copies between module memory and bus memory (page memory).
void CopyToBus(u32 addr, const void* src, u32 len);
void CopyFromBus(void* dst, u32 addr, u32 len);
// Processor special-purpose register read (board detection uses 638).
u32 ReadSPR(u32 spr);

// Loops of accesses to one register, each the same bus cycles in the same
// order as the single accesses it stands for (on a board, the loop itself).
// Reads `addr` until (value & mask) == want, at most max_reads times and at
// least once; answers the last value read.
u32 Poll32(u32 addr, u32 mask, u32 want, u32 max_reads);
// A 16-bit write of each of the n bytes to `addr`, in order.
void WriteEach16(u32 addr, const u8* src, u32 n);
// For each of the n bytes: a 16-bit write of it to `data_addr`, then a
// 16-bit read of `result_addr`; answers the OR of the reads.
u16 CompareEach16(u32 data_addr, u32 result_addr, const u8* src, u32 n);
// 16-bit reads of `addr` while they answer `value`, at most max_reads of them
// and at least one; answers the number made, *last the last answer.
u32 ReadWhile16(u32 addr, u16 value, u32 max_reads, u16* last);

// Bus address carried by a register pointer.
template <class T>
inline u32 Addr(const volatile T* p) { return static_cast<u32>(reinterpret_cast<uintptr_t>(p)); }
template <class T>
inline T* Ptr(u32 addr) { return reinterpret_cast<T*>(static_cast<uintptr_t>(addr)); }

inline u16 Rd16(const volatile u16* p) { return Read16(Addr(p)); }
inline u32 Rd32(const volatile u32* p) { return Read32(Addr(p)); }
inline void Wr16(volatile u16* p, u16 v) { Write16(Addr(p), v); }
inline void Wr32(volatile u32* p, u32 v) { Write32(Addr(p), v); }

}  // namespace hw
