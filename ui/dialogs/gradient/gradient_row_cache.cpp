/*
 * Keeps row images in a fixed number of slots and stamps each use with a rising counter, so the
 * smallest stamp marks the slot to give up.
 */
#include "ui/dialogs/gradient/gradient_row_cache.h"

void CGradRowCache::Reset(int count)
{
    // Clearing first makes every slot new; resize alone would keep the old ones with their images.
    m_slots.clear();
    m_slots.resize(size_t(count < 1 ? 1 : count));
    m_counter = 0;
}

void CGradRowCache::Empty()
{
    for (TSlot& slot : m_slots) {
        slot.used = false;
        slot.image.Resize(1, 1);
    }
}

const koru::CImage32* CGradRowCache::Lookup(int64_t index)
{
    for (TSlot& slot : m_slots) {
        if (slot.used && slot.index == index) {
            slot.stamp = m_counter++;
            return &slot.image;
        }
    }
    return nullptr;
}

void CGradRowCache::Insert(int64_t index, const koru::CImage32& image)
{
    TSlot* target = nullptr;
    for (TSlot& slot : m_slots) {
        // An index already held keeps its image and gets a new stamp; a changed gradient needs
        // Empty() first.
        if (slot.used && slot.index == index) {
            slot.stamp = m_counter++;
            return;
        }
    }
    for (TSlot& slot : m_slots) {
        if (!slot.used) {
            target = &slot;
            break;
        }
    }
    if (!target) {
        target = &m_slots.front();
        // With stamps 4, 2 and 7 the second slot is replaced.
        for (TSlot& slot : m_slots)
            if (slot.stamp < target->stamp)
                target = &slot;
    }
    target->used = true;
    target->index = index;
    target->image = image;
    target->stamp = m_counter++;
}
