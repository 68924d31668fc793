#pragma once
// One object of a vector layer (also the 3D layer): shapes, frames, lines, point triples, placed images,
// text, the comic page guide and a 3D stage. A kind number selects which members are meaningful.

#include <QString>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "core/image/image.h"
#include "core/image/point.h"
#include "core/image/rect.h"
#include "core/tile/tiled_image.h"
#include "core/util/progress.h"
#include "objects/base/material_render.h"
#include "objects/base/object3d_list.h"
#include "objects/base/renderer3d.h"
#include "objects/base/text_object.h"
#include "render/base/mipmap.h"

class CDocument;
class CSnapRuler;
class CTextGlyphSource;
struct TGridSettings;

// The page sizes of a comic page guide; lengths in centimetres.
struct TComicPageParams {
    double innerWidth = 21.2;
    double innerHeight = 30.0;
    double outerWidth = 25.7;
    double outerHeight = 36.4;
    double cutSize = 0.5;  // bleed on every side of the outer frame
    bool open = false;     // a two-page spread
    double openOffset = 0.0;

    void SetDefault() { *this = TComicPageParams(); }
    void SetA4() { SetSizes(18.0, 26.8, 21.0, 29.7); }
    void SetA5() { SetSizes(12.5, 18.0, 14.8, 21.0); }
    void SetB4() { SetDefault(); }
    void SetB5() { SetSizes(14.9, 21.9, 18.2, 25.7); }

    bool operator==(const TComicPageParams& o) const
    {
        return innerWidth == o.innerWidth && innerHeight == o.innerHeight && outerWidth == o.outerWidth &&
               outerHeight == o.outerHeight && cutSize == o.cutSize && open == o.open && openOffset == o.openOffset;
    }

private:
    void SetSizes(double iw, double ih, double ow, double oh)
    {
        SetDefault();
        innerWidth = iw;
        innerHeight = ih;
        outerWidth = ow;
        outerHeight = oh;
    }
};
using TComicPageGuide = TComicPageParams;

// A vertex of kind 9: x, y and its value.
struct TMaterialTriple {
    double x = 0.0;
    double y = 0.0;
    double value = 0.0;

    bool operator==(const TMaterialTriple& o) const { return x == o.x && y == o.y && value == o.value; }
};
using TPoint3D = TMaterialTriple;

struct TMaterialParams {
    int kind = 0;
    bool visible = true;
    QString name;
    uint32_t colour = 0xFF000000u;
    uint8_t alpha = 255;
    bool aa = false;
    bool oddEven = false;  // even-odd fill rule
    int width = 1;         // frame border, line width, kind 9 margin
    bool round = false;
    double roundRate = 1.0;
    double m = 0.0;        // kind 9 value
    int dpi = 600;         // the resolution a placed image was made for
    double zoomx = 1.0;
    double zoomy = 1.0;
    int repeatx = 1;
    int repeaty = 1;
    TComicPageParams page;

    void Reset() { *this = TMaterialParams(); }
    void Assign(const TMaterialParams& o) { *this = o; }
    bool IsPointBased() const { return kind == 2 || kind == 5 || kind == 9 || kind == 10; }
};

// What geometry and rendering read of the owner document. The document model installs the query (its
// constructor does); without one a material reads a canvas of 0 x 0 at 600 dpi.
struct TMaterialCanvas {
    int width = 0;
    int height = 0;
    int dpi = 600;
    bool snap3D = false;  // the active snap ruler is the 3D ruler
};
using TMaterialCanvasQuery = TMaterialCanvas (*)(const CDocument* document);
void SetMaterialCanvasQuery(TMaterialCanvasQuery query);

class CMaterial {
public:
    enum : int {
        kKindNone = 0,
        kKindRect = 1,
        kKindPolygon = 2,
        kKindEllipse = 3,
        kKindFrame = 5,
        kKindFrameRect = 6,
        kKindImage = 7,
        kKindText = 8,
        kKindTriples = 9,
        kKindStroke = kKindTriples,
        kKindLine = 10,
        kKindComic = 11,
        kKind3D = 12
    };
    static constexpr int kHandleCount = 8;
    static constexpr int kMaxBitmapSide = 65536;
    // A stage larger than this (a damaged document) renders no bitmap.
    static constexpr int64_t kMaxStagePixels = int64_t(1) << 24;

