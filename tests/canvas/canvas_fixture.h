#pragma once
// Test fixture of the canvas commands: the application objects a document needs, a document with a stack
// of layers, its undo history, a recording view and a tool controller over them, and pattern fills.
//
//     struct MyTest : CanvasFixture {};
//     TEST_F(MyTest, X) { Build({{kLayer32bpp}, {kLayer8bpp}}, 1); FillPattern(*Layer(0), 3); ... }

#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>
#include <string>
#include <vector>

#include "canvas/tool_controller.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/undo/undo_manager.h"
#include "recording_view.h"
#include "tests/document/kind_images.h"
#include "tests/document/layer_stack.h"
#include "tools/base/selection.h"

// One layer of a stack built bottom-up. id 0 gives index + 1. Flags: h hidden, l locked, d draft,
// c closed folder, p pass-through, k clipping, m masking, M with a mask.
struct TCanvasLayerSpec {
    int kind = kLayer32bpp;
    int id = 0;
    int parentId = -1;
    const char* flags = "";
};

struct CanvasFixture : ::testing::Test {
    static constexpr int kWidth = 300;
    static constexpr int kHeight = 200;

    TDocumentContext context;
    CDocument doc{context};
    CUndoManager undo{&doc};
    CRecordingView view{&doc};
    CToolController controller{&view, &undo, &context.paintContext};

    void SetUp() override { doc.Reset(kWidth, kHeight); }

    // Replaces the canvas with one of the size and the stack; current becomes the current layer (the only
    // selected one). Layers are named "L<id>".
    void Build(const std::vector<TCanvasLayerSpec>& stack, int current, int width = kWidth, int height = kHeight)
    {
        doc.Reset(width, height);
        for (size_t i = 0; i < stack.size(); ++i) {
            const TCanvasLayerSpec& s = stack[i];
            CLayer* layer =
                AppendStackLayer(doc, s.kind, s.id ? s.id : int(i) + 1, s.parentId, s.flags, width, height);
            ASSERT_NE(layer, nullptr);
            if (HasFlag(s.flags, 'M')) {
                ASSERT_NE(layer->GetOrCreateMask(0), nullptr);
            }
        }
        if (!stack.empty())
            doc.SetCurrentLayer(current);
        view.Reset();
    }

    CLayer* Layer(int index) const { return doc.GetLayer(index); }

    // One pixel of a tiled image.
    template <class TTiles>
    static typename TTiles::Value TilePixel(const TTiles& image, int x, int y)
    {
        typename TTiles::Value v{};
        image.GetPixel(&v, x, y);
        return v;
    }

    // A value of the format at (x, y) that differs between neighbours and between seeds.
    static uint64_t PatternValue(int kind, int x, int y, int seed)
    {
        const uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u ^ uint32_t(seed) * 83492791u;
        switch (kind) {
        case kLayer1bpp:
            return (h >> 7) & 1;
        case kLayer8bpp:
            return (h >> 3) & 0xFF;
        case kLayer16bpp:
            return (h >> 5) & 0xFFFF;
        case kLayer64bpp:
            return (uint64_t(0xFFFF) << 48) | (uint64_t(h & 0xFFFF) << 32) | (uint64_t((h >> 8) & 0xFFFF) << 16) |
                   uint64_t((h >> 16) & 0xFFFF);
        default:
            return 0xFF000000u | (h & 0xFFFFFF);
        }
    }

    // The kind's image (the 32-bit one for other kinds) filled with the pattern over r (layer pixels;
    // empty: the whole image).
    static void FillPattern(CLayer& layer, int seed, TRect r = TRect())
    {
        FillWith(layer, r, [&](int x, int y) { return PatternValue(layer.GetKind(), x, y, seed); });
    }
    // The same with one value.
    static void FillValue(CLayer& layer, uint64_t value, TRect r = TRect())
    {
        FillWith(layer, r, [&](int, int) { return value; });
    }
    // The mask (created when missing, target kept) filled with a 16-bit pattern over r (empty: whole).
    static void FillMaskPattern(CLayer& layer, int seed, TRect r = TRect())
    {
        CLayerMask* mask = layer.GetMask();
        if (!mask)
            mask = layer.GetOrCreateMask(layer.GetProps().maskTarget);
        ASSERT_NE(mask, nullptr);
        koru::CImageTile16& image = mask->GetImage();
        if (r.w <= 0 || r.h <= 0)
            r = TRect(0, 0, image.Width(), image.Height());
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x)
                image.SetPixel(x, y, uint16_t(PatternValue(kLayer16bpp, x, y, seed)));
    }
    // Selection index (the current one by default) filled with value over r (canvas pixels), state set.
    void FillSelection(const TRect& r, uint8_t value, int state = 1, int index = -1)
    {
        CSelection* selection = index < 0 ? doc.GetCurrentSelection() : doc.GetSelection(index);
        ASSERT_NE(selection, nullptr);
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x)
                selection->GetMask().SetPixel(x, y, value);
        selection->SetState(state);
    }

private:
    template <class F>
    static void FillWith(CLayer& layer, TRect r, const F& value)
    {
        const auto fill = [&](auto& image) {
            using V = typename std::decay_t<decltype(image)>::Value;
            if (r.w <= 0 || r.h <= 0)
                r = TRect(0, 0, image.Width(), image.Height());
            for (int y = r.y; y < r.y + r.h; ++y)
                for (int x = r.x; x < r.x + r.w; ++x)
                    image.SetPixel(x, y, V(value(x, y)));
        };
        WithKindImage(layer, fill);
    }
};
