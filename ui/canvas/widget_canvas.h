#pragma once
// The canvas window: enough of one to paint by hand and to drive acceptance runs. Mouse, tablet, touch and
// wheel input go to the canvas's input thread front end; the window paints the view's screen image and the
// overlay lists, repaints what drawing left dirty (at once on the direct path, from a 20 ms timer while
// threaded input is on), keeps two scroll bars on the view's pan and shows the cursor of the tool.

#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>

#include <memory>

#include "brush/base/stroke_list.h"
#include "canvas/base/canvas_record.h"
#include "render/base/composite_options.h"
#include "core/image/image.h"
#include "core/tile/tiled_image.h"
#include "canvas/canvas_input_thread.h"
#include "canvas/pointer_sources.h"
#include "canvas/widget_repaint_target.h"

class CAppCore;
class CCanvasController;
class CDocument;
class CDocumentBackup;
struct TDocumentHolder;
struct TMainWindowHost;


class WidgetCanvas : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBrushTimerMs = 20;
    static constexpr int kHoldTimerMs = 100;

    // A new document slot of the core (a free slot is needed: IsReady says whether one was had). host
    // receives the panel refreshes and the log lines; null: the application's host.
    explicit WidgetCanvas(CAppCore* core, const TMainWindowHost* host = nullptr, QWidget* parent = nullptr);
    // A second window on a document already open (its holder in a slot of the core); not ready for a holder
    // in no slot.
    WidgetCanvas(CAppCore* core, TDocumentHolder* holder, const TMainWindowHost* host = nullptr,
                 QWidget* parent = nullptr);
    // The input thread is closed (its held stroke ended and recorded) before the controller goes.
    ~WidgetCanvas() override;
    // The auto-save state of this window's document.
    CDocumentBackup& GetBackup() { return *m_backup; }
    WidgetCanvas(const WidgetCanvas&) = delete;
    WidgetCanvas& operator=(const WidgetCanvas&) = delete;

    bool IsReady() const { return m_controller != nullptr; }
    CCanvasController* GetController() const { return m_controller.get(); }
    koru::TamrelCanvasThread& GetInputThread() { return m_input; }
    // The record the main window keeps of this canvas; its busy test is the input thread's.
    TCanvasRecord& GetRecord() { return m_record; }
    bool IsBrushTimerActive() const { return m_brushTimer.isActive(); }
    int GetHoldTimerId() const { return m_holdTimerId; }

    // The holder's creation time (its auto-save id) in decimal.
    QString autoSaveId() const;
    // Default composite options with the document's show-active-layer-only flag.
    TCompositeOptions compositeOption() const;
    // Closing asks: a document setting was written (colour management), a recovered document, or the
    // document is modified and its history moved since it was made, opened or saved.
    bool hasUnsavedChanges() const;
    // A successful save (or a fresh content): nothing unsaved from here.
    void markSaved();
    bool settingsChanged = false;

    // The input state (pointer and key input).
    bool isPenDown() const { return m_penDown; }
    bool isRightButtonStroke() const { return m_rightButtonStroke; }
    double lastX() const { return m_lastX; }
    double lastY() const { return m_lastY; }
    // Whether Qt mouse events drive the canvas now; the pressure a mouse event carries.
    bool isMouseAccepted() const;
    double mousePressure(bool release) const;
    // One pen sample of a tablet event: the tablet state machine on the input thread's front end, or the
    // running stroke directly.
    void tabletSample(TStrokePoint& point);
    // The status-bar text again.
    void updateStatus();
    void updateCursor() { UpdateCursor(); }
    // The main window hands its keys to the current canvas.
    void keyPress(QKeyEvent* event);
    void keyRelease(QKeyEvent* event);
    // The two share buttons' menus (the share commands fill them).
    void showShareMenu();
    void showPixivMenu();

    // The pointer events as the window's handlers pass them (viewport pixels).
    void pointerDown(double x, double y, double pressure, int id, int source);
    void pointerMove(double x, double y, double pressure, int id, int source);
    void pointerUp(double x, double y, double pressure, int id, int source);
    // One tick of the brush timer (also run by tests); it also applies a resize that came while the input
    // thread was busy.
    void timerBrush();
    // The cursor of the tool for the pointer's place, set on the window.
    void UpdateCursor();
    // Tablet proximity from the application object: the debug line.
    void onTabletProximity(QEvent* event);
    // The pen-input handler's calls (widget_canvas_pen.cpp): the last pointer position (viewport pixels),
    // the brush-outline cursor redrawn there while it is shown.
    void setPointerPos(double x, double y);
    QPointF pointerPos() const { return m_pointerPos; }
    void updateBrushCursor();

    // ---- Edit operations (widget_canvas_edit.cpp) ----
    // One history step: floating content committed (no liquify end), the panels refreshed with the step's
    // bits, the Edit menu's states, the time to the benchmark log.
    void undo();
    void redo();
    // The tool controller's cut, refreshed with its bits.
    void cutLayer();
    // The selection or the target layers into the own clipboard (and the system one); the time and the
    // copied layer count to the debug log.
    void copyLayer();
    void copyMerged();
    // With a system image and an own clipboard that is not one plain layer, asks which to paste (Cancel
    // refreshes with 0); otherwise the own clipboard, else the system image, else nothing; refreshed with
    // the paste's bits.
    void pasteLayer();
    // The document cropped to the selection under the processing pair.
    void trimToSelection();
    // The image-size and canvas-size dialogs: none yet, nothing changes.
    void changeImageSize();
    void changeCanvasSize();
    // The whole document turned 90 degrees counter-clockwise, clockwise, or flipped horizontally under the
    // processing pair, the view kept on the same canvas point; LAYER and NAVI_R.
    void rotateCanvasLeft();
    void rotateCanvasRight();
    void mirrorCanvas();

    // ---- Document set-up (widget_canvas_commands.cpp) ----
    // The image (its size) or tiled image becomes the document's one layer, then finishDocumentSetup. An
    // image whose pixels could not be allocated (on its inline buffer) changes nothing: false, so that the
    // opener can refuse the canvas.
    bool setDocumentImage32(const koru::CImage32& image);
    bool setDocumentImage8(const koru::CImage8& image);
    bool setDocumentImage1(const koru::CImage1& image);
    void setDocumentTiles32(const koru::CImageTile32& tiles);
    void setDocumentTiles64(const koru::CImageTile64& tiles);
    void setDocumentTiles8(const koru::CImageTile8& tiles);
    void setDocumentTiles1(const koru::CImageTile1& tiles);
    // The view sized to the window and redrawn, the window handed to the tool controller.
    void finishDocumentSetup();
    void finishSetup() { finishDocumentSetup(); }
    // The first content of a fresh window under its own names: one layer of the image's kind.
    bool initFromImage32(const koru::CImage32& image) { return setDocumentImage32(image); }
    bool initFromImage8(const koru::CImage8& image) { return setDocumentImage8(image); }
    bool initFromImage1(const koru::CImage1& image) { return setDocumentImage1(image); }
    void initFromTiled32(const koru::CImageTile32& tiles) { setDocumentTiles32(tiles); }
    void initFromTiled64(const koru::CImageTile64& tiles) { setDocumentTiles64(tiles); }
    void initFromTiled8(const koru::CImageTile8& tiles) { setDocumentTiles8(tiles); }
    void initFromTiled1(const koru::CImageTile1& tiles) { setDocumentTiles1(tiles); }
    // One empty layer of the kind (width and height held to 20,000), then finishSetup.
    void initBlank(int width, int height, int dpi, int kind);

    // ---- Title, layout and view commands ----
    // The title through the application context.
    void updateTitle();
    // Whether the window has been put into the document area.
    bool isShownInWindow() const { return m_shownInWindow; }
    void setShownInWindow(bool on) { m_shownInWindow = on; }
    // Scroll bars and view laid out, then repainted.
    void layoutCanvas();
    // The main window's refresh steps (widget_canvas_refresh.cpp): the view's dirty regions repainted; the
    // scroll-bar ranges set again.
    void repaintDirty();
    void updateScrollRanges();
    // The whole view requested again and the dirty regions repainted ("onUpdate()" logged); onUpdateDirty
    // first drops the view's cached display tiles ("onUpdateDirty()").
    void onUpdate();
    void onUpdateDirty();
    // Zoom about the window centre, one step or to a factor, or fitted; the scroll bars follow, the view is
    // redrawn and the panels get NAVI and BRUSHCONTROL (0x14).
    void zoomIn();
    void zoomOut();
    void zoom100();
    void zoom200();
    void zoomFit();
    // The view turned to the next multiple of the rotation step above (rotateLeft) or below (rotateRight)
    // the angle in whole degrees, the other way on a mirrored view; NAVI (0x10).
    void rotateLeft();
    void rotateRight();
    // Mirror on or off; angle 0 and mirror off; NAVI_R (0x20).
    void flipView();
    void resetRotateFlip();
    // The active transform ended without applying (layers put back, bars hidden, 0x21), or applied with
    // undo (hidden layers only when the user agrees) with the bar's interpolation.
    void endTransform();
    void applyTransform();
    // ---- Files (widget_canvas_file.cpp) ----
    // Writes the document to its path (saveAs for an untitled one) by the save rule, incremental when the
    // main window's fast switch is on; true on success, a warning on failure.
    bool save();
    // Asks for a path in "main/saveFolder", proposing the document's file name (saveAsDate: the current date
    // and time); the document takes the path on success.
    bool saveAs();
    bool saveAsDate();
    // The document into path by its suffix (kvp, png, jpg/jpeg/jpe, bmp, psd; gif asks again); askAgain: the
    // full native writer; updateName: the document takes the path. False on a cancel (nothing shown) or a
    // failure (its message shown; the old file, the name and the modified state kept).
    bool saveFile(const QString& path, bool askAgain, bool updateName);
    bool openKvp(const QString& path) { return OpenKVP(path); }
    // The native document or a PSD into the canvas's document under the processing pair; on success the
    // canvas is set up. openPsd shows "Not a valid PSD file" when the reader fails.
    bool OpenKVP(const QString& path);
    bool openPsd(const QString& path);
    // ---- The main window's ticks (widget_canvas_ticks.cpp) ----
    // The cursor's place kept; leaving the drawing area (the window less the scroll bars) sets the arrow
    // cursor.
    void updatePointerInside();
    void trackCursor() { updatePointerInside(); }
    bool isPointerInDrawingArea() const { return m_cursorInView; }
    bool isMouseInside() const { return m_mouseInside; }
    QPoint cursorPos() const { return m_cursorPos; }
    // The activity indicator of a pending web request, ms into the request: a ring growing out of the share
    // buttons' corner and fading every 800 ms.
    void drawNetworkBusy(int64_t msSinceStart);
    void drawActivityIndicator(int64_t ms) { drawNetworkBusy(ms); }
    // The ring taken away once no request is pending.
    void clearNetworkBusy();
    bool isNetworkBusyShown() const { return !m_busyRing.isNull(); }

    // ---- Painting (widget_canvas_paint.cpp) ----
    // The brush-size circle: wanted while a brush tool may draw here with the pointer inside and off the
    // share buttons; updated at the pointer (or centred with a size being chosen); drawn as two rings.
    bool wantsBrushCircle();
    void updateBrushCircle(double size, bool centred);
    void drawBrushCircle(QPainter& painter, bool centred);
    // The circle's diameter in window pixels (odd for the pointer's circle) and its last repaint rectangle.
    int brushCircleDiameter(bool centred) const;
    TRect lastCircleRect() const { return m_lastCircleRect; }
    int64_t lastPaintMs() const { return m_lastPaintMs; }
    // The scroll bars moved: the view takes their values, repaints, and the navigator follows.
    void scrollBarMoved();
    void onScrollBar(int) { scrollBarMoved(); }
    void onScrollBarReleased() { scrollBarMoved(); }
    // The view panned by window pixels (the content moves by dx, dy); scroll bars and view follow.
    void panView(int dx, int dy);
    // Operations whose engines come later: each does nothing yet.
    void openAsLayer();
    void exportImage();
    void exportAnimatedGif();
    void exportApng();
    void exportCmykPsd();
    void exportIco();
    void exportBase64Png();
    void exportMp4();
    void beginTimeLapse();
    void endTimeLapse();

