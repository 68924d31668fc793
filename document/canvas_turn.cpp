// Whole-canvas turns: every image of the document turned aside first, then taken over in one go.

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "core/tile/tiled_image.h"
#include "core/tile/tiled_turn.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/layer_mask.h"
#include "document/memory_watch.h"
#include "objects/base/material.h"
#include "tools/base/selection.h"

namespace {

bool IsQuarterTurn(int code)
{
    return code == CDocument::kTurnRight || code == CDocument::kTurnLeft;
}

// The offset of a w x h image at (ox, oy) after the turn of a canvas that was width x height.
void TurnOffset(int code, int width, int height, int w, int h, int& ox, int& oy)
{
    const int x = ox, y = oy;
    switch (code) {
    case CDocument::kTurnRight:
        ox = height - h - y;
        oy = x;
        break;
    case CDocument::kTurnLeft:
        ox = y;
        oy = width - w - x;
        break;
    case CDocument::kTurnMirror:
        ox = width - w - x;
        break;
    case CDocument::kTurnFlipVertical:
        oy = height - h - y;
        break;
    default:
        ox = width - w - x;
        oy = height - h - y;
        break;
    }
}

// out becomes src turned by the code. False when a copy or row buffer could not be had; a tile that could
// not be created shows only in the out-of-memory flag.
template <class TTiles>
bool BuildTurned(const TTiles& src, int code, TTiles& out)
{
    if (IsQuarterTurn(code))
        return koru::TurnQuarterInto(src, code == CDocument::kTurnRight, out);
    if (!out.CopyFrom(src))
        return false;
    const int w = src.Width(), h = src.Height();
    if (code != CDocument::kTurnFlipVertical && !out.MirrorRect(0, 0, w, h))
        return false;
    return code == CDocument::kTurnMirror || out.FlipRectVertical(0, 0, w, h);
}

// The images of one format and their turned copies.
template <class TTiles>
struct TTurnList {
    std::vector<std::pair<TTiles*, std::unique_ptr<TTiles>>> items;

    bool Add(TTiles& image, int code)
    {
        if (image.Width() <= 0 || image.Height() <= 0)
            return true;
        auto turned = std::make_unique<TTiles>();
        if (!BuildTurned(image, code, *turned))
            return false;
        items.emplace_back(&image, std::move(turned));
        return true;
    }
    // Each image takes its turned tiles; no tile is copied.
    void Commit()
    {
        for (auto& item : items) {
            TTiles& image = *item.first;
            TTiles& turned = *item.second;
            if (image.Width() != turned.Width() || image.Height() != turned.Height())
                image.Resize(turned.Width(), turned.Height());
            image.SwapContentTiles(turned);
            item.second.reset();
        }
        items.clear();
    }
};

// Every image a turn changes, turned aside.
struct TTurnPlan {
    int code = 0;
    TTurnList<koru::CImageTile1> list1;
    TTurnList<koru::CImageTile8> list8;
    TTurnList<koru::CImageTile16> list16;
    TTurnList<koru::CImageTile32> list32;
    TTurnList<koru::CImageTile64> list64;

    bool Add(koru::CImageTile1& image) { return list1.Add(image, code); }
    bool Add(koru::CImageTile8& image) { return list8.Add(image, code); }
    bool Add(koru::CImageTile16& image) { return list16.Add(image, code); }
    bool Add(koru::CImageTile32& image) { return list32.Add(image, code); }
    bool Add(koru::CImageTile64& image) { return list64.Add(image, code); }
    // The pixel images the turn changes in the layer: the kind's image (a vector layer's rendering on quarter
    // turns only; text, folders and adjustment layers none) and the mask.
    bool AddLayer(CLayer& layer)
    {
        bool ok = true;
        switch (layer.GetKind()) {
        case kLayer1bpp:
            ok = Add(layer.GetTiles1());
            break;
        case kLayer8bpp:
            ok = Add(layer.GetTiles8());
            break;
        case kLayer16bpp:
            ok = Add(layer.GetTiles16());
            break;
        case kLayer32bpp:
        case kLayerPen:
            ok = Add(layer.GetTiles32());
            break;
        case kLayer64bpp:
            ok = Add(layer.GetTiles64());
            break;
        case kLayerVector:
            ok = !IsQuarterTurn(code) || Add(layer.GetTiles32());
            break;
        default:
            break;
        }
        return ok && (!layer.GetMask() || Add(layer.GetMask()->GetImage()));
    }
    void Commit()
    {
        list1.Commit();
        list8.Commit();
        list16.Commit();
        list32.Commit();
        list64.Commit();
    }
};

void TurnMaterial(CMaterial& object, int code, int width, int height)
{
    switch (code) {
    case CDocument::kTurnRight:
        object.RotateCanvasRight(width, height);
        break;
    case CDocument::kTurnLeft:
        object.RotateCanvasLeft(width, height);
        break;
    case CDocument::kTurnMirror:
        object.MirrorCanvas(width, height);
        break;
    case CDocument::kTurnFlipVertical:
        object.FlipCanvasVertical(width, height);
        break;
    default:
        object.RotateCanvas180(width, height);
        break;
    }
}

// Sizes read before the turn.
struct TLayerSizes {
    int w = 0, h = 0;
    int maskW = 0, maskH = 0;
};

}  // namespace

