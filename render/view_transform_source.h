#pragma once
// What a view's transform tool lends its tile compositor: whether a transform is previewed, and the warped
// sources of the layers it holds. The tool itself lives above the compositor; the canvas hands the
// compositor a TViewTransformSource over it.
//
// Threads: Prepare runs on the calling thread before the tiles (it sets the tool's distort corners from a
// free transform and rebuilds the mesh quad lists); the render calls only read the tool and the lists and
// write their own destination, so tile tasks run them side by side.

#include "core/image/image.h"
#include "core/image/point.h"
#include "core/image/rect.h"
#include "core/tile/tiled_image.h"
#include "render/transform_preview.h"

class CDocument;
class CLayer;

class CViewTransformSource {
public:
    virtual ~CViewTransformSource() = default;

    virtual bool IsActive() const = 0;
    // How far the selection shows moved while the transform runs (canvas pixels): by the snapped offsets
    // of a move of the selection's contents, which the selection follows; not at all for the transform
    // commands.
    virtual TPointD SelectionOffset() const { return TPointD(); }
    // The tool holds an entry for the layer index.
    virtual bool HasEntry(int layerIndex) const = 0;
    virtual void Prepare(const CDocument& document, int level, TPreviewQuadLists& lists) = 0;
    // The layer's lifted pixels at the level into the cleared 32-bit scratch of the tile's size.
    virtual bool RenderPixels(const CLayer& layer, int layerIndex, int level, int mode, const TRect& rect,
                              const TPreviewQuadLists& lists, koru::CImageTile32& scratch) const = 0;
    // The lifted mask at the level into the plain 16-bit image of the tile's size, cleared by the caller.
    virtual bool RenderMask(int layerIndex, int level, int mode, const TRect& rect, const TPreviewQuadLists& lists,
                            koru::CImage16& out) const = 0;
    // A mask lifted alone, in grey, into the 32-bit image of the tile's size, filled with 0 by the caller.
    virtual bool RenderMaskGrey(int layerIndex, int level, int mode, const TRect& rect,
                                const TPreviewQuadLists& lists, koru::CImageTile32& out) const = 0;
};

// The source over a transform tool (not owned; it outlives the source).
template <class TTool>
class TViewTransformSource final : public CViewTransformSource {
public:
    explicit TViewTransformSource(TTool* tool) : m_tool(tool) {}

    bool IsActive() const override { return m_tool && m_tool->IsActive(); }
    TPointD SelectionOffset() const override
    {
        if (!IsActive() || !m_tool->IsMoveStarted())
            return TPointD();
        return TPointD(m_tool->GetOffsetXSnapped(), m_tool->GetOffsetYSnapped());
    }
    bool HasEntry(int layerIndex) const override { return m_tool && m_tool->FindLayerEntry(layerIndex) >= 0; }
    void Prepare(const CDocument& document, int level, TPreviewQuadLists& lists) override
    {
        if (m_tool)
            PrepareTransformPreview(document, *m_tool, level, lists);
        else
            lists = TPreviewQuadLists();
    }
    bool RenderPixels(const CLayer& layer, int layerIndex, int level, int mode, const TRect& rect,
                      const TPreviewQuadLists& lists, koru::CImageTile32& scratch) const override
    {
        const int e = m_tool ? m_tool->FindLayerEntry(layerIndex) : -1;
        return e >= 0 && RenderPreviewPixels(*m_tool, m_tool->GetEntry(e), layer, level, mode, rect, lists, scratch);
    }
    bool RenderMask(int layerIndex, int level, int mode, const TRect& rect, const TPreviewQuadLists& lists,
                    koru::CImage16& out) const override
    {
        const int e = m_tool ? m_tool->FindLayerEntry(layerIndex) : -1;
        return e >= 0 && RenderPreviewMask(*m_tool, m_tool->GetEntry(e), level, mode, rect, lists, out);
    }
    bool RenderMaskGrey(int layerIndex, int level, int mode, const TRect& rect, const TPreviewQuadLists& lists,
                        koru::CImageTile32& out) const override
    {
        const int e = m_tool ? m_tool->FindLayerEntry(layerIndex) : -1;
        return e >= 0 && RenderTransformedMaskGrey(*m_tool, m_tool->GetEntry(e), level, mode, rect, lists, out);
    }

private:
    TTool* m_tool;
};
