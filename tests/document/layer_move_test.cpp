#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/blend/blend_context.h"
#include "core/blend/blend_mode.h"
#include "core/util/memory.h"
#include "document/document.h"
#include "document/layer.h"
#include "kind_images.h"

using namespace koru;

namespace {

constexpr int kLayerMovePixelKinds[] = {kLayer1bpp, kLayer8bpp, kLayer16bpp, kLayer32bpp, kLayer64bpp};

// A content block that crosses the tile edges at x 128 and y 128.
constexpr int kBlockX = 125, kBlockY = 126, kBlockW = 5, kBlockH = 4;

// The block's pixel (i, j): never 0 on its border, so the block is its own content rectangle.
template <class TTiles>
typename TTiles::Value BlockValue(int i, int j)
{
    using V = typename TTiles::Value;
    const unsigned n = unsigned(i * 7 + j * 3 + 1);
    if constexpr (std::is_same_v<TTiles, CImageTile1>) {
        const bool border = i == 0 || j == 0 || i == kBlockW - 1 || j == kBlockH - 1;
        return V(border || (i + j) % 2 ? 1 : 0);
    } else if constexpr (std::is_same_v<TTiles, CImageTile8>) {
        return V(n);
    } else if constexpr (std::is_same_v<TTiles, CImageTile16>) {
        return V(0x8000 + n * 31);
    } else if constexpr (std::is_same_v<TTiles, CImageTile32>) {
        return V(0xFF000000u | n * 0x010203u);
    } else {
        return V(0xFFFF000000000000ull | uint64_t(n) * 0x000100020003ull);
    }
}

// Writes the block at image position (x, y).
void PutBlock(CLayer& layer, int x, int y)
{
    WithKindImage(layer, [&](auto& image) {
        using TTiles = std::decay_t<decltype(image)>;
        for (int j = 0; j < kBlockH; ++j)
            for (int i = 0; i < kBlockW; ++i)
                image.SetPixel(x + i, y + j, BlockValue<TTiles>(i, j));
    });
}

// Empty when the block is found whole at canvas position (x, y) and nothing else is in the image.
std::string CheckBlockOnCanvas(CLayer& layer, int x, int y)
{
    std::string fault;
    WithKindImage(layer, [&](auto& image) {
        using TTiles = std::decay_t<decltype(image)>;
        const TRect content = image.GetContentRect();
        const TRect expected(x - layer.GetOffsetX(), y - layer.GetOffsetY(), kBlockW, kBlockH);
        if (!(content == expected)) {
            fault = "content at " + std::to_string(content.x) + "," + std::to_string(content.y) + " " +
                    std::to_string(content.w) + "x" + std::to_string(content.h);
            return;
        }
        for (int j = 0; j < kBlockH; ++j) {
            for (int i = 0; i < kBlockW; ++i) {
                typename TTiles::Value v = 0;
                image.GetPixel(&v, expected.x + i, expected.y + j);
                if (v != BlockValue<TTiles>(i, j))
                    fault = "pixel " + std::to_string(i) + "," + std::to_string(j);
            }
        }
    });
    return fault;
}

// Offsets 0 or negative multiples of 128, and an image that covers the canvas.
void ExpectFitted(const CLayer& layer, int canvasW, int canvasH, const std::string& where)
{
    const int ox = layer.GetOffsetX(), oy = layer.GetOffsetY();
    EXPECT_TRUE(ox <= 0 && ox % 128 == 0) << where << " ofsx " << ox;
    EXPECT_TRUE(oy <= 0 && oy % 128 == 0) << where << " ofsy " << oy;
    EXPECT_GE(layer.GetWidth() + ox, canvasW) << where;
    EXPECT_GE(layer.GetHeight() + oy, canvasH) << where;
}

struct LayerMoveTest : ::testing::Test {
    static constexpr int kW = 300, kH = 200;
    TDocumentContext context;
    CDocument doc{context};

    LayerMoveTest() { doc.Reset(kW, kH); }

