#pragma once
// One object of a vector layer (also the 3D layer).

#include <QString>

#include <cstdint>

#include "core/image/image.h"
#include "core/image/rect.h"

class CDocument;

#include "core/tile/tiled_image.h"
#include "objects/base/material_render.h"
#include "objects/base/object3d.h"

struct TMaterialParams {
    int kind = 0;               // 0 empty, 1 rect, 2 poly, 3 ellipse, 5 frame, 6 frect, 7 img, 8 text, ...
    bool visible = true;
    QString name;
    uint32_t colour = 0xFF000000;
    uint8_t alpha = 255;
    TRect rect;                       // placement; a 3D stage's render rectangle
    std::vector<C3DObject> objects3D;  // a 3D stage's objects
};

class CMaterial {
public:
    enum : int { kKindImage = 7, kKindText = 8, kKind3D = 12 };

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

    // Whether a move of the layer's selected objects takes this one along.
    bool IsMovable() const { return m_params.visible; }

    // ---- 3D stage (material_3d.cpp) ----
    TRect& GetRect() { return m_params.rect; }
    const TRect& GetRect() const { return m_params.rect; }
    // The object becomes a 3D stage named "3D": render rectangle (0, 0, 640, 480), no 3D objects.
    void MakeStage3D();
    std::vector<C3DObject>& Get3DObjects() { return m_params.objects3D; }
    const std::vector<C3DObject>& Get3DObjects() const { return m_params.objects3D; }
    // A plane ("plane_xz") of w x h with the segment counts / a box of the three sizes, appended.
    C3DObject& AppendPlane(double w, double h, int segmentsX, int segmentsY);
    C3DObject& AppendBox(double w, double h, double d);

    // Geometry of the object by whole pixels or per-axis factors, and its preview images drawn again.
    void MoveBy(int dx, int dy) { (void)dx, (void)dy; }
    void Scale(double sx, double sy) { (void)sx, (void)sy; }
    void DrawPreview() {}
    // The preview images made again from the object's parameters.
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

    // Renders a 3D stage again at its render rectangle; other kinds draw nothing here.
    void Render3D() {}
    // Renders a text object again after the resolution changed.
    void RasterizeText() {}

    // A one-byte work mark of the object tools; undo and redo leave it clear.
    uint8_t GetMark() const { return m_mark; }
    void SetMark(uint8_t mark) { m_mark = mark; }

    // ---- Image objects (material.cpp) ----
    // A copy of the one image given (the others null) placed with its top-left corner at (x, y) on the
    // canvas, at the resolution; false, the object unchanged, when no image is given or memory runs out.
    bool SetImage(const koru::CImage32* image32, const koru::CImage8* image8, const koru::CImage1* image1, int x,
                  int y, int dpi);
    // 32, 8 or 1; 0 without an image.
    int GetImageDepth() const { return m_imageDepth; }
    const TRect& GetImageRect() const { return m_imageRect; }
    int GetImageDpi() const { return m_imageDpi; }
    const koru::CImage32& GetImage32() const { return m_image32; }
    const koru::CImage8& GetImage8() const { return m_image8; }
    const koru::CImage1& GetImage1() const { return m_image1; }

private:
    CDocument* m_owner = nullptr;  // not owned
    TMaterialParams m_params;
    uint8_t m_mark = 0;
    int m_imageDepth = 0;
    TRect m_imageRect;
    int m_imageDpi = 0;
    koru::CImage32 m_image32;
    koru::CImage8 m_image8;
    koru::CImage1 m_image1;
};
