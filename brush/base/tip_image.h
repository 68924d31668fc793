#pragma once
// Prepared bitmap brush tips: each tip image in colour and as an 8-bit coverage mask, both with ten
// successively halved levels, and the set of 64 numbered slots that a brush's tips are loaded into.
//
// Levels: level k (1..10) is ceil(w x 0.5^k) x ceil(h x 0.5^k), each side at least 1, for level 0 of
// w x h. A level pixel (x, y) is the 2 x 2 average of the level above at (2x, 2y) (alpha-weighted for
// colour, the plain mean for the mask), or that single pixel where the block would reach past the right
// or bottom edge; a 1 x 1 level above gives its pixel with the alpha (mask: the value) divided by 4, so a
// shrinking single pixel fades.
//
// Mask: each colour pixel composited over opaque white, 255 minus the luma of the result: dark opaque
// pixels cover fully, white or transparent ones not at all.
//
// Threads: sets are filled on one thread and then only read, also by parallel tile jobs.

#include <QString>
#include <cstdint>
#include <memory>

#include "core/image/image.h"
#include "core/image/rect.h"

struct TTipImage {
    static constexpr int kLevelCount = 10;

    // Empty name, tag 0, no transparency, empty images with levels of 1 x 1.
    TTipImage();
    TTipImage(const TTipImage&) = delete;
    TTipImage& operator=(const TTipImage&) = delete;

    // Takes a copy of colour as level 0 and builds the levels, the mask and its levels.
    void Load(const koru::CImage32& colour, const QString& name, int tag);
    // The size of level k for level 0 of w x h.
    static TSize LevelSize(int w, int h, int level);
    // The size of the loaded image; 0 x 0 before a load (the images then hold one transparent pixel).
    int Width() const { return m_empty ? 0 : image.Width(); }
    int Height() const { return m_empty ? 0 : image.Height(); }

    QString name;
    int32_t tag = 0;
    bool hasTransparency = false;
    koru::CImage32 image;
    // imageLevels[0] is image, [1..10] the owned levels; likewise for the mask.
    koru::CImage32* imageLevels[kLevelCount + 1] = {};
    koru::CImage8 mask;
    koru::CImage8* maskLevels[kLevelCount + 1] = {};

private:
    void Clear();
    void BuildLevels();

    bool m_empty = true;
    koru::CImage32 m_imageLevels[kLevelCount];
    koru::CImage8 m_maskLevels[kLevelCount];
};

struct TTipImageSet {
    static constexpr int kSlotCount = 64;

    // Slot 0 holds an empty tip image, the other slots are empty.
    TTipImageSet();
    ~TTipImageSet() { FreeAllSlots(); }
    TTipImageSet(const TTipImageSet&) = delete;
    TTipImageSet& operator=(const TTipImageSet&) = delete;

    // Empties slots 1 to 63; slot 0 stays.
    void ClearSlots();
    // Empties every slot, slot 0 too.
    void FreeAllSlots();
    // For index 0..63 a new tip image loaded from colour replaces the slot's; other indices are ignored.
    void LoadSlot(const koru::CImage32& colour, const QString& name, int index, int tag);
    void LoadSlot(const koru::CImage32& colour, int index, int tag) { LoadSlot(colour, QString(), index, tag); }
    // The same by slot first: the tip made from the image, its source path and the layer index it came from.
    void SetTip(int slot, const koru::CImage32& image, const QString& path, int layerIndex)
    {
        LoadSlot(image, path, slot, layerIndex);
    }

    // The slot's image (an index outside 0..63 reads slot 0) with scale set to its RelativeScale; an
    // empty slot gives slot 0's image with slot 0's scale, or null and 1 when slot 0 is empty too.
    const TTipImage* Get(int index, double* scale) const;
    // The larger side of the slot's image over the largest larger side of all filled slots (at least 1);
    // 1 for an index outside 0..63 or an empty slot.
    double RelativeScale(int index) const;
    int LoadedCount() const;
    // The slot's image or null; no fallback.
    const TTipImage* Slot(int index) const;

private:
    std::unique_ptr<TTipImage> m_slots[kSlotCount];
};

// The shell's name for the table of 64 brush image slots.
using CBrushImageSlots = TTipImageSet;

// The number of filled slots of the set, 0 without one.
inline int LoadedCount(const TTipImageSet* set)
{
    return set ? set->LoadedCount() : 0;
}

// Get of n modulo the set's LoadedCount; null (scale 1) without a set.
const TTipImage* PickLoaded(const TTipImageSet* set, int n, double* scale);

// The same through any record that points to its set by a member tipImages.
template <class THolder>
int LoadedCountOf(const THolder& holder)
{
    return LoadedCount(holder.tipImages);
}
template <class THolder>
const TTipImage* PickLoadedOf(const THolder& holder, int n, double* scale)
{
    return PickLoaded(holder.tipImages, n, scale);
}