    CLayer& Make(CLayer& layer, int kind, int w = kW, int h = kH)
    {
        layer.Create(kind, w, h, &doc);
        return layer;
    }
};

struct TMove {
    int dx, dy;
};

const TMove kMoves[] = {
    {0, 0}, {5, 3}, {-130, 0}, {0, -127}, {-126, -129}, {200, 100}, {-400, -300}, {3, -1000}, {-3, 1},
};

}  // namespace

TEST_F(LayerMoveTest, EveryPixelKindMovesAcrossTileEdges)
{
    for (int kind : kLayerMovePixelKinds) {
        for (const TMove& m : kMoves) {
            CLayer layer;
            Make(layer, kind);
            PutBlock(layer, kBlockX, kBlockY);
            layer.MoveBy(m.dx, m.dy);
            const std::string where = "kind " + std::to_string(kind) + " by " + std::to_string(m.dx) + "," +
                                      std::to_string(m.dy);
            EXPECT_EQ(CheckBlockOnCanvas(layer, kBlockX + m.dx, kBlockY + m.dy), "") << where;
            ExpectFitted(layer, kW, kH, where);
            // The layer took the new size as a whole: nominal size and the kind's pyramid.
            EXPECT_EQ(layer.GetNominalWidth(), layer.GetWidth()) << where;
            EXPECT_EQ(layer.GetDirtyGrid().Width(), layer.GetWidth()) << where;
        }
    }
}

TEST_F(LayerMoveTest, MovesInARowKeepTheInvariantAndComeBack)
{
    for (int kind : kLayerMovePixelKinds) {
        CLayer layer;
        Make(layer, kind);
        PutBlock(layer, kBlockX, kBlockY);
        int x = kBlockX, y = kBlockY;
        for (const TMove& m : kMoves) {
            layer.MoveBy(m.dx, m.dy);
            x += m.dx;
            y += m.dy;
            const std::string where = "kind " + std::to_string(kind) + " at " + std::to_string(x) + "," +
                                      std::to_string(y);
            EXPECT_EQ(CheckBlockOnCanvas(layer, x, y), "") << where;
            ExpectFitted(layer, kW, kH, where);
        }
        layer.MoveBy(kBlockX - x, kBlockY - y);
        EXPECT_EQ(CheckBlockOnCanvas(layer, kBlockX, kBlockY), "") << kind;
        EXPECT_TRUE(layer.HasNoOffset()) << kind;
        EXPECT_EQ(layer.GetWidth(), kW) << kind;
        EXPECT_EQ(layer.GetHeight(), kH) << kind;
    }
}

TEST_F(LayerMoveTest, ExactSizesAndOffsets)
{
    struct Case {
        int canvasW, canvasH;
        int ofsx, ofsy;         // before
        int x, y, w, h;         // content in the image
        int dx, dy;
        int newOfsx, newOfsy, width, height, atX, atY;
    };
    const Case cases[] = {
        // Left past the canvas edge: the image grows by the padded overhang.
        {1000, 800, 0, 0, 100, 50, 200, 100, -150, 0, -128, 0, 1128, 800, 78, 50},
        // A re-fit without a move rounds the offset down to the tile grid.
        {1000, 800, -30, 0, 10, 0, 1, 1, 0, 0, -128, 0, 1128, 800, 108, 0},
        // Right of the canvas: the image reaches the content's right edge, the offset stays 0.
        {300, 200, 0, 0, 10, 10, 20, 20, 400, 0, 0, 0, 430, 200, 410, 10},
        // Below and exactly at the grid.
        {300, 200, 0, 0, 0, 0, 10, 10, -128, 250, -128, 0, 428, 260, 0, 250},
    };
    for (const Case& c : cases) {
        doc.Reset(c.canvasW, c.canvasH);
        CLayer layer;
        Make(layer, kLayer32bpp, c.canvasW - c.ofsx, c.canvasH - c.ofsy);
        layer.SetOffset(c.ofsx, c.ofsy);
        for (int j = 0; j < c.h; ++j)
            for (int i = 0; i < c.w; ++i)
                layer.GetTiles32().SetPixel(c.x + i, c.y + j, 0xFF00FF00u);
        layer.MoveBy(c.dx, c.dy);
        EXPECT_EQ(layer.GetOffsetX(), c.newOfsx) << c.dx;
        EXPECT_EQ(layer.GetOffsetY(), c.newOfsy) << c.dx;
        EXPECT_EQ(layer.GetWidth(), c.width) << c.dx;
        EXPECT_EQ(layer.GetHeight(), c.height) << c.dx;
        EXPECT_TRUE(layer.GetTiles32().GetContentRect() == TRect(c.atX, c.atY, c.w, c.h)) << c.dx;
    }
}

