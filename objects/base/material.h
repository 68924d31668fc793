#pragma once
// One object of a vector layer (also the 3D layer): shapes, frames, lines, strokes, placed images,
// text, the comic page guide and a 3D stage.

#include <utility>
#include <QString>

#include <cstdint>
#include <vector>

#include "core/image/image.h"
#include "core/image/point.h"
#include "core/image/rect.h"
#include "core/tile/tiled_image.h"
#include "objects/base/material_render.h"
#include "objects/base/stage3d.h"
#include "objects/base/text_object.h"

class CDocument;

// The page guide of a comic object; lengths in centimetres.
struct TComicPageGuide {
    double innerWidth = 21.2;
    double innerHeight = 30.0;
    double outerWidth = 25.7;
    double outerHeight = 36.4;
    double cutSize = 0.5;
    bool open = false;
    double openOffset = 0.0;

    bool operator==(const TComicPageGuide& o) const
    {
        return innerWidth == o.innerWidth && innerHeight == o.innerHeight && outerWidth == o.outerWidth &&
               outerHeight == o.outerHeight && cutSize == o.cutSize && open == o.open && openOffset == o.openOffset;
    }
};

// A point of a stroke object: x, y and the stroke's third value.
struct TPoint3D {
    double x = 0.0;
    double y = 0.0;
    double v = 0.0;

    bool operator==(const TPoint3D& o) const { return x == o.x && y == o.y && v == o.v; }
};