    CMaterial();
    ~CMaterial();
    CMaterial(const CMaterial&) = delete;
    CMaterial& operator=(const CMaterial&) = delete;

    // This material becomes a copy of src bound to the document; a stage's bitmap is left empty for
    // Render3D.
    void CopyFrom(const CMaterial& src, CDocument* document);

    CDocument* GetOwner() const { return m_owner; }
    void SetOwner(CDocument* document) { m_owner = document; }
    TMaterialCanvas GetCanvas() const;
    int GetKind() const { return m_params.kind; }
    TMaterialParams& Params() { return m_params; }
    const TMaterialParams& Params() const { return m_params; }
    // Taken by value: the material's own name (or a copy) may be passed.
    void SetName(QString name) { m_params.name = std::move(name); }

    // ---- Kind groups ----
    static bool IsRectBasedKind(int kind) { return kind == 1 || kind == 3 || kind == 6 || kind == 7 || kind == 8 || kind == 12; }
    bool IsRectBased() const { return IsRectBasedKind(m_params.kind); }
    bool HasRectAnchors() const { const int k = m_params.kind; return k == 1 || k == 3 || k == 6 || k == 12; }
    bool IsShapeRect() const { const int k = m_params.kind; return k == 1 || k == 3 || k == 6; }
    bool UsesPointList() const { const int k = m_params.kind; return k == 2 || k == 5 || k == 10; }
    bool IsPointBased() const { return m_params.IsPointBased(); }
    bool IsNotComicPage() const { return m_params.kind != kKindComic; }
    // Whether a move of the layer's selected objects takes this one along.
    bool IsMovable() const { return m_params.visible; }
    bool IsRound() const { return m_params.round; }

    // ---- Geometry held ----
    TRect& GetRect() { return m_rect; }
    const TRect& GetRect() const { return m_rect; }
    std::vector<TPointD>& GetPoints() { return m_points; }
    const std::vector<TPointD>& GetPoints() const { return m_points; }
    std::vector<TMaterialTriple>& GetTriples() { return m_triples; }
    const std::vector<TMaterialTriple>& GetTriples() const { return m_triples; }
    double GetRotation() const { return m_rotation; }
    void SetRotation(double radians) { m_rotation = radians; }
    int GetX() const { return m_rect.x; }
    int GetY() const { return m_rect.y; }
    // Moves the rectangle of the rect-based kinds to (x, y); other kinds are unchanged.
    void SetPosition(int x, int y);
    int GetHandleCount() const { return kHandleCount; }
    CTextObject& GetText() { return m_text; }
    const CTextObject& GetText() const { return m_text; }
    // The outline cache, written by Draw and by the view's outline rebuild.
    TMaterialOutline& GetOutline() { return m_outline; }
    const TMaterialOutline& GetOutline() const { return m_outline; }

    // ---- Setters by kind (each sets the kind) ----
    void SetRect(double x, double y, double w, double h);
    void SetEllipse(double x, double y, double w, double h);
    // The rectangle normalised to positive sizes.
    void SetFrameRect(double x, double y, double w, double h, double width);
    void SetPolygon(const std::vector<TPointD>& points, bool round, double roundRate);
    void SetFrame(const std::vector<TPointD>& points, double width);
    void SetLine(const std::vector<TPointD>& points, bool round, double roundRate, double width);
    void SetPointTriples(const std::vector<TMaterialTriple>& triples, double width, double m);
    void SetStroke(const std::vector<TMaterialTriple>& triples, double width, double m)
    {
        SetPointTriples(triples, width, m);
    }
    // Kind 8 with bitmap depth 32; the text is then filled in and rasterised.
    void SetTextKind(const QString& name);
    void SetComicPage(const QString& name);
    void SetComicPageGuide(const QString& name) { SetComicPage(name); }
    // A new empty stage: rectangle (0, 0, 640, 480), a fresh object list bound to the renderer.
    void SetStage3D(const QString& name);
    void MakeStage3D() { SetStage3D(QStringLiteral("3D")); }