bool CDocument::RotateCanvas(int code, TProgressFunc progress)
{
    if (code < kTurnRight || code > kTurn180)
        return false;
    const bool quarter = IsQuarterTurn(code);
    const int layerCount = GetLayerCount();
    const int selectionCount = m_selectionCount;
    const int oldW = m_width, oldH = m_height;
    const int newW = quarter ? oldH : oldW, newH = quarter ? oldW : oldH;
    SetBusy(true);

    // Everything that changes is built aside, so that running out of memory changes nothing.
    TTurnPlan plan;
    plan.code = code;
    {
        COutOfMemoryWatch watch;
        bool ok = true;
        for (int i = 0; ok && i < layerCount; ++i)
            ok = plan.AddLayer(*GetLayer(i));
        for (int j = 0; ok && j < selectionCount; ++j)
            ok = plan.Add(GetSelection(j)->GetMask());
        if (!ok || watch.Failed()) {
            SetBusy(false);
            return false;
        }
    }

    std::vector<TLayerSizes> sizes(static_cast<size_t>(layerCount));
    for (int i = 0; i < layerCount; ++i) {
        const CLayer* layer = GetLayer(i);
        sizes[size_t(i)].w = layer->GetWidth();
        sizes[size_t(i)].h = layer->GetHeight();
        if (const CLayerMask* mask = layer->GetMask()) {
            sizes[size_t(i)].maskW = mask->GetWidth();
            sizes[size_t(i)].maskH = mask->GetHeight();
        }
    }
    plan.Commit();

    const int steps = layerCount + selectionCount;
    for (int i = 0; i < layerCount; ++i) {
        ReportProgressCount(progress, i, steps);
        CLayer* layer = GetLayer(i);
        const TLayerSizes& size = sizes[size_t(i)];
        if (layer->IsPixelLayer()) {
            int ox = layer->GetOffsetX(), oy = layer->GetOffsetY();
            TurnOffset(code, oldW, oldH, size.w, size.h, ox, oy);
            layer->SetOffset(ox, oy);
        }
        if (layer->IsVector()) {
            CSelectableList<CMaterial>& objects = layer->GetObjectList();
            for (int k = 0; k < objects.GetCount(); ++k)
                TurnMaterial(*objects.GetAt(k), code, oldW, oldH);
        }
        if (CLayerMask* mask = layer->GetMask()) {
            int ox = mask->GetOffsetX(), oy = mask->GetOffsetY();
            TurnOffset(code, oldW, oldH, size.maskW, size.maskH, ox, oy);
            mask->SetOffset(ox, oy);
        }
        if (layer->IsPen())
            layer->GetPenStrokes().RotateWithCanvas(code, oldW, oldH);
        if (layer->IsPixelLayer()) {
            // Re-fitted to the turned canvas, so that the image covers it again.
            // While the mask is the edit target the move would re-fit only the mask.
            if (!layer->HasNoOffset()) {
                const bool editingMask = layer->IsEditingMask();
                if (editingMask)
                    layer->SetMaskEditTarget(0);
                layer->MoveBy(0, 0, newW, newH);
                if (editingMask)
                    layer->SetMaskEditTarget(1);
            }
            layer->SetSize(layer->GetWidth(), layer->GetHeight());
        } else {
            layer->SetSize(quarter ? size.h : size.w, quarter ? size.w : size.h);
        }
        TouchLayerAndParents(layer);
    }

    for (int j = 0; j < selectionCount; ++j) {
        ReportProgressCount(progress, layerCount + j, steps);
        CSelection* selection = GetSelection(j);
        selection->GetMask().Optimize();
        selection->GetPyramid().Resize();
        selection->RebuildPyramid();
    }

    if (quarter && m_comicGuide.present && !m_comicGuide.spread) {
        std::swap(m_comicGuide.innerWidth, m_comicGuide.innerHeight);
        std::swap(m_comicGuide.outerWidth, m_comicGuide.outerHeight);
    }
    SetSize(newW, newH);
    SetCurrentLayer(GetCurrentLayerIndex());
    SetBusy(false);
    return true;
}
