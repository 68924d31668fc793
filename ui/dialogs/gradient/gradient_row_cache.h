#pragma once
// The gradient list's rendered rows: a few slots, each holding one gradient's row image, reused by index
// and given up least recently used first.

#include <cstdint>
#include <vector>

#include "core/image/image.h"

class CGradRowCache {
public:
    struct TSlot {
        bool used = false;
        int64_t index = 0;
        koru::CImage32 image{1, 1};
        uint64_t stamp = 0;
    };

    // count free slots (at least 1) with 1 x 1 images; the stamp counter restarts at 0.
    void Reset(int count);
    // Every slot free, its image 1 x 1; the counter stays.
    void Empty();
    // The row image of gradient index, its use renewed; null on a miss.
    const koru::CImage32* Lookup(int64_t index);
    // Stores a copy of image for index: the slot that holds index, else the first free one, else the least
    // recently used (the first of equals).
    void Insert(int64_t index, const koru::CImage32& image);

    int SlotCount() const { return int(m_slots.size()); }
    const TSlot& Slot(int i) const { return m_slots[size_t(i)]; }
    uint64_t Counter() const { return m_counter; }

private:
    std::vector<TSlot> m_slots{1};
    uint64_t m_counter = 0;
};