    // ---- Bitmaps of kinds 7 and 8 ----
    // A copy of the image becomes the bitmap of its depth, the material takes the kind, the rectangle
    // becomes (0, 0, width, height) and the pyramid and previews are rebuilt. False, the material
    // unchanged, for a side outside 1..65,536 or when memory runs out.
    bool SetBitmap32(const koru::CImageTile32& image, int kind);
    bool SetBitmap8(const koru::CImageTile8& image, int kind);
    bool SetBitmap1(const koru::CImageTile1& image, int kind);
    bool SetImage32(const koru::CImage32& image, int kind);
    bool SetImage8(const koru::CImage8& image, int kind);
    bool SetImage1(const koru::CImage1& image, int kind);
    // One of the images (the others null) as a kind 7 bitmap placed at (x, y) for the resolution.
    bool SetImage(const koru::CImage32* image32, const koru::CImage8* image8, const koru::CImage1* image1, int x,
                  int y, int dpi);
    // An empty bitmap of depth 1, 8 or 32 and the size, the material of the kind (a reader fills it in
    // place, then calls RefreshBitmap). False, changing nothing, for another depth or a side outside
    // 1..65,536; false without a bitmap when the image cannot be had.
    bool NewBitmap(int depth, int w, int h, int kind);
    int GetBitmapDepth() const { return m_depth; }
    int GetImageDepth() const { return m_depth; }
    const TRect& GetImageRect() const { return m_rect; }
    int GetImageDpi() const { return m_params.dpi; }
    const koru::CImageTile32& GetBitmap32() const { return m_bitmap32; }
    const koru::CImageTile8& GetBitmap8() const { return m_bitmap8; }
    const koru::CImageTile1& GetBitmap1() const { return m_bitmap1; }
    koru::CImageTile32& GetBitmap32() { return m_bitmap32; }
    koru::CImageTile8& GetBitmap8() { return m_bitmap8; }
    koru::CImageTile1& GetBitmap1() { return m_bitmap1; }
    const CMipmap32& GetPyramid32() const { return m_pyramid32; }
    const CMipmap8& GetPyramid8() const { return m_pyramid8; }
    const CMipmap1& GetPyramid1() const { return m_pyramid1; }
    // Width and height of the bitmap of the depth; 1 x 1 without one.
    int GetBitmapWidth() const;
    int GetBitmapHeight() const;
    void ClearBitmap();
    // The pyramid of the depth bound to its bitmap, resized and rebuilt; then the previews.
    void RefreshBitmap();

    // ---- 3D stage ----
    // The stage's objects; null unless the material is a stage.
    C3DObjectList* GetObjects() const { return m_objects.get(); }
    // The list, made when missing (bound to the renderer); a const material without one reads an empty list.
    C3DObjectList& Get3DObjects();
    const C3DObjectList& Get3DObjects() const;
    C3DRenderer& Get3DRenderer() { return m_renderer; }
    const C3DRenderer& Get3DRenderer() const { return m_renderer; }
    // A plane of w x d with the division counts / a box of the three sizes, appended and made current;
    // null when the stage is full.
    C3DObject* AppendPlane(double w, double d, int divLong, int divShort);
    C3DObject* AppendBox(double w, double h, double d);
    // The stage rendered into bitmap32 at the rectangle's size (kind 12 only); an empty bitmap for an empty
    // rectangle or one of more than kMaxStagePixels.
    void Render3D();

    // ---- Geometry (material_geometry.cpp) ----
    void BuildOutline(TMaterialOutline& out, const TMaterialTransform& t) const;
    // Handle i (0..7) of a rect-based kind in canvas pixels; (0, 0) for any other i.
    TPointD GetHandlePoint(int i) const;
    TRect GetBounds() const;
    TPointD GetCenter() const;
    TRect GetDisplayRect() const;
    void Move(int dx, int dy);
    void MoveBy(int dx, int dy) { Move(dx, dy); }
    void Scale(double sx, double sy, bool aboutOwnCorner = false);
    void Rotate(double angle, double cx, double cy);
    // The anchors through the drawing aids' point snap (grid and zoom of the view, the canvas size and
    // resolution of the owner).
    void Snap(const CSnapRuler& snap, const TGridSettings* grid, double zoom);
    void MirrorWithCanvas(int width, int height);
    void FlipWithCanvas(int width, int height);
    void Rotate180WithCanvas(int width, int height);
    void RotateLeftWithCanvas(int width, int height);
    void RotateRightWithCanvas(int width, int height);
    void MirrorCanvas(int width, int height) { MirrorWithCanvas(width, height); }
    void FlipCanvasVertical(int width, int height) { FlipWithCanvas(width, height); }
    void RotateCanvas180(int width, int height) { Rotate180WithCanvas(width, height); }
    void RotateCanvasLeft(int width, int height) { RotateLeftWithCanvas(width, height); }
    void RotateCanvasRight(int width, int height) { RotateRightWithCanvas(width, height); }
    // The cached handle polyline followed by the midpoint of each point and the next (last with first).
    void AppendEdgeMidpoints(std::vector<TPointD>& out) const;
    void MirrorTriplesX(double w);
    void FlipTriplesY(double h);
    void Rotate180Triples(double w, double h);
    void RotateLeftTriples(double w);
    void RotateRightTriples(double h);
    void RotateTriples(double cx, double cy, double angle);

