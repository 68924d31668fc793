#pragma once
// Tile composers for tests and benches of the view's render cache:
// - CSampledComposer: a fake that samples a canvas image at the top-left canvas pixel of every level pixel,
//   paints the surround beyond the canvas, and records every call;
// - CDocumentTileComposer: whole level-0 tiles of a document through the layer compositor.

#include <mutex>
#include <vector>

#include "canvas/view_render_cache.h"
#include "core/image/image.h"
#include "document/document.h"
#include "render/base/composite_options.h"
#include "render/composite_option_sets.h"
#include "render/compositor.h"

// Beyond-the-canvas fill shared by both: columns from trunc(W x s) mod 128 and rows from trunc(H x s) mod 128
// of the tile when the rectangle reaches past the right or bottom edge.
inline void FillTileSurround(koru::CImage32& target, const TRect& rect, double scale, int canvasW, int canvasH,
                             uint32_t surround)
{
    if (rect.x + rect.w > canvasW)
        target.FillRect(int(canvasW * scale) % 128, 0, 128, 128, surround);
    if (rect.y + rect.h > canvasH)
        target.FillRect(0, int(canvasH * scale) % 128, 128, 128, surround);
}

class CSampledComposer : public CTileComposer {
public:
    static constexpr uint32_t kSurround = 0xFF707070u;

    struct TCall {
        TRect rect;
        int level, jobSlot, width, height;
        double scale;
        bool outside;  // a PaintOutsideCanvas call
    };

    explicit CSampledComposer(const koru::CImage32& canvas) : m_canvas(canvas) {}

    void ComposeTile(koru::CImage32& target, const TRect& rect, int level, double scale, int jobSlot) override
    {
        const int step = int(1.0 / scale);
        const int w = target.Width(), h = target.Height();
        for (int j = 0; j < h; ++j) {
            uint32_t* row = target.PixelAt(0, j);
            const int cy = rect.y + j * step;
            for (int i = 0; i < w; ++i) {
                const int cx = rect.x + i * step;
                row[i] = cx < m_canvas.Width() && cy < m_canvas.Height() ? *m_canvas.PixelAt(cx, cy) : kSurround;
            }
        }
        Record({rect, level, jobSlot, w, h, scale, false});
    }
    void PaintOutsideCanvas(koru::CImage32& target, const TRect& rect, double scale) override
    {
        FillTileSurround(target, rect, scale, m_canvas.Width(), m_canvas.Height(), kSurround);
        Record({rect, -1, -1, target.Width(), target.Height(), scale, true});
    }

    std::vector<TCall> Calls()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }
    void ClearCalls()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.clear();
    }

private:
    void Record(const TCall& call)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back(call);
    }

    const koru::CImage32& m_canvas;
    std::mutex m_mutex;
    std::vector<TCall> m_calls;
};

// Level 0 only, whole 128 x 128 tiles on the 128-pixel grid (what a view at 100 % renders).
class CDocumentTileComposer : public CTileComposer {
public:
    static constexpr uint32_t kSurround = 0xFF707070u;

    explicit CDocumentTileComposer(CDocument& document) : m_document(document) {}

    void ComposeTile(koru::CImage32& target, const TRect& rect, int level, double scale, int jobSlot) override
    {
        TCompositeOptions options;
        options.background = DocumentBackground(m_document);
        CompositeLayers(m_document, &target, nullptr, options, rect.y / target.Height(), -rect.x, jobSlot);
        PaintOutsideCanvas(target, rect, scale);
    }
    void PaintOutsideCanvas(koru::CImage32& target, const TRect& rect, double scale) override
    {
        FillTileSurround(target, rect, scale, m_document.GetWidth(), m_document.GetHeight(), kSurround);
    }

private:
    CDocument& m_document;
};