TEST_F(LayerMoveTest, EmptyImageTakesTheCanvasSizeOnly)
{
    for (int kind : kLayerMovePixelKinds) {
        CLayer layer;
        Make(layer, kind, 500, 400);
        layer.SetOffset(-128, -256);
        layer.MoveBy(17, -3);
        EXPECT_EQ(layer.GetWidth(), kW) << kind;
        EXPECT_EQ(layer.GetHeight(), kH) << kind;
        EXPECT_TRUE(layer.HasNoOffset()) << kind;
        EXPECT_EQ(layer.GetNominalWidth(), 500) << kind;
        EXPECT_EQ(layer.GetNominalHeight(), 400) << kind;
    }
    // The pyramid follows the image.
    CLayer layer;
    Make(layer, kLayer8bpp, 500, 400);
    layer.MoveBy(1, 1);
    EXPECT_EQ(layer.GetPyramid8().GetLevel(1)->Width(), kW / 2);
}

TEST_F(LayerMoveTest, PyramidAndThumbnailFollowTheMove)
{
    CLayer layer;
    Make(layer, kLayer32bpp);
    for (int j = 0; j < 64; ++j)
        for (int i = 0; i < 64; ++i)
            layer.GetTiles32().SetPixel(i, j, 0xFF0000FFu);
    layer.MoveBy(-32, 200);
    const CImageTile32* level1 = layer.GetPyramid32().GetLevel(1);
    ASSERT_NE(level1, nullptr);
    EXPECT_EQ(level1->Width(), layer.GetWidth() / 2);
    EXPECT_EQ(level1->Height(), layer.GetHeight() / 2);
    // The content sits at image (96, 200); its level-1 copy at (48, 100).
    uint32_t v = 0;
    level1->GetPixel(&v, 48 + 5, 100 + 5);
    EXPECT_EQ(v, 0xFF0000FFu);
    level1->GetPixel(&v, 5, 5);
    EXPECT_EQ(v, 0u);
    EXPECT_FALSE(layer.IsThumbnailPending());
}

TEST_F(LayerMoveTest, UniformTilesAreCompacted)
{
    CLayer layer;
    Make(layer, kLayer8bpp);
    layer.GetTiles8().SetTileValue(1, 0, 77);  // (128, 0) - (255, 127)
    // Whole tiles moved by whole tiles stay uniform: nothing is allocated.
    layer.MoveBy(-128, 0);
    EXPECT_TRUE(layer.HasNoOffset());
    EXPECT_EQ(layer.GetTiles8().UniformValue(0, 0), 77);
    EXPECT_FALSE(layer.GetTiles8().HasTiles());
    layer.MoveBy(-128, 0);
    EXPECT_EQ(layer.GetOffsetX(), -128);
    EXPECT_EQ(layer.GetTiles8().UniformValue(0, 0), 77);
    EXPECT_FALSE(layer.GetTiles8().HasTiles());
    // Off the grid the tile is split over two.
    layer.MoveBy(133, 0);
    EXPECT_TRUE(layer.HasNoOffset());
    EXPECT_TRUE(layer.GetTiles8().GetContentRect() == TRect(5, 0, 128, 128));
    EXPECT_TRUE(layer.GetTiles8().HasTiles());
}

