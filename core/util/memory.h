#pragma once
// Pixel-buffer allocation, with the process-wide out-of-memory flag.

#include <cstddef>

namespace koru {

// Pixel memory that returns null on failure (or for a zero size) and then raises the out-of-memory flag.
// Tile-sized buffers (16, 32, 64 and 128 KiB) come from 2 MiB slabs and buffers of 2 MiB and more from
// 2 MiB-aligned regions of their own, both mapped for transparent huge pages; the rest from malloc. New
// memory is not initialised. Freed regions and emptied slabs are kept for reuse up to the cache limit and
// given back to the system beyond it, on a trim, or when the system refuses new memory.
// Only FreePixels frees them: never free or realloc.
void* AllocPixels(size_t bytes);
// Frees buffers from AllocPixels; null is allowed.
void FreePixels(void* p);
// The bytes mapped for the slabs and regions of AllocPixels at the moment, kept ones included (0 where
// there are none).
size_t GetPixelRegionBytes();

// The most bytes of freed regions and empty slabs kept for reuse; by default a 32nd of the physical memory,
// 64 to 512 MiB. Setting it gives back at once what is kept beyond it; 0 keeps nothing.
void SetPixelCacheLimit(size_t bytes);
size_t GetPixelCacheLimit();
// The bytes kept for reuse at the moment.
size_t GetPixelCacheBytes();
// Gives every kept region and slab back to the system.
void TrimPixelMemory();

// Asks the system to back the whole 2 MiB pages inside the block with huge pages, so that first touching a
// large, fresh block takes one fault per 2 MiB rather than per 4 KiB. Only a hint: nothing where the system
// has no such pages.
void AdviseHugePages(void* p, size_t bytes);

// Raised by every failed pixel allocation; the interface reads and clears it to warn the user.
bool IsOutOfMemory();
void SetOutOfMemory(bool on);

// Watches the flag over its lifetime: Failed() tells whether a pixel allocation failed since it was made
// (writes that drop silently included). The flag ends raised when it was raised before or during.
class COutOfMemoryWatch {
public:
    COutOfMemoryWatch() : m_before(IsOutOfMemory()) { SetOutOfMemory(false); }
    ~COutOfMemoryWatch() { SetOutOfMemory(m_before || IsOutOfMemory()); }
    COutOfMemoryWatch(const COutOfMemoryWatch&) = delete;
    COutOfMemoryWatch& operator=(const COutOfMemoryWatch&) = delete;
    bool Failed() const { return IsOutOfMemory(); }

private:
    bool m_before;
};

}  // namespace koru