    // ---- Rendering (material_draw.cpp) ----
    // BuildOutline into the cache, then Render with job slot -1. One thread only.
    void Draw(koru::CImageTile32& target, const TMaterialRenderParams& p, int rowOffset);
    // Reads only the material and o: bands may render at once, each with its own outline and job slot.
    bool Render(koru::CImageTile32& target, const TMaterialRenderParams& p, const TMaterialOutline& o, int rowOffset,
                int jobSlot) const;
    void RenderRect(koru::CImageTile32& target, const TMaterialOutline& o, int rowOffset, bool aa) const;
    void RenderFrame(koru::CImageTile32& target, const TMaterialRenderParams& p, const TMaterialOutline& o,
                     int rowOffset, bool aa) const;
    void RenderBitmap(koru::CImageTile32& target, const TMaterialRenderParams& p, const TMaterialOutline& o,
                      int rowOffset, int jobSlot) const;
    void RenderComicPage(koru::CImageTile32& target, const TMaterialRenderParams& p, int rowOffset) const;
    void RenderStage(koru::CImageTile32& target, const TMaterialRenderParams& p, int rowOffset, int jobSlot) const;

    // ---- Previews and text (material_preview.cpp) ----
    void UpdatePreview();
    void DrawPreview();
    void DrawPreview(koru::CImage32& preview, koru::CImage8& previewMask) const;
    const koru::CImage32& GetPreview() const { return m_preview; }
    const koru::CImage8& GetPreviewMask() const { return m_previewMask; }
    // Kind 8: the text rendered into its bitmap (32 bits with aa, an edge or a rotation, else 1 bit); the
    // position is kept. glyphs: the glyph source (null for Qt's fonts; not owned).
    void RasterizeText(CTextGlyphSource* glyphs = nullptr);

    // A one-byte work mark of the object tools; undo and redo leave it clear.
    uint8_t GetMark() const { return m_mark; }
    void SetMark(uint8_t mark) { m_mark = mark; }

private:
    // Shown width and height of the rectangle (kind 7 times the resolution ratio and zoom).
    double DisplayWidth() const;
    double DisplayHeight() const;
    double ResolutionRatio() const;
    void ResetStageList();
    // The pyramid of the depth bound to its bitmap, resized and rebuilt.
    void RebuildPyramid();
    void TransformPreviews(int code);
    void EditWithCanvas(int code, int width, int height);
    template <class TFunc>
    void ForEachVertex(TFunc f);

    CDocument* m_owner = nullptr;  // not owned
    TMaterialParams m_params;
    int m_depth = 0;
    koru::CImageTile32 m_bitmap32;
    koru::CImageTile8 m_bitmap8;
    koru::CImageTile1 m_bitmap1;
    CMipmap32 m_pyramid32;
    CMipmap8 m_pyramid8;
    CMipmap1 m_pyramid1;
    CTextObject m_text;
    std::unique_ptr<C3DObjectList> m_objects;
    C3DRenderer m_renderer;
    TRect m_rect;
    std::vector<TPointD> m_points;
    std::vector<TMaterialTriple> m_triples;
    koru::CImage32 m_preview;
    koru::CImage8 m_previewMask;
    TMaterialOutline m_outline;
    double m_rotation = 0.0;
    uint8_t m_mark = 0;
};
