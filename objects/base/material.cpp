/*
 * Holds the state of one vector layer object: its setters store the geometry and kind, and its
 * bitmap methods keep one tiled image with a pyramid and previews. m_depth (32, 8, 1, or 0 for
 * none) says which of the three images and pyramids is in use. The image setters all end in a
 * SetBitmap method, which copies the pixels, has NewBitmap replace the old image, swaps the copy
 * in and calls RefreshBitmap. The 3D stage keeps its objects in a list that the renderer only
 * points to, so the list is always unbound before it is replaced or destroyed.
 */
#include "objects/base/material.h"

#include <atomic>
#include <utility>

namespace {

// Atomic, so installing a query and reading it in GetCanvas may happen on different threads.
std::atomic<TMaterialCanvasQuery> g_materialCanvasQuery{nullptr};

bool MaterialSideInRange(int w, int h)
{
    return w >= 1 && h >= 1 && w <= CMaterial::kMaxBitmapSide && h <= CMaterial::kMaxBitmapSide;
}

}  // namespace

void SetMaterialCanvasQuery(TMaterialCanvasQuery query) { g_materialCanvasQuery.store(query); }

CMaterial::CMaterial() = default;

CMaterial::~CMaterial()
{
    // m_objects is reset while m_renderer still exists, so the renderer has to drop its pointer
    // first.
    m_renderer.SetObjectList(nullptr);
    m_objects.reset();
}

TMaterialCanvas CMaterial::GetCanvas() const
{
    // Loaded once, so the null test and the call use the same pointer even if the query is
    // replaced in between.
    const TMaterialCanvasQuery query = g_materialCanvasQuery.load();
    return m_owner && query ? query(m_owner) : TMaterialCanvas();
}

void CMaterial::ResetStageList()
{
    // The assignment below destroys the previous list, which the renderer would otherwise still
    // point to.
    m_renderer.SetObjectList(nullptr);
    m_objects = std::make_unique<C3DObjectList>();
    m_renderer.SetObjectList(m_objects.get());
}

void CMaterial::CopyFrom(const CMaterial& src, CDocument* document)
{
    // Set before the self-copy test, so copying a material onto itself still binds it to the
    // document.
    m_owner = document;
    if (&src == this)
        return;
    m_params.Assign(src.m_params);
    m_rotation = src.m_rotation;
    m_rect = src.m_rect;
    if (src.m_params.kind == kKindText)
        m_text.Assign(src.m_text);
    if (src.m_params.kind == kKind3D) {
        ResetStageList();
        m_objects->Assign(src.m_objects.get());
        m_renderer.CopyCamera(src.m_renderer);
        m_bitmap32.FreeTiles();
    }
    if (src.m_params.kind == kKindImage || src.m_params.kind == kKindText) {
        ClearBitmap();
        // A depth without an image yet (a text not rendered) is copied as it is.
        bool ok = true;
        switch (src.m_depth) {
        case 32: ok = src.m_bitmap32.Width() == 0 || m_bitmap32.CopyFrom(src.m_bitmap32); break;
        case 8: ok = src.m_bitmap8.Width() == 0 || m_bitmap8.CopyFrom(src.m_bitmap8); break;
        case 1: ok = src.m_bitmap1.Width() == 0 || m_bitmap1.CopyFrom(src.m_bitmap1); break;
        default: break;
        }
        // A failed copy leaves depth 0, so RebuildPyramid does nothing and the material reads as
        // having no bitmap.
        m_depth = ok ? src.m_depth : 0;
        RebuildPyramid();
    }
    m_points = src.m_points;
    // Like the text above, triples are copied for their own kind only; a reused target of another
    // kind keeps its old ones, which its kind does not select.
    if (src.m_params.kind == kKindTriples)
        m_triples = src.m_triples;
    m_preview = src.m_preview;
    m_previewMask = src.m_previewMask;
}

// ---- Setters by kind ----

void CMaterial::SetRect(double x, double y, double w, double h)
{
    m_params.kind = kKindRect;
    // The casts truncate toward zero, so 10.9 becomes 10 and -2.7 becomes -2.
    m_rect = TRect(int(x), int(y), int(w), int(h));
}

void CMaterial::SetEllipse(double x, double y, double w, double h)
{
    m_params.kind = kKindEllipse;
    m_rect = TRect(int(x), int(y), int(w), int(h));
}

