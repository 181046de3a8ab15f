// The blank-page rule: a page whose raw bytes are all 0xFF is left out on
// every socket, so blank image pages stay erased. Most schemes apply it only
// while the host programs (any other operation, verify included, gets the
// page as it is); a scheme whose blank blocks may hold other blocks' data
// applies it in every operation.
#pragma once
#include "ProgAPI.h"

namespace blank_page {

// One raw page of 0xFF from the module heap; null when it has no room.
unsigned char* NewBlank(u32 bytes);
void DeleteBlank(unsigned char*& blank, u32 bytes);

// Nulls the four slots (and writes the debug line) when the `bytes` at
// data[0] equal `blank`. True when it did.
bool SkipBlank(const unsigned char* blank, u32 bytes, unsigned char* data[4], u32 blk, u32 page);

// SkipBlank while the host is programming only.
bool SkipWhileProgramming(FlashProgAPI* host, const unsigned char* blank, u32 bytes, unsigned char* data[4],
                          u32 blk, u32 page);

}  // namespace blank_page
