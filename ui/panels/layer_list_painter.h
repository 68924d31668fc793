#pragma once
// The layer list's model: the rows of the current document, their geometry, the painting of the whole list
// into one back buffer, and what a press, a move and a release over it mean. The rows are rebuilt from the
// document on every paint and hit test; the painter keeps no copy of the layers.

#include <QHash>
#include <QString>

#include <cstdint>
#include <vector>

#include "core/image/display_image.h"
#include "core/image/image.h"
#include "core/image/rect.h"
#include "objects/base/text_renderer.h"

class CCanvasView;
class CDocument;
class CLayer;
class CToolController;
class QPainter;
class QScrollBar;

// What a press or a release asks the list widget to do.
struct TLayerListAction {
    enum : int {
        kNone = -1,
        kOpenProperties = 3,
        kSelectRange = 4,
        kToggleSelected = 5,
        kSelectPixels = 6,
        kSelectPixelsAdd = 7,
        kLayersMoved = 8,
    };
    int code = kNone;
    int layer = -1;
    int target = -1;
};

// Refresh bits of the main window's panel refresh.
enum : int {
    kLayerRefreshLayer = 0x1,
    kLayerRefreshNaviR = 0x20,
    kLayerRefreshObjectR = 0x80,
    kLayerRefreshChild = 0x100,
    kLayerRefreshChildR = 0x200,
    kLayerRefreshLayerR = 0x800,
    kLayerRefreshDisposeCache = 0x8000,
    kLayerRefreshOnionCache = 0x200000,
};

// The modifier keys as the list saw them last.
struct TLayerListKeys {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool None() const { return !shift && !ctrl && !alt; }
};

// One row as the list painter hands it to PaintRow.
struct TLayerRow {
    int position = 0;      // 0 = bottom visible row
    int layerIndex = -1;
    int currentIndex = -1;
    bool selected = false;
    int x = 0;             // in the back buffer
    int y = 0;
    bool clipIndent = false;
    int depth = 0;
    int notLastRow = 0;    // 1 for every row but the bottom one
    uint32_t frameColour = 0xff202020u;
};

// Where a release over the list would drop the pressed layer(s).
struct TLayerDrop {
    enum : int { kAbove = 0, kInto = 1, kBelow = 2, kFarBelow = 3 };
    bool valid = false;    // the pointer lies over a row
    int zone = kAbove;
    int slot = 0;          // row position of the target
    int target = 0;        // layer index given to InsertLayers
    int under = -1;        // layer index of the pointer's row
    int parentId = -1;
    int pointerRow = -1;   // screen row under the pointer
};

class CLayerListPainter {
public:
    CLayerListPainter();

    // ---- Metrics (S(v) = ceil(v x UI scale)) ----
    static int S(double v);
    static int RowHeight() { return S(40); }
    static int EyeWidth() { return S(20); }
    // The picture column's left edge A.
    static int PictureX();
    // M: how far the mask thumbnail's centre lies right of the layer thumbnail's.
    static int MaskShift();
    // The name's place in its row for a layer with or without a mask (T: the thumbnail size of the view).
    static int NameX(bool hasMask, int thumbnailSize);
    static int NameY() { return S(13); }
    // The row's x in the back buffer: depth x S(20), plus S(10) for a clipped or mask/stencil layer.
    static int IndentX(int depth, bool clipIndent) { return depth * S(20) + (clipIndent ? S(10) : 0); }

    // The name line of the layer at index: its name with the marks of kind, opacity, frames and, with
    // debug, the developer's details. Empty for an index outside the document.
    static QString NameLine(const CDocument& doc, int index, bool debug);

    // ---- Set-up ----
    void SetScrollBar(QScrollBar* bar) { m_scrollBar = bar; }
    QScrollBar* GetScrollBar() const { return m_scrollBar; }
    int Scroll() const;
    // The icons, already scaled; the gear is kept by pointer (null: no gear).
    void SetIcons(const koru::CImage32& lock, const koru::CImage32& draft, const koru::CImage32& clip,
                  const koru::CImage32& folderOpen, const koru::CImage32& folderClosed, koru::CImage32* gear);
    // The back buffer's size and the scroll range from the visible rows (all rows without a document).
    void Resize(CCanvasView* view, int width, int height);
    const koru::CImageView& Buffer() const { return m_buffer; }

