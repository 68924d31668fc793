/*
 * Converts between positions in the layer list and frame numbers, and renders the frames on either
 * side of a given one as 8-bit images. No frame list is stored: GetFrames walks the layers anew on
 * each call, so the lookups follow layer edits, while m_currentFrame keeps its number until it is
 * set again. UpdateOnion turns an index into a frame number, RenderFrameNumber turns each
 * neighbour's number back into an index, and RenderFrame composites that layer and rebuilds the
 * pyramid.
 */
#include "document/animation.h"

#include <algorithm>

#include "core/blend/blend_mode.h"
#include "core/tile/tiled_blit.h"
#include "document/document.h"
#include "render/base/composite_hooks.h"

CAnimation::CAnimation(CDocument* document) : m_document(document)
{
    m_prevOnionPyramid.SetSource(&m_prevOnion);
    m_nextOnionPyramid.SetSource(&m_nextOnion);
}

CAnimation::~CAnimation()
{
    // The pyramids hold pointers to the two images, so they let go before the tiles are freed.
    m_prevOnionPyramid.SetSource(nullptr);
    m_nextOnionPyramid.SetSource(nullptr);
    m_prevOnion.FreeTiles();
    m_nextOnion.FreeTiles();
}

// ---- Frames ----

int CAnimation::GetFrameOfIndex(int index) const
{
    if (!m_document || !m_document->GetLayer(index))
        return -1;
    // With top-level, nested, top-level at indices 0 to 2, indices 1 and 2 both give frame 1: a
    // nested layer shares the number of the next top-level entry above it.
    int frame = 0;
    for (int i = 0; i < index; ++i)
        frame += m_document->GetLayer(i)->IsTopLevel() ? 1 : 0;
    return frame;
}

void CAnimation::GetFrames(std::vector<int>& out) const
{
    out.clear();
    const int count = m_document ? m_document->GetLayerCount() : 0;
    for (int i = 0; i < count; ++i) {
        if (m_document->GetLayer(i)->IsTopLevel())
            out.push_back(i);
    }
}

int CAnimation::GetNextFrame() const
{
    std::vector<int> frames;
    GetFrames(frames);
    // Also covers a missing document, whose list is empty, before m_document is used below.
    if (frames.size() < 2)
        return -1;
    const int frame = m_document->GetFrameLayerIndex(m_document->GetCurrentLayerIndex());
    const auto it = std::find(frames.begin(), frames.end(), frame);
    return it == frames.end() || it + 1 == frames.end() ? -1 : *(it + 1);
}

int CAnimation::GetPrevFrame() const
{
    std::vector<int> frames;
    GetFrames(frames);
    if (frames.size() < 2)
        return -1;
    const int frame = m_document->GetFrameLayerIndex(m_document->GetCurrentLayerIndex());
    const auto it = std::find(frames.begin(), frames.end(), frame);
    return it == frames.end() || it == frames.begin() ? -1 : *(it - 1);
}

int CAnimation::SetCurrentFrameOfIndex(int index)
{
    m_currentFrame = GetFrameOfIndex(index);
    return m_currentFrame;
}

int CAnimation::GetIndexOfFrame(int n) const
{
    if (n < 0)
        return -1;
    std::vector<int> frames;
    GetFrames(frames);
    return size_t(n) < frames.size() ? frames[size_t(n)] : -1;
}

void CAnimation::GetFramesExceptBase(std::vector<int>& out, int& base) const
{
    GetFrames(out);
    base = 0;
    // Frames {0, 3, 5} give base 0 and out {3, 5}; a lone frame stays in out.
    if (m_baseLayer && out.size() >= 2) {
        base = out.front();
        out.erase(out.begin());
    }
}

// ---- Onion skins ----

void CAnimation::UpdateOnion(int index)
{
    const int n = GetFrameOfIndex(index);
    RenderFrameNumber(n - 1, m_prevOnion, m_prevOnionPyramid);
    RenderFrameNumber(n + 1, m_nextOnion, m_nextOnionPyramid);
}

void CAnimation::RenderFrameNumber(int n, koru::CImageTile8& image, CMipmap8& pyramid)
{
    const int index = n < 0 ? -1 : GetIndexOfFrame(n);
    if (index < 0) {
        // The pyramid is rebuilt from the emptied image too, or its smaller levels would still
        // show the previous frame.
        image.Clear();
        pyramid.SetSource(&image);
        pyramid.Resize();
        pyramid.Rebuild();
        return;
    }
    RenderFrame(*m_document->GetLayer(index), image, pyramid);
}

void CAnimation::RenderFrame(CLayer& frame, koru::CImageTile8& image, CMipmap8& pyramid)
{
    koru::CImageTile32 composite;
    if (frame.IsVisible())
        CompositeSingleLayer(*m_document->GetCompositor(), composite, frame);
    // A hidden frame skips compositing, so the empty composite gets its canvas size here.
    if (composite.Width() != m_document->GetWidth() || composite.Height() != m_document->GetHeight())
        composite.Resize(m_document->GetWidth(), m_document->GetHeight());
    if (image.Width() != composite.Width() || image.Height() != composite.Height())
        image.Resize(composite.Width(), composite.Height());
    // The image is reused between calls; old coverage must go before the blit blends into it.
    image.Clear();
    TBlendContext8 ctx;
    ctx.Init(m_onionMode == 1 ? kOpCopyAlpha : kOpNormalLocked);
    ctx.opacity = 255;
    koru::BltRectTile32ToTile8(&ctx, image, 0, 0, composite, 0, 0, composite.Width(), composite.Height(), nullptr);
    image.Optimize();
    pyramid.SetSource(&image);
    pyramid.Resize();
    pyramid.Rebuild();
}
