#pragma once
// A canvas view for tests: does the document-side refresh of CDocumentView and records every display
// request, so tests can check what a command asked the screen to redraw.

#include <optional>
#include <string>
#include <vector>

#include "canvas/document_view.h"

class CRecordingView : public CDocumentView {
public:
    using CDocumentView::CDocumentView;

    void CenterCanvas() override { ++centerCount; }

    // When set, the visible canvas rectangle (what the filter preview captures around).
    std::optional<TRect> visibleRect;
    void GetVisibleCanvasRect(TRect& out) const override
    {
        if (visibleRect)
            out = *visibleRect;
        else
            CDocumentView::GetVisibleCanvasRect(out);
    }

    std::vector<TRect> repaints;       // 0 x 0 = whole canvas
    std::vector<TRect> invalidations;  // render-cache rectangles
    int renderCacheInvalidations = 0;
    int centerCount = 0;
    // Selection notices: 'U' UpdateSelectionRect, 'R' UpdateSelectionMoved (with their rectangles), 'C'
    // UpdateSelectionCleared, 'F' UpdateSelectionAll.
    struct TSelectionNotice {
        char kind;
        TRect rect;
    };
    std::vector<TSelectionNotice> selectionNotices;

    using CDocumentView::UpdateSelectionMoved;
    using CDocumentView::UpdateSelectionRect;
    void UpdateSelectionRect(CSelection* selection, const TRect& r) override
    {
        selectionNotices.push_back({'U', r});
        CDocumentView::UpdateSelectionRect(selection, r);
    }
    void UpdateSelectionMoved(CSelection* selection, const TRect& r) override
    {
        selectionNotices.push_back({'R', r});
        CDocumentView::UpdateSelectionMoved(selection, r);
    }
    void UpdateSelectionCleared(CSelection* selection) override
    {
        selectionNotices.push_back({'C', TRect()});
        CDocumentView::UpdateSelectionCleared(selection);
    }
    void UpdateSelectionAll(CSelection* selection) override
    {
        selectionNotices.push_back({'F', TRect()});
        CDocumentView::UpdateSelectionAll(selection);
    }

    // The steps of every notification, in the order they ran.
    std::vector<TRefreshStep> steps;

    void Reset()
    {
        selectionNotices.clear();
        steps.clear();
        repaints.clear();
        invalidations.clear();
        renderCacheInvalidations = 0;
        centerCount = 0;
    }

protected:
    void OnRefreshStep(TRefreshStep step) override { steps.push_back(step); }
    void RepaintCanvasRect(const TRect& r) override { repaints.push_back(r); }
    void InvalidateRenderCache() override { ++renderCacheInvalidations; }
    void InvalidateRenderRect(const TRect& r) override { invalidations.push_back(r); }
};