signals:
    // A close the user accepted, with the window itself.
    void closed(WidgetCanvas* canvas);

protected:
    bool event(QEvent* event) override;
    // Refused while the view works, the document is busy or the input thread holds events; with unsaved
    // changes asks to save, discard or cancel.
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void tabletEvent(QTabletEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    class CBar;
    void Init();
    void FillRecord();
    // After a view command: scroll bars, the view redrawn and repainted, the panels refreshed.
    void AfterViewCommand(int flags);
    void RotateByStep(bool left);
    const TMainWindowHost& Host() const;
    // After an event on the direct path: the dirty regions repainted and the flags passed on.
    void AfterInput(int flags);
    // The brush timer runs exactly while threaded input is on.
    void SyncBrushTimer();
    // The viewport takes the window's size when a resize is pending and the input thread is not busy
    // (the view must not change under a queued stroke); otherwise it stays pending.
    void ApplyPendingResize();
    void WriteReleaseReports();
    void AddShareButtons();
    void PlaceShareButtons(int width);
    void LoadShareIcons();
    void TabletStep(double x, double y, double pressure);
    // The text tool's new text at the canvas point: a text layer above the current one, kept only when the
    // dialog is accepted with text (one undo step).
    void NewText(const TPointD& at);
    int HistoryStep(bool redo);
    void TurnCanvas(int code, const char* name);
    enum TSaveResult { kSaveDone, kSaveCancelled, kSaveFailed };
    TSaveResult WriteFlat(const QString& path, const QString& suffix);
    TSaveResult WriteNative(const QString& path, bool askAgain);
    TSaveResult WritePsd(const QString& path);

    CAppCore* m_core = nullptr;
    const TMainWindowHost* m_host = nullptr;
    std::unique_ptr<CCanvasController> m_controller;
    koru::TamrelCanvasThread m_input;
    CWidgetRepaintTarget m_repaint{this};
    TCanvasRecord m_record;
    QTimer m_brushTimer;
    QScrollBar* m_scrollH = nullptr;
    QScrollBar* m_scrollV = nullptr;
    std::unique_ptr<CBar> m_barH, m_barV;
    bool m_syncingBars = false;
    bool m_resizePending = false;  // a resize came while the input thread was busy
    int m_mouseSource = 0;  // the source of the held mouse button, 0 while none
    bool m_shownInWindow = false;
    QPoint m_cursorPos;
    bool m_cursorInView = false;
    QPointF m_pointerPos;
    bool m_mouseInside = false;
    bool m_penDown = false;
    bool m_rightButtonStroke = false;
    double m_lastX = 0.0, m_lastY = 0.0;
    uint64_t m_undoSerialAtPress = 0;
    uint64_t m_savedSerial = 0;
    int m_holdTimerId = 0;
    int m_timerLogCount = 0;
    int m_tabletLogCount = 0;
    int m_keptViewWidth = 0, m_keptViewHeight = 0;
    bool m_onButton = false;
    bool m_closeAccepted = false;
    bool m_spaceAtPress = false;
    TPointD m_pressCanvas;
    bool m_circlePending = false, m_circleCentred = false;
    double m_circleSize = 0.0;
    TRect m_lastCircleRect;
    int64_t m_lastPaintMs = 0;
    int m_lastHValue = 0, m_lastVValue = 0;
    int m_paintCount = 0;
    bool m_buttonTransition = false;  // the pointer moved onto or off a share button (the circle's test)
    QImage m_busyRing;  // the pointer was over a share button at the last move
    koru::CImage32 m_shareIcon, m_pixivIcon;
    std::unique_ptr<CDocumentBackup> m_backup;
};

// Converts an animated PNG to an animated GIF through its dialog; the dialog comes later: nothing yet.
void convertApngToGif(const QString& path);

// Converts the image for display through the canvas's document colour manager while it is on; nothing
// without a canvas.
void applyColorManagement(const WidgetCanvas* canvas, koru::CImage32& image);

// The canvas's document, or null without a canvas or a controller.
CDocument* DocumentOf(const WidgetCanvas* canvas);