TEST_F(LayerMoveTest, MaskFollowsTheEditTargets)
{
    struct Case {
        int target;
        bool link;
        bool pixelsMove, maskMoves;
    };
    const Case cases[] = {
        {0, false, true, false},
        {1, false, false, true},
        {0, true, true, true},
        {1, true, true, true},
    };
    for (const Case& c : cases) {
        CLayer layer;
        Make(layer, kLayer32bpp);
        PutBlock(layer, kBlockX, kBlockY);
        CLayerMask* mask = layer.GetOrCreateMask(c.target);
        ASSERT_NE(mask, nullptr);
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i)
                mask->GetImage().SetPixel(40 + i, 50 + j, 0xFFFF);
        layer.Props().maskLink = c.link ? 1 : 0;
        layer.MoveBy(-150, 10);
        const std::string where = "target " + std::to_string(c.target) + " link " + std::to_string(c.link);
        const int px = kBlockX + (c.pixelsMove ? -150 : 0), py = kBlockY + (c.pixelsMove ? 10 : 0);
        EXPECT_EQ(CheckBlockOnCanvas(layer, px, py), "") << where;
        const int mx = 40 + (c.maskMoves ? -150 : 0), my = 50 + (c.maskMoves ? 10 : 0);
        const TRect content = mask->GetImage().GetContentRect();
        EXPECT_TRUE(content == TRect(mx - mask->GetOffsetX(), my - mask->GetOffsetY(), 3, 3)) << where;
        EXPECT_EQ(mask->GetOffsetX(), c.maskMoves ? -128 : 0) << where;
        EXPECT_TRUE(mask->GetOffsetY() == 0) << where;
        EXPECT_GE(mask->GetWidth() + mask->GetOffsetX(), kW) << where;
        EXPECT_EQ(mask->GetPyramid().GetLevel(1)->Width(), mask->GetWidth() / 2) << where;
    }
}

TEST_F(LayerMoveTest, LinkedMaskSizeStartsFromTheLayersNewSize)
{
    doc.Reset(1000, 800);
    CLayer layer;
    Make(layer, kLayer32bpp, 1000, 800);
    for (int i = 0; i < 200; ++i)
        layer.GetTiles32().SetPixel(100 + i, 50, 0xFF000000u);
    CLayerMask* mask = layer.GetOrCreateMask(0);
    for (int i = 0; i < 200; ++i)
        mask->GetImage().SetPixel(100 + i, 60, 0x4000);
    layer.MoveBy(-150, 0);
    EXPECT_EQ(layer.GetWidth(), 1128);
    // 1128 (the layer's new width) + 78 + 50.
    EXPECT_EQ(mask->GetWidth(), 1256);
    EXPECT_EQ(mask->GetOffsetX(), -128);
    EXPECT_TRUE(mask->GetImage().GetContentRect() == TRect(78, 60, 200, 1));

    // An empty mask moved with the pixels takes the layer's new size.
    CLayer other;
    Make(other, kLayer32bpp, 1000, 800);
    for (int i = 0; i < 200; ++i)
        other.GetTiles32().SetPixel(100 + i, 50, 0xFF000000u);
    CLayerMask* empty = other.GetOrCreateMask(0);
    empty->SetOffset(-128, -128);
    other.MoveBy(-150, 0);
    EXPECT_EQ(empty->GetWidth(), 1128);
    EXPECT_EQ(empty->GetHeight(), 800);
    EXPECT_TRUE(empty->HasNoOffset());
}