void CMaterial::SetFrameRect(double x, double y, double w, double h, double width)
{
    // Truncation comes before the flip: x = 50.8 and w = -20.5 become 50 and -20, then 30 and 20.
    // The right edge stays at the truncated start point.
    int rx = int(x), ry = int(y), rw = int(w), rh = int(h);
    if (rw < 0) {
        rx += rw;
        rw = -rw;
    }
    if (rh < 0) {
        ry += rh;
        rh = -rh;
    }
    m_params.kind = kKindFrameRect;
    m_rect = TRect(rx, ry, rw, rh);
    m_params.width = int(width);
}

void CMaterial::SetPolygon(const std::vector<TPointD>& points, bool round, double roundRate)
{
    m_params.kind = kKindPolygon;
    m_points = points;
    m_params.round = round;
    m_params.roundRate = roundRate;
}

void CMaterial::SetFrame(const std::vector<TPointD>& points, double width)
{
    m_params.kind = kKindFrame;
    m_points = points;
    m_params.width = int(width);
}

void CMaterial::SetLine(const std::vector<TPointD>& points, bool round, double roundRate, double width)
{
    m_params.kind = kKindLine;
    m_points = points;
    m_params.round = round;
    m_params.roundRate = roundRate;
    m_params.width = int(width);
}

void CMaterial::SetPointTriples(const std::vector<TMaterialTriple>& triples, double width, double m)
{
    m_params.kind = kKindTriples;
    m_triples = triples;
    m_params.width = int(width);
    m_params.m = m;
}

void CMaterial::SetTextKind(const QString& name)
{
    m_params.kind = kKindText;
    // Only the depth is set, and m_bitmap32 is not sized here. CopyFrom allows for this state with
    // its Width() == 0 tests.
    m_depth = 32;
    SetName(name);
}

void CMaterial::SetComicPage(const QString& name)
{
    m_params.kind = kKindComic;
    SetName(name);
    RefreshBitmap();
}

void CMaterial::SetStage3D(const QString& name)
{
    m_params.kind = kKind3D;
    SetName(name);
    m_rect = TRect(0, 0, 640, 480);
    ResetStageList();
    m_renderer.ResetCamera();
    // The renderer outlives a change of stage, so these lists could still hold entries from an
    // earlier one.
    m_renderer.vanishPoints.clear();
    m_renderer.parallelAngles.clear();
}

void CMaterial::SetPosition(int x, int y)
{
    if (!IsRectBased())
        return;
    m_rect.x = x;
    m_rect.y = y;
}

// ---- Bitmaps ----

int CMaterial::GetBitmapWidth() const
{
    // The fallback of 1 is for depth 0; a depth whose image is not sized yet returns that image's
    // own width.
    return m_depth == 32 ? m_bitmap32.Width() : m_depth == 8 ? m_bitmap8.Width() : m_depth == 1 ? m_bitmap1.Width() : 1;
}

int CMaterial::GetBitmapHeight() const
{
    return m_depth == 32   ? m_bitmap32.Height()
           : m_depth == 8 ? m_bitmap8.Height()
           : m_depth == 1 ? m_bitmap1.Height()
                          : 1;
}

void CMaterial::ClearBitmap()
{
    // The levels go before the bitmaps that the pyramids are bound to.
    m_pyramid32.ClearLevels();
    m_pyramid8.ClearLevels();
    m_pyramid1.ClearLevels();
    m_bitmap32.FreeTiles();
    m_bitmap8.FreeTiles();
    m_bitmap1.FreeTiles();
    m_depth = 0;
}

void CMaterial::RebuildPyramid()
{
    switch (m_depth) {
    case 32:
        // Levels are rebuilt only if they could be bound and sized.
        if (m_pyramid32.SetSourceAndResize(&m_bitmap32))
            m_pyramid32.Rebuild();
        break;
    case 8:
        if (m_pyramid8.SetSourceAndResize(&m_bitmap8))
            m_pyramid8.Rebuild();
        break;
    case 1:
        m_pyramid1.SetSource(&m_bitmap1);
        m_pyramid1.ResizeAndRebuild();
        break;
    default:
        break;
    }
}

void CMaterial::RefreshBitmap()
{
    RebuildPyramid();
    UpdatePreview();
    DrawPreview();
}

bool CMaterial::NewBitmap(int depth, int w, int h, int kind)
{
    // Tested before anything is cleared, so a bad depth or side leaves the old bitmap in place.
    // Past this point the old bitmap is gone, even if Resize fails.
    if ((depth != 32 && depth != 8 && depth != 1) || !MaterialSideInRange(w, h))
        return false;
    ClearBitmap();
    const bool ok = depth == 32 ? m_bitmap32.Resize(w, h) : depth == 8 ? m_bitmap8.Resize(w, h) : m_bitmap1.Resize(w, h);
    if (!ok) {
        ClearBitmap();
        return false;
    }
    // Kind and rectangle change only after Resize succeeds; a failure leaves both as they were,
    // with depth 0.
    m_depth = depth;
    m_params.kind = kind;
    m_rect = TRect(0, 0, w, h);
    return true;
}

