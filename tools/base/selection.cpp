/*
 * Keeps a selection's 8-bit mask and the data derived from it in step: the pyramid reads the mask
 * as its level 0, and the outline cache reads the pyramid. A change therefore flows in that order,
 * with levels rebuilt before the cache is reset and edges traced again only at the next Prepare.
 * Resample and Crop move existing content through a temporary copy, because resizing the mask
 * loses it, and both finish in RefreshAfterResize.
 */
#include "tools/base/selection.h"

#include "core/blend/blend_context.h"
#include "core/image/rect.h"

namespace {

// True, with the value, when no tile is allocated and every tile has the same uniform value.
bool IsOneUniform(const koru::CImageTile8& mask, uint8_t* value)
{
    // The count test also guards uniforms[0], which does not exist for a mask of no tiles.
    if (mask.HasTiles() || mask.TileCount() <= 0)
        return false;
    const uint8_t* uniforms = mask.UniformValues();
    for (int i = 1; i < mask.TileCount(); ++i)
        if (uniforms[i] != uniforms[0])
            return false;
    *value = uniforms[0];
    return true;
}

}  // namespace

CSelection::CSelection()
{
    // The pyramid and the outline cache point at members of this same object; the source comes
    // first because Resize takes its size from it.
    m_pyramid.SetSource(&m_mask);
    m_pyramid.Resize();
    m_thumbnail.Resize(1, 1);
    m_outlines.pyramid = &m_pyramid;
}

bool CSelection::Resize(int width, int height)
{
    const bool ok = m_mask.Resize(width, height);
    m_pyramid.Resize();
    ResizeThumbnail();
    ClearThumbnail();
    return ok;
}

void CSelection::ResizeThumbnail()
{
    const TRect fit = GetFitRect(kThumbnailBox, kThumbnailBox, m_mask.Width(), m_mask.Height());
    m_thumbnail.Resize(fit.w, fit.h);
}

void CSelection::Clear()
{
    m_mask.Clear();
    m_pyramid.ClearLevels();
    m_outlines.ClearOutlines();
    m_state = None;
}

bool CSelection::CopyFrom(const CSelection& src)
{
    if (&src == this)
        return true;
    m_owner = src.m_owner;
    const bool ok = m_mask.CopyFrom(src.m_mask);
    m_pyramid.Resize();
    m_pyramid.Rebuild();
    m_state = src.m_state;
    m_thumbnail.Copy(src.m_thumbnail);
    // Entries are copied one by one, not the cache as a whole, since its pyramid pointer must stay
    // on this object's pyramid.
    for (int i = 0; i < TOutlineCache::kLevels; ++i)
        m_outlines.outline[i] = src.m_outlines.outline[i];
    // The copied edges belong to the source's trace; this selection traces its own.
    m_outlines.Reset();
    m_outlines.zoom = 1.0;
    return ok;
}

void CSelection::ClearDerived()
{
    m_pyramid.ClearLevels();
    ClearThumbnail();
}

void CSelection::FillDerived()
{
    FillPyramidLevels(255);
    m_thumbnail.Fill(uint8_t(255));
}

void CSelection::FillPyramidLevels(uint8_t value)
{
    // Level 0 is the mask itself, so the loop starts at 1 and leaves the mask to the caller.
    for (int i = 1; i <= CMipmap8::kLevelCount; ++i)
        if (CMipmap8::Level* level = m_pyramid.GetLevel(i))
            level->FillUniform8(value);
}

bool CSelection::UpdatePyramidRect(const TRect& rect)
{
    // A rect covering columns 100..149 grows to 0..255, whole 128-pixel tiles. An empty rect
    // counts as success.
    TRect aligned = rect;
    aligned.AlignOutward(128);
    return aligned.IsEmpty() || m_pyramid.RebuildRect(aligned, CMipmap8::kLevelCount);
}

void CSelection::ResetDerivedRect(int x, int y, int w, int h)
{
    // Clearing first removes old coverage outside the rect, which the partial rebuild does not
    // visit.
    m_pyramid.ClearLevels();
    UpdatePyramidRect(TRect(x, y, w, h));
    ClearThumbnail();
}

bool CSelection::RebuildOutline(const TRect& rect)
{
    const bool ok = UpdatePyramidRect(rect);
    ResetOutlineCache();
    return ok;
}

void CSelection::RefreshAfterResize()
{
    m_pyramid.Resize();
    m_pyramid.Rebuild();
    // ClearOutlines leaves the traced flags set; without the Reset after it, Prepare would take
    // the emptied levels as already traced.
    m_outlines.ClearOutlines();
    m_outlines.Reset();
}

bool CSelection::Resample(int newWidth, int newHeight, TProgressFunc progress)
{
    const int oldWidth = m_mask.Width(), oldHeight = m_mask.Height();
    bool ok = true;
    uint8_t uniform = 0;
    if (!m_mask.IsNotEmpty() || oldWidth <= 0 || oldHeight <= 0) {
        ok = m_mask.Resize(newWidth, newHeight);
        m_mask.Clear();
    } else if (IsOneUniform(m_mask, &uniform)) {
        // Select all and the like: the same value everywhere, without allocating a tile.
        ok = m_mask.Resize(newWidth, newHeight);
        m_mask.FillUniform8(uniform);
    } else {
        koru::CImageTile8 copy;
        ok = copy.CopyFrom(m_mask);
        // If the copy fails the mask is neither resized nor cleared, so the old selection
        // survives.
        if (ok) {
            ok = m_mask.Resize(newWidth, newHeight);
            m_mask.Clear();
        }
        if (ok) {
            const TRect used = copy.GetUsedRect();
            const double fx = double(m_mask.Width()) / oldWidth, fy = double(m_mask.Height()) / oldHeight;
            // The used rectangle is scaled with truncation, and the + 1 keeps a sliver from
            // vanishing: 3 columns at factor 0.25 give 0 + 1 = 1. At factor 0.5, x 300 and width
            // 200 give 150 and 101.
            m_mask.StretchFrom(copy, int(used.x * fx), int(used.y * fy), int(used.w * fx) + 1,
                               int(used.h * fy) + 1, 3, progress);
            m_mask.Optimize();
        }
    }
    RefreshAfterResize();
    return ok;
}

bool CSelection::Crop(const TRect& rect)
{
    bool ok = true;
    if (m_mask.IsNotEmpty()) {
        koru::CImageTile8 copy;
        ok = copy.CopyFrom(m_mask);
        if (ok)
            ok = m_mask.Resize(rect.w, rect.h);
        if (ok) {
            m_mask.Clear();
            TBlendContext<uint8_t> ctx;
            ctx.op = 2;  // OR
            ctx.opacity = 255;
            // Negating the origin brings pixel (rect.x, rect.y) to (0, 0); a rect.x of -20 instead
            // leaves 20 empty columns on the left. OR onto the cleared mask reproduces the source
            // values.
            m_mask.BltRectNoMask(&ctx, -rect.x, -rect.y, copy, 0, 0, copy.Width(), copy.Height());
            m_mask.Optimize();
        }
    } else {
        ok = m_mask.Resize(rect.w, rect.h);
        m_mask.Clear();
    }
    RefreshAfterResize();
    return ok;
}

int64_t CSelection::GetMemorySize() const
{
    int64_t tiles = 0;
    // Only allocated tiles count, at 128 x 128 one-byte pixels each; uniform tiles have a null
    // pointer here.
    for (int i = 0; i < m_mask.TileCount(); ++i)
        tiles += m_mask.Tiles()[i] != nullptr;
    return m_pyramid.GetBytes() + tiles * 16384;
}