TEST_F(LayerMoveTest, TextPenAndOtherKinds)
{
    // A text layer moves its position with the pixels, not with the mask alone.
    for (bool maskOnly : {false, true}) {
        CLayer text;
        Make(text, kLayerText);
        text.GetText().SetTextOffset(7, 9);
        if (maskOnly) {
            text.GetOrCreateMask(1);
            text.Props().maskLink = 0;
        }
        text.MoveBy(-20, 5);
        EXPECT_EQ(text.GetText().GetTextOffsetX(), maskOnly ? 7 : -13) << maskOnly;
        EXPECT_EQ(text.GetText().GetTextOffsetY(), maskOnly ? 9 : 14) << maskOnly;
        EXPECT_TRUE(text.HasNoOffset());
    }
    // Pen strokes move with the pixels only.
    for (bool maskOnly : {false, true}) {
        CLayer pen;
        Make(pen, kLayerPen);
        TPenStroke stroke = TPenStroke::FromPoints({TPointD(1.5, 2.0), TPointD(10.0, -4.25)}, 1.0);
        pen.GetPenStrokes().Strokes() = {stroke, stroke};
        if (maskOnly) {
            pen.GetOrCreateMask(1)->GetImage().SetPixel(3, 3, 0x100);
            pen.Props().maskLink = 0;
        }
        pen.MoveBy(3, -1);
        const double shift = maskOnly ? 0.0 : 1.0;
        for (const TPenStroke& s : pen.GetPenStrokes().Strokes()) {
            EXPECT_EQ(s.Positions()[0], TPointD(1.5 + 3 * shift, 2.0 - shift)) << maskOnly;
            EXPECT_EQ(s.Positions()[1], TPointD(10.0 + 3 * shift, -4.25 - shift)) << maskOnly;
        }
        EXPECT_TRUE(pen.HasNoOffset());
        if (maskOnly) {
            EXPECT_TRUE(pen.GetMask()->GetImage().GetContentRect() == TRect(6, 2, 1, 1));
        }
    }
    // Folder, vector and adjustment layers keep their image and offset; a folder's mask moves.
    for (int kind : {kLayerFolder, kLayerVector, kLayerAdjust}) {
        CLayer layer;
        Make(layer, kind);
        layer.GetTiles32().SetPixel(5, 5, 0xFF123456u);
        CMaterial* object = kind == kLayerVector ? layer.GetObjectList().InsertNewMaterial(0) : nullptr;
        CLayerMask* mask = layer.GetOrCreateMask(0);
        mask->GetImage().SetPixel(20, 20, 0x100);
        layer.MoveBy(-30, 4);
        EXPECT_TRUE(layer.GetTiles32().GetContentRect() == TRect(5, 5, 1, 1)) << kind;
        EXPECT_TRUE(layer.HasNoOffset()) << kind;
        EXPECT_EQ(layer.GetWidth(), kW) << kind;
        EXPECT_EQ(mask->GetOffsetX(), -128) << kind;
        EXPECT_TRUE(mask->GetImage().GetContentRect() == TRect(118, 24, 1, 1)) << kind;
        if (object) {
            EXPECT_EQ(layer.GetObjectList().GetAt(0), object);
        }
    }
}

TEST_F(LayerMoveTest, OutOfMemoryChangesNothing)
{
    for (int kind : kLayerMovePixelKinds) {
        CLayer layer;
        Make(layer, kind);
        PutBlock(layer, kBlockX, kBlockY);
        layer.SetOffset(0, 0);
        SetOutOfMemory(false);
        FailTileAllocationsForTest(1);
        layer.MoveBy(-3, -3);
        FailTileAllocationsForTest(0);
        EXPECT_TRUE(IsOutOfMemory()) << kind;
        SetOutOfMemory(false);
        EXPECT_EQ(CheckBlockOnCanvas(layer, kBlockX, kBlockY), "") << kind;
        EXPECT_TRUE(layer.HasNoOffset()) << kind;
        EXPECT_EQ(layer.GetWidth(), kW) << kind;
    }
    // A mask that cannot be moved keeps the pixels from being re-fitted as well.
    CLayer layer;
    Make(layer, kLayer32bpp, 500, 400);
    layer.SetOffset(-128, -128);
    layer.GetOrCreateMask(0)->GetImage().SetPixel(1, 1, 0x100);
    FailTileAllocationsForTest(1);
    layer.MoveBy(-3, -3);
    FailTileAllocationsForTest(0);
    SetOutOfMemory(false);
    EXPECT_EQ(layer.GetWidth(), 500);
    EXPECT_EQ(layer.GetOffsetX(), -128);
    EXPECT_TRUE(layer.GetMask()->HasNoOffset());
    EXPECT_TRUE(layer.GetMask()->GetImage().GetContentRect() == TRect(1, 1, 1, 1));
    // Once memory is there the same move goes through.
    layer.MoveBy(-3, -3);
    EXPECT_EQ(layer.GetWidth(), kW);
    EXPECT_TRUE(layer.HasNoOffset());
    EXPECT_EQ(layer.GetMask()->GetOffsetX(), -128);
}