    // ---- Painting ----
    // The whole list into the back buffer (rows, separators, clipping marks, drop marker), then onto the
    // painter at (0, drawY) when one is given. Without a view only the background.
    void Paint(QPainter* painter, CCanvasView* view);
    // One row into its row image (row coordinates).
    void PaintRow(koru::CImageViewWin32& image, const TLayerRow& row, CDocument& doc, CCanvasView* view);

    // ---- Hit tests (last pointer position) ----
    int RowAt(CCanvasView* view, int* offset = nullptr) const;
    int RowToLayerIndex(CCanvasView* view, int row) const;
    // The row's x in the back buffer; 0 for a row that does not exist.
    int RowIndentX(CCanvasView* view, int row) const;
    // 4 left of the row, 0 the eye, 2 a folder's icon, 3 the rest of the row.
    int ZoneAt(CCanvasView* view) const;
    int GearX() const;
    int GearY() const;
    // The drop a release at the last pointer position would make.
    TLayerDrop DropAt(CCanvasView* view) const;
    // The pointer moved at least half a row since the press and the document takes the drop.
    bool CanDrop(const CDocument& doc, const TLayerDrop& drop) const;

    // ---- Pointer ----
    // button 1 left, 2 right. Returns the refresh bits.
    int MousePress(CToolController* tools, int x, int y, int button, TLayerListAction& action);
    int MouseMove(CCanvasView* view, int x, int y);
    int MouseRelease(CToolController* tools, int x, TLayerListAction& action);
    // The Ctrl-thumbnail hover for the row under the pointer / cleared (after key presses and releases).
    void UpdateCtrlHover(CCanvasView* view);
    void ClearCtrlHover() { ctrlHoverRow = -1; }
    void SetKeys(const TLayerListKeys& keys) { m_keys = keys; }
    const TLayerListKeys& Keys() const { return m_keys; }

    // ---- State shared with the widget ----
    int drawY = 0;
    bool pressed = false;
    int mouseX = 99999;
    int mouseY = 99999;
    int pressX = 0;
    int pressY = 0;
    bool dragArmed = false;
    int pressedLayer = -1;
    int pressedRow = -1;
    int deferredCurrent = -1;
    int folderPreviewLayer = -1;
    int hoverRow = -1;
    bool dragging = false;
    int ctrlHoverRow = -1;
    std::vector<bool> visibleAtStart;
    std::vector<bool> visibilityTouched;
    bool visibilityDrag = false;
    TRect thumbRect;
    TRect maskRect;
    TRect linkRect;

private:
    struct TRows {
        std::vector<CLayer*> layers;
        std::vector<int> indices;
        int Count() const { return int(indices.size()); }
    };
    static CDocument* DocumentOf(CCanvasView* view);
    // The visible rows of the document; while a move's hit tests run they are read once (m_rowsHeld).
    void ReadRows(const CDocument* doc, TRows& rows) const;
    int HoverZone(const CDocument& doc, const TRows& rows) const;
    void HitCtrlThumbnail(CCanvasView* view);
    void DrawPicture(koru::CImage32& image, const TLayerRow& row, const CLayer& layer, bool hovered);
    void DrawMask(koru::CImage32& image, const TLayerRow& row, const CLayer& layer, bool hovered);
    void DrawMarks(koru::CImageViewWin32& image, const TLayerRow& row, const CLayer& layer, bool hovered);
    void DrawFolderPreview(koru::CImage32& image, CCanvasView* view, int layerIndex);
    void DrawText(koru::CImageViewWin32& image, const QString& text, int x, int y, int height, bool bold,
                  uint32_t colour);
    bool OnionShowsFrames(const CDocument& doc) const;

    QScrollBar* m_scrollBar = nullptr;
    CTextRenderer m_text;
    koru::CImageView m_buffer;
    koru::CImageViewWin32 m_row;
    koru::CImage32 m_preview;
    koru::CImage32* m_gear = nullptr;
    koru::CImage32 m_draftIcon, m_lockIcon, m_clipIcon, m_clipIconInverted, m_folderOpenIcon, m_folderClosedIcon;
    TLayerListKeys m_keys;
    // Rendered names and marks by text, height, weight and colour: glyphs are drawn once, then blended.
    QHash<QString, koru::CImage32> m_textCache;
    mutable TRows m_heldRows;
    mutable const CDocument* m_heldDoc = nullptr;
    bool m_rowsHeld = false;
    TRect m_pictureRect;  // the row being painted: its picture, row coordinates
    int m_hoverZone = 0;
    bool m_dark = false;
    bool m_markerExists = false;
};
