#pragma once
// A canvas view for tests: does the document-side refresh of CDocumentView and records every display
// request, so tests can check what a command asked the screen to redraw.

#include <string>
#include <vector>

#include "canvas/document_view.h"

class CRecordingView : public CDocumentView {
public:
    using CDocumentView::CDocumentView;

    void CenterCanvas() override { ++centerCount; }

    std::vector<TRect> repaints;       // 0 x 0 = whole canvas
    std::vector<TRect> invalidations;  // render-cache rectangles
    int renderCacheInvalidations = 0;
    int centerCount = 0;
    // Selection notices: 'U' UpdateSelectionRect, 'R' SelectionReplaced (with their rectangles), 'C'
    // SelectionCleared, 'F' SelectionFilled.
    struct TSelectionNotice {
        char kind;
        TRect rect;
    };
    std::vector<TSelectionNotice> selectionNotices;

    void UpdateSelectionRect(const TRect& r) override
    {
        selectionNotices.push_back({'U', r});
        CDocumentView::UpdateSelectionRect(r);
    }
    void SelectionReplaced(const TRect& r) override
    {
        selectionNotices.push_back({'R', r});
        CDocumentView::SelectionReplaced(r);
    }
    void SelectionCleared() override
    {
        selectionNotices.push_back({'C', TRect()});
        CDocumentView::SelectionCleared();
    }
    void SelectionFilled() override
    {
        selectionNotices.push_back({'F', TRect()});
        CDocumentView::SelectionFilled();
    }

    void Reset()
    {
        selectionNotices.clear();
        repaints.clear();
        invalidations.clear();
        renderCacheInvalidations = 0;
        centerCount = 0;
    }

protected:
    void RepaintCanvasRect(const TRect& r) override { repaints.push_back(r); }
    void InvalidateRenderCache() override { ++renderCacheInvalidations; }
    void InvalidateRenderRect(const TRect& r) override { invalidations.push_back(r); }
};
