/*
 * Routes image copies and pastes to whichever clipboard is installed, and implements the one that
 * lives in memory. The free functions fetch the installed pointer once per call, so a call works
 * with one clipboard throughout, and they return false when there is none. The memory clipboard
 * holds at most one image, and its depth tells which slot is valid.
 */
#include "core/util/system_clipboard.h"

#include "core/tile/tiled_blit.h"

#include <atomic>
#include <vector>

namespace {
// Not owned: an installed object must outlive its installation and any call still using it.
std::atomic<ISystemClipboard*> g_clipboard{nullptr};

template <class TTiles>
bool CopyInto(TTiles& dst, const TTiles& src)
{
    return dst.CopyFrom(src);
}
}  // namespace

void SetSystemClipboard(ISystemClipboard* clipboard)
{
    g_clipboard.store(clipboard, std::memory_order_relaxed);
}

ISystemClipboard* GetSystemClipboard()
{
    return g_clipboard.load(std::memory_order_relaxed);
}

bool SetClipboardImage32(const koru::CImageTile32& image)
{
    ISystemClipboard* clipboard = GetSystemClipboard();
    return clipboard && clipboard->SetImage32(image);
}

bool SetClipboardImage8(const koru::CImageTile8& image)
{
    ISystemClipboard* clipboard = GetSystemClipboard();
    return clipboard && clipboard->SetImage8(image);
}

bool SetClipboardImage1(const koru::CImageTile1& image)
{
    ISystemClipboard* clipboard = GetSystemClipboard();
    return clipboard && clipboard->SetImage1(image);
}

bool SetClipboardImage16(const koru::CImageTile16& image)
{
    ISystemClipboard* clipboard = GetSystemClipboard();
    // The size is checked and the grey copy made before the clipboard is touched, so a failure up
    // to there leaves its content as it was.
    if (!clipboard || image.Width() < 1 || image.Height() < 1)
        return false;
    koru::CImageTile8 grey;
    if (!grey.Resize(image.Width(), image.Height()))
        return false;
    koru::BlitTile16To8(grey, image);
    return clipboard->SetImage8(grey);
}

bool GetClipboardImage(koru::CImageTile32& image32, koru::CImageTile8& image8, koru::CImageTile1& image1,
                       int& depth)
{
    ISystemClipboard* clipboard = GetSystemClipboard();
    return clipboard && clipboard->GetImage(image32, image8, image1, depth);
}

// Reads the whole image into temporaries just to learn whether there is one, so an implementation
// with a cheaper test should override it.
bool ISystemClipboard::HasImage()
{
    koru::CImageTile32 image32;
    koru::CImageTile8 image8;
    koru::CImageTile1 image1;
    int depth = 0;
    return GetImage(image32, image8, image1, depth);
}

bool isClipboardImage()
{
    ISystemClipboard* clipboard = GetSystemClipboard();
    return clipboard && clipboard->HasImage();
}

// ---- CMemoryClipboard ----

void CMemoryClipboard::Clear()
{
    m_depth = 0;
    m_image32.FreeTiles();
    m_image8.FreeTiles();
    m_image1.FreeTiles();
}

template <class TTiles>
bool CMemoryClipboard::Keep(TTiles& slot, const TTiles& image, int depth)
{
    // Emptying first drops an image of another depth, so two slots are never filled at once. It
    // also means a failed copy loses the previous image: the depth stays 0 and GetImage refuses,
    // whatever the copy left in the slot.
    Clear();
    if (!CopyInto(slot, image))
        return false;
    m_depth = depth;
    return true;
}

bool CMemoryClipboard::SetImage32(const koru::CImageTile32& image)
{
    return Keep(m_image32, image, 32);
}

bool CMemoryClipboard::SetImage8(const koru::CImageTile8& image)
{
    return Keep(m_image8, image, 8);
}

bool CMemoryClipboard::SetImage1(const koru::CImageTile1& image)
{
    return Keep(m_image1, image, 1);
}

bool CMemoryClipboard::GetImage(koru::CImageTile32& image32, koru::CImageTile8& image8, koru::CImageTile1& image1,
                                int& depth)
{
    bool ok = false;
    // Only the output image matching the stored depth is written; the other two keep what the
    // caller had in them.
    switch (m_depth) {
    case 32: ok = CopyInto(image32, m_image32); break;
    case 8: ok = CopyInto(image8, m_image8); break;
    case 1: ok = CopyInto(image1, m_image1); break;
    default: return false;
    }
    // On failure the caller's depth is left unchanged, so it means something only after true.
    if (ok)
        depth = m_depth;
    return ok;
}
