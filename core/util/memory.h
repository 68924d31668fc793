#pragma once
// Pixel-buffer allocation on the C heap, with the process-wide out-of-memory flag.

#include <cstddef>

namespace koru {

// malloc that returns null on failure (or for a zero size) and then raises the out-of-memory flag.
void* AllocPixels(size_t bytes);
// free for buffers from AllocPixels; null is allowed.
void FreePixels(void* p);

// Raised by every failed pixel allocation; the interface reads and clears it to warn the user.
bool IsOutOfMemory();
void SetOutOfMemory(bool on);

}  // namespace koru