namespace {

// What a move re-making the image leaves: the content rectangle copied into an empty image of the same
// size, its tiles compacted.
template <class TTiles>
void CopiedContent(const TTiles& src, TTiles& out)
{
    ASSERT_TRUE(out.Resize(src.Width(), src.Height()));
    const TRect r = src.GetContentRect();
    if (r.w <= 0)
        return;
    if constexpr (std::is_same_v<TTiles, CImageTile8>) {
        const TBlendContext8 ctx = InitBlendParams8(kOpOr);
        out.BltRectNoMask(&ctx, r.x, r.y, src, r.x, r.y, r.w, r.h);
    } else if constexpr (std::is_same_v<TTiles, CImageTile1>) {
        TBlendContextBits ctx;
        ctx.Init(kOpOr);
        out.BlendRect(&ctx, r.x, r.y, src, r.x, r.y, r.w, r.h);
    } else {
        TBlendContext<typename TTiles::Value> ctx;
        ctx.Init(kOpOr);
        out.BltRect(&ctx, r.x, r.y, src, r.x, r.y, r.w, r.h);
    }
    out.CompactTiles(r);
}

// Empty when both images hold the same tiles: allocation, uniform values and every byte of each tile,
// past the image's edges too.
template <class TTiles>
std::string SameTiles(const TTiles& a, const TTiles& b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return "size";
    for (int row = 0; row < a.TilesY(); ++row)
        for (int col = 0; col < a.TilesX(); ++col) {
            const std::string at = " at tile " + std::to_string(col) + "," + std::to_string(row);
            const auto *ta = a.GetTile(col, row), *tb = b.GetTile(col, row);
            if (!ta != !tb)
                return "allocation" + at;
            if (!ta && a.UniformValue(col, row) != b.UniformValue(col, row))
                return "uniform value" + at;
            if (ta && std::memcmp(ta->Pixels(), tb->Pixels(), TTiles::kTileBytes) != 0)
                return "pixels" + at;
        }
    return "";
}

template <class TTiles>
typename TTiles::Value Opaque()
{
    if constexpr (std::is_same_v<TTiles, CImageTile1>)
        return 1;
    else if constexpr (std::is_same_v<TTiles, CImageTile8>)
        return 200;
    else if constexpr (std::is_same_v<TTiles, CImageTile16>)
        return 0x9000;
    else if constexpr (std::is_same_v<TTiles, CImageTile32>)
        return 0xFF336699u;
    else
        return 0xFFFF333366669999ull;
}

}  // namespace