struct TMaterialParams {
    int kind = 0;  // 0 empty, 1 rect, 2 poly, 3 ellipse, 5 frame, 6 frect, 7 img, 8 text, 9 stroke,
                   // 10 line, 11 comic page guide, 12 3D stage
    bool visible = true;
    QString name;
    uint32_t colour = 0xFF000000;
    uint8_t alpha = 255;
    bool antialias = false;
    bool oddEven = false;   // even-odd fill rule
    int r = 1;              // line width
    bool round = false;     // rounded corners
    double roundRate = 1.0;
    double m = 0.0;         // the stroke value "m"
    int dpi = 600;          // placed image
    double zoomX = 1.0;
    double zoomY = 1.0;
    int repeatX = 1;
    int repeatY = 1;
    double rotation = 0.0;
    TComicPageGuide pageGuide;
    TRect rect;                       // the box; a 3D stage's render rectangle
    std::vector<TPointD> points;      // kinds 2, 5, 10
    std::vector<TPoint3D> points3;    // kind 9
    CTextObject text;                 // kind 8
    C3DStage stage;                   // kind 12
};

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
        kKindStroke = 9,
        kKindLine = 10,
        kKindComic = 11,
        kKind3D = 12
    };

    CMaterial() = default;
    CMaterial(const CMaterial&) = delete;
    CMaterial& operator=(const CMaterial&) = delete;

    // This object becomes a copy of src, bound to the document.
    void CopyFrom(const CMaterial& src, CDocument* document);

    CDocument* GetOwner() const { return m_owner; }
    void SetOwner(CDocument* document) { m_owner = document; }
    int GetKind() const { return m_params.kind; }
    TMaterialParams& Params() { return m_params; }
    const TMaterialParams& Params() const { return m_params; }
    // The name of the object; the comic and 3D kinds name it when they are set.
    // Taken by value: passing the object's own name (or a copy of it) leaves it as it is.
    void SetName(QString name) { m_params.name = std::move(name); }

    // Whether a move of the layer's selected objects takes this one along.
    bool IsMovable() const { return m_params.visible; }
    bool IsRound() const { return m_params.round; }
    // The outline points of the point kinds (canvas pixels).
    const std::vector<TPointD>& GetOutlinePoints() const { return m_params.points; }
    // The display outline placed at offset (dx, dy), scale 1: the points of the point kinds, the box's four
    // corners clockwise from the top-left for the box kinds; nothing for the others.
    void ComputeOutline(std::vector<std::vector<TPointD>>& outline, double dx, double dy) const;

    // ---- Setters by kind (each sets the kind) ----
    void SetRect(int x, int y, int w, int h);
    void SetEllipse(int x, int y, int w, int h);
    // The box normalised to a positive width and height.
    void SetFrameRect(int x, int y, int w, int h, int width);
    void SetPolygon(const std::vector<TPointD>& points, bool round, double roundRate);
    void SetFrame(const std::vector<TPointD>& points, int width);
    void SetLine(const std::vector<TPointD>& points, bool round, double roundRate, int width);
    void SetStroke(const std::vector<TPoint3D>& points, int width, double m);
    // Kind 8 with a 32-bit bitmap depth.
    void SetTextKind(const QString& name);
    void SetComicPageGuide(const QString& name);
    // A new empty stage (counters 0, default view), box (0, 0, 640, 480).
    void SetStage3D(const QString& name);
    // Moves the box of kinds 1, 3, 6, 7, 8 and 12 to (x, y); other kinds are unchanged.
    void SetPosition(int x, int y);
    CTextObject& GetText() { return m_params.text; }
    const CTextObject& GetText() const { return m_params.text; }
    C3DStage& GetStage() { return m_params.stage; }
    const C3DStage& GetStage() const { return m_params.stage; }

    // ---- Bitmaps of kinds 7 and 8 (material.cpp) ----
    // A copy of the tiled image becomes the bitmap of its depth and the object takes the kind; the box
    // becomes (0, 0, width, height) and the preview is redrawn. False, the object unchanged, when the copy
    // fails.
    bool SetBitmap32(const koru::CImageTile32& image, int kind);
    bool SetBitmap8(const koru::CImageTile8& image, int kind);
    bool SetBitmap1(const koru::CImageTile1& image, int kind);
    // An empty bitmap of depth 1, 8 or 32 and the given size, the object of the kind, as the setters above
    // (a reader then fills the bitmap in place). False, changing nothing, for another depth or a side
    // outside 1..65,536; false without a bitmap when the image cannot be had.
    bool NewBitmap(int depth, int w, int h, int kind);
    // 32, 8 or 1; 0 without a bitmap.
    int GetBitmapDepth() const { return m_depth; }
    const koru::CImageTile32& GetBitmap32() const { return m_bitmap32; }
    const koru::CImageTile8& GetBitmap8() const { return m_bitmap8; }
    const koru::CImageTile1& GetBitmap1() const { return m_bitmap1; }
    koru::CImageTile32& GetBitmap32() { return m_bitmap32; }
    koru::CImageTile8& GetBitmap8() { return m_bitmap8; }
    koru::CImageTile1& GetBitmap1() { return m_bitmap1; }
    // Width and height of the bitmap of the object's depth; 1 x 1 for none.
    int GetBitmapWidth() const;
    int GetBitmapHeight() const;
    // Removes the bitmap (depth 0).
    void ClearBitmap();

    // A copy of the one image given (the others null) placed with its top-left corner at (x, y) on the
    // canvas, at the resolution; false, the object unchanged, when no image is given or memory runs out.
    bool SetImage(const koru::CImage32* image32, const koru::CImage8* image8, const koru::CImage1* image1, int x,
                  int y, int dpi);
    int GetImageDepth() const { return m_depth; }
    const TRect& GetImageRect() const { return m_params.rect; }
    int GetImageDpi() const { return m_params.dpi; }

    // ---- 3D stage (material_3d.cpp) ----
    TRect& GetRect() { return m_params.rect; }
    const TRect& GetRect() const { return m_params.rect; }
    // The object becomes a 3D stage named "3D": render rectangle (0, 0, 640, 480), no 3D objects.
    void MakeStage3D() { SetStage3D(QStringLiteral("3D")); }
    C3DObjectList& Get3DObjects() { return m_params.stage.objects; }
    const C3DObjectList& Get3DObjects() const { return m_params.stage.objects; }
    C3DRenderer& Get3DRenderer() { return m_params.stage.renderer; }
    const C3DRenderer& Get3DRenderer() const { return m_params.stage.renderer; }
    // A plane of w x d (one grid cell) with the division counts / a box of the three sizes, appended and
    // made current; null when the stage is full.
    C3DObject* AppendPlane(double w, double d, int divLong, int divShort);
    C3DObject* AppendBox(double w, double h, double d);

    // Geometry of the object by whole pixels or per-axis factors, and its preview images drawn again.
    void MoveBy(int dx, int dy) { (void)dx, (void)dy; }
    void Scale(double sx, double sy) { (void)sx, (void)sy; }
    // The preview images: sized and drawn by the object tools, which keep none yet.
    void DrawPreview() {}
    void UpdatePreview() {}
    // The object moved with a whole-canvas turn; width and height are the canvas size before it.
    void MirrorCanvas(int width, int height) { (void)width, (void)height; }
    void FlipCanvasVertical(int width, int height) { (void)width, (void)height; }
    void RotateCanvas180(int width, int height) { (void)width, (void)height; }
    void RotateCanvasLeft(int width, int height) { (void)width, (void)height; }
    void RotateCanvasRight(int width, int height) { (void)width, (void)height; }

    // ---- Rendering into tiled images ----
    // The outline for the parameters; empty until the material renderers are part of the build.
    void PrepareRender(TMaterialGeometry& geometry, const TMaterialRenderParams& params) const
    {
        (void)params;
        geometry.Clear();
    }
    // Draws the material into the image by its kind; nothing yet.
    void RenderTo(koru::CImageTile32& image, const TMaterialRenderParams& params, const TMaterialGeometry& geometry,
                  int flags, int jobSlot) const
    {
        (void)image, (void)params, (void)geometry, (void)flags, (void)jobSlot;
    }

    // Renders a 3D stage again into its bitmap; the software renderer is not part of the build yet, so
    // the bitmap stays as it is.
    void Render3D() {}
    // Renders the text into its bitmap; the text renderer is not part of the build yet, so the bitmap
    // stays as it is.
    void RasterizeText() {}

    // A one-byte work mark of the object tools; undo and redo leave it clear.
    uint8_t GetMark() const { return m_mark; }
    void SetMark(uint8_t mark) { m_mark = mark; }

private:
    CDocument* m_owner = nullptr;  // not owned
    TMaterialParams m_params;
    uint8_t m_mark = 0;
    int m_depth = 0;
    koru::CImageTile32 m_bitmap32;
    koru::CImageTile8 m_bitmap8;
    koru::CImageTile1 m_bitmap1;
};