namespace {

template <class TTiled>
bool CopyMaterialBitmap(TTiled& dst, const TTiled& src)
{
    return MaterialSideInRange(src.Width(), src.Height()) && dst.CopyFrom(src);
}

}  // namespace

bool CMaterial::SetBitmap32(const koru::CImageTile32& image, int kind)
{
    koru::CImageTile32 copy;
    // The copy is made first because the image may be this material's own bitmap, which NewBitmap
    // frees. It also means a failed copy changes nothing. The size arguments are read before
    // NewBitmap runs.
    if (!CopyMaterialBitmap(copy, image) || !NewBitmap(32, image.Width(), image.Height(), kind))
        return false;
    // Both images have the same size here, so the copy's tiles can be exchanged for the empty ones
    // without copying pixels again.
    m_bitmap32.SwapContentTiles(copy);
    RefreshBitmap();
    return true;
}

bool CMaterial::SetBitmap8(const koru::CImageTile8& image, int kind)
{
    koru::CImageTile8 copy;
    if (!CopyMaterialBitmap(copy, image) || !NewBitmap(8, image.Width(), image.Height(), kind))
        return false;
    m_bitmap8.SwapContentTiles(copy);
    RefreshBitmap();
    return true;
}

bool CMaterial::SetBitmap1(const koru::CImageTile1& image, int kind)
{
    koru::CImageTile1 copy;
    if (!CopyMaterialBitmap(copy, image) || !NewBitmap(1, image.Width(), image.Height(), kind))
        return false;
    m_bitmap1.SwapContentTiles(copy);
    RefreshBitmap();
    return true;
}

bool CMaterial::SetImage32(const koru::CImage32& image, int kind)
{
    koru::CImageTile32 tiled;
    // The range test runs before the conversion, so no tiles are made for an oversized image.
    // SetBitmap32 then takes a copy of its own.
    return MaterialSideInRange(image.Width(), image.Height()) && tiled.CopyFromImage32(image) &&
           SetBitmap32(tiled, kind);
}

bool CMaterial::SetImage8(const koru::CImage8& image, int kind)
{
    koru::CImageTile8 tiled;
    return MaterialSideInRange(image.Width(), image.Height()) && tiled.CopyFromImage(image) && SetBitmap8(tiled, kind);
}

bool CMaterial::SetImage1(const koru::CImage1& image, int kind)
{
    const int w = image.Width(), h = image.Height();
    koru::CImageTile1 tiled;
    if (!MaterialSideInRange(w, h) || !tiled.Resize(w, h))
        return false;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Only set pixels are written, so the loop relies on Resize leaving new tiles at 0.
            uint8_t bit = 0;
            image.GetPixel(&bit, x, y);
            if (bit)
                tiled.SetPixel(x, y, 1);
        }
    return SetBitmap1(tiled, kind);
}

bool CMaterial::SetImage(const koru::CImage32* image32, const koru::CImage8* image8, const koru::CImage1* image1,
                         int x, int y, int dpi)
{
    // If several images are passed, the deepest wins; with none the result is false.
    const bool ok = image32  ? SetImage32(*image32, kKindImage)
                    : image8 ? SetImage8(*image8, kKindImage)
                    : image1 ? SetImage1(*image1, kKindImage)
                             : false;
    if (!ok)
        return false;
    // NewBitmap has just put the rectangle at the origin, so the position must follow it: a 300 x
    // 200 image placed at (40, 10) goes from (0, 0, 300, 200) to (40, 10, 300, 200).
    m_rect.x = x;
    m_rect.y = y;
    m_params.dpi = dpi;
    return true;
}

// ---- 3D stage ----

C3DObjectList& CMaterial::Get3DObjects()
{
    // The returned reference lasts until ResetStageList replaces the list, as SetStage3D and
    // copying a stage into this material do.
    if (!m_objects)
        ResetStageList();
    return *m_objects;
}

const C3DObjectList& CMaterial::Get3DObjects() const
{
    // One empty list shared by all materials, so a const reader never has to create one.
    static const C3DObjectList kNoObjects;
    return m_objects ? *m_objects : kNoObjects;
}
