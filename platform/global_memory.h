// Shared global memory blocks that another program of the same user can reach by
// their 16-bit handle (files in the runtime directory, mode 0600).
#pragma once

#include <cstddef>
#include <cstdint>

namespace wxr {

using GlobalHandle = std::uint16_t;

// A new block of size bytes (zero-filled when zeroInit); 0 on failure.
GlobalHandle GlobalAllocShared(std::size_t size, bool zeroInit = true);
// A new block of size bytes that starts with the n bytes at src (n <= size; the rest is
// zero), made in one go; 0 on failure.
GlobalHandle GlobalAllocSharedWith(std::size_t size, const void* src, std::size_t n);
// Copies up to n bytes of the block into dst; returns the number copied, -1 when there is no such block.
long GlobalReadBlock(GlobalHandle h, void* dst, std::size_t n);
// Copies n bytes into the block from its start; false when there is no such block or it is too small.
bool GlobalWriteBlock(GlobalHandle h, const void* src, std::size_t n);
// The block's size in bytes, -1 when there is no such block.
long GlobalBlockSize(GlobalHandle h);
// Frees (unlinks) the block.
void GlobalFreeShared(GlobalHandle h);

}  // namespace wxr