// A move by nothing keeps the image's own tiles where it can, and ends exactly as re-making the image would;
// so does a refit told which tiles its caller compacted.
TEST_F(LayerMoveTest, AnUnmovedLayerKeepsItsTilesAndEndsAsACopyWould)
{
    // The 300 x 200 image has cut tiles in column 2 and row 1.
    enum { kBlock, kFilled, kPastEdge, kTransparentColour, kEmptyInsideCutTile, kCount };
    for (int kind : kLayerMovePixelKinds) {
        for (int fixture = 0; fixture < kCount; ++fixture) {
          for (const bool marked : {false, true}) {
            CLayer layer;
            Make(layer, kind);
            const void* interior = nullptr;
            WithKindImage(layer, [&](auto& image) {
                using TTiles = std::decay_t<decltype(image)>;
                const auto v = Opaque<TTiles>();
                switch (fixture) {
                case kBlock:  // a block across tile edges, and an allocated empty tile off the content
                    PutBlock(layer, kBlockX, kBlockY);
                    image.TileAlloc(2, 1);
                    interior = image.GetTile(0, 0);
                    break;
                case kFilled:  // uniform tiles everywhere, the cut ones too: copied the usual way
                    image.FillRect(0, 0, kW, kH, v);
                    break;
                case kPastEdge:  // cut tiles made from a uniform value hold it past the edges
                    image.SetTileValue(2, 0, v);
                    image.SetTileValue(1, 1, v);
                    image.SetTileValue(2, 1, v);
                    image.SetPixel(kW - 1, 5, 0);
                    image.SetPixel(200, kH - 1, 0);
                    image.SetPixel(kW - 2, kH - 2, 0);
                    image.SetTileValue(1, 1, 0);
                    interior = image.GetTile(2, 0);
                    break;
                case kEmptyInsideCutTile:  // content at two corners; the corner tile is 0 up to the edges only
                    image.SetPixel(kW - 1, 0, v);
                    image.SetPixel(0, kH - 1, v);
                    image.SetTileValue(2, 1, v);
                    image.FillRect(256, 128, kW - 256, kH - 128, 0);
                    break;
                default:  // a uniform tile and pixels of a transparent colour, a tile of the content
                    PutBlock(layer, kBlockX, kBlockY);
                    if constexpr (std::is_same_v<TTiles, CImageTile32>) {
                        image.SetTileValue(0, 1, 0x00FFFFFFu);
                        image.SetPixel(3, 3, 0x00123456u);
                    } else if constexpr (std::is_same_v<TTiles, CImageTile64>) {
                        image.SetTileValue(0, 1, 0x0000FFFFFFFFFFFFull);
                        image.SetPixel(3, 3, 0x0000123456789ABCull);
                    } else {
                        image.SetTileValue(0, 1, v);
                    }
                    break;
                }
            });
            const std::string where = "kind " + std::to_string(kind) + " fixture " + std::to_string(fixture) +
                                      (marked ? " marked" : "");
            std::string fault;
            WithKindImage(layer, [&](auto& image) {
                std::decay_t<decltype(image)> expected;
                CopiedContent(image, expected);
                if (marked) {
                    // Compacted by the caller, every tile marked: the refit still ends as the copy.
                    image.CompactAllTiles();
                    const std::vector<uint8_t> all(size_t(image.TilesX()) * size_t(image.TilesY()), 1);
                    layer.Refit(&all);
                } else {
                    layer.MoveBy(0, 0);
                }
                fault = SameTiles(image, expected);
            });
            EXPECT_EQ(fault, "") << where;
            EXPECT_TRUE(layer.HasNoOffset()) << where;
            EXPECT_EQ(layer.GetWidth(), kW) << where;
            if (interior)
                WithKindImage(layer, [&](auto& image) {
                    EXPECT_EQ(static_cast<const void*>(image.GetTile(fixture == kBlock ? 0 : 2, 0)), interior)
                        << where;
                });
          }
        }
    }
}

TEST_F(LayerMoveTest, FitToCanvas)
{
    // Fitted already: nothing happens (an allocated uniform tile would be compacted by a move).
    CLayer fitted;
    Make(fitted, kLayer8bpp);
    fitted.GetTiles8().TileAlloc(0, 0);
    fitted.FitToCanvas(kW, kH);
    EXPECT_NE(fitted.GetTiles8().GetTile(0, 0), nullptr);

    // An offset off the grid is rounded down without moving the content on the canvas.
    CLayer read;
    Make(read, kLayer32bpp, 500, 200);
    read.SetOffset(-200, 0);
    PutBlock(read, kBlockX, kBlockY);
    read.FitToCanvas(kW, kH);
    EXPECT_EQ(read.GetOffsetX(), -128);
    EXPECT_EQ(CheckBlockOnCanvas(read, kBlockX - 200, kBlockY), "");
    ExpectFitted(read, kW, kH, "fit");

    // The size given counts, also when the layer has no owner.
    CLayer loose;
    loose.Create(kLayer16bpp, 50, 40, nullptr);
    loose.FitToCanvas(kW, kH);
    EXPECT_EQ(loose.GetWidth(), kW);
    EXPECT_EQ(loose.GetHeight(), kH);
}

TEST_F(LayerMoveTest, OffsetTests)
{
    struct Case {
        int x, y;
        bool none, aligned;
    };
    const Case cases[] = {
        {0, 0, true, true}, {-128, 0, false, true}, {0, 256, false, true}, {-30, 0, false, false}, {0, 1, false, false},
    };
    CLayer layer;
    for (const Case& c : cases) {
        layer.SetOffset(c.x, c.y);
        EXPECT_EQ(layer.HasNoOffset(), c.none) << c.x << "," << c.y;
        EXPECT_EQ(layer.IsOffsetTileAligned(), c.aligned) << c.x << "," << c.y;
    }
}

TEST_F(LayerMoveTest, PendingMoveDeltas)
{
    struct Case {
        double x, y;
        bool shift;
        int dx, dy;
        double mx, my;
    };
    const Case cases[] = {
        {3.5, -10.2, true, 0, -10, 0.0, -10.2},
        {3.5, -10.2, false, 4, -10, 3.5, -10.2},
        {2.4, -2.4, true, 2, -2, 2.4, -2.4},  // equal magnitudes keep both
        {-7.5, 1.0, true, -7, 0, -7.5, 0.0},
        {-0.5, 0.49, false, 0, 0, -0.5, 0.49},
    };
    CLayer layer;
    Make(layer, kLayer32bpp);
    for (const Case& c : cases) {
        doc.SetObjectShift(c.shift);
        layer.SetMoveDelta(c.x, c.y);
        EXPECT_EQ(layer.GetMoveDeltaX(), c.dx) << c.x << "," << c.y << " " << c.shift;
        EXPECT_EQ(layer.GetMoveDeltaY(), c.dy) << c.x << "," << c.y << " " << c.shift;
        EXPECT_DOUBLE_EQ(layer.GetMoveX(), c.mx);
        EXPECT_DOUBLE_EQ(layer.GetMoveY(), c.my);
        EXPECT_DOUBLE_EQ(layer.GetMoveRefX(), c.mx);
        EXPECT_DOUBLE_EQ(layer.GetMoveRefY(), c.my);
    }
    doc.SetObjectShift(false);

    // Adding leaves the reference copy until it is synced.
    layer.SetMoveDelta(1.0, 2.0);
    layer.AddMoveDelta(0.25, -3.0);
    EXPECT_DOUBLE_EQ(layer.GetMoveX(), 1.25);
    EXPECT_DOUBLE_EQ(layer.GetMoveY(), -1.0);
    EXPECT_DOUBLE_EQ(layer.GetMoveRefX(), 1.0);
    EXPECT_DOUBLE_EQ(layer.GetMoveRefY(), 2.0);
    const TPointD synced = layer.SyncMoveRef();
    EXPECT_EQ(synced, TPointD(1.25, -1.0));
    EXPECT_DOUBLE_EQ(layer.GetMoveRefY(), -1.0);
    // The reference copy follows the Shift rule on its own values.
    doc.SetObjectShift(true);
    layer.AddMoveDelta(0.0, 10.0);
    EXPECT_DOUBLE_EQ(layer.GetMoveX(), 0.0);
    EXPECT_DOUBLE_EQ(layer.GetMoveRefX(), 1.25);
    doc.SetObjectShift(false);
    layer.SetMoveDelta(0.0, 0.0);
    EXPECT_EQ(layer.GetMoveDeltaX(), 0);
    EXPECT_EQ(layer.GetMoveDeltaY(), 0);
}
