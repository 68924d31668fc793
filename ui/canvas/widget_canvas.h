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

#include <array>
#include <memory>

class QAction;

#include "brush/base/stroke_list.h"
#include "canvas/base/canvas_record.h"
#include "render/base/composite_options.h"
#include "core/image/image.h"
#include "core/tile/tiled_image.h"
#include "fileio/timelapse_recorder.h"
#include "canvas/canvas_input_thread.h"
#include "canvas/pointer_sources.h"
#include "canvas/widget_repaint_target.h"

class CAppCore;
class CCanvasController;
class CDocument;
class CDocumentBackup;
struct TDocumentHolder;
struct TMainWindowHost;
struct TReason;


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
    // A PSD save may drop the alpha channel: the document is one plain layer the writer stores flat.
    bool isPsdAlphaOptional() const;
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
    // The tool cursors again from the cursor images of the current hand (also reloadCursors).
    void loadCursors() { UpdateCursor(); }
    void reloadCursors() { loadCursors(); }
    // The main window hands its keys to the current canvas.
    void keyPress(QKeyEvent* event);
    void keyRelease(QKeyEvent* event);
    // Every held key forgotten (resetHeldKeys of the record), or the held keys that down says are up
    // released (releaseKeysNotDown); the key mode, cursor and status follow. While the input thread holds
    // queued events, the ring alone is cleared and the rest waits for the next call once it is idle.
    void forgetHeldKeys();
    void releaseKeysNotDown(bool (*down)(int32_t virtualKey));
    // The main window became active or inactive: the controller drops the held pointers (on activation only
    // while the pen is in proximity), once the input thread has dispatched what it holds; a stroke they
    // were drawing first ends at their last positions. On deactivation every held key is forgotten too.
    void windowActivationChanged(bool active);
    // Shift, Ctrl and Alt pressed where down says they are down and the ring lost them (pressModifiersDown
    // of the record); nothing while the input thread holds queued events.
    void pressModifiersDown(bool (*down)(int32_t virtualKey));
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
    // The cursor of the tool for the pointer's place, set on the window; its id.
    void UpdateCursor();
    int cursorId() const { return m_cursorId; }
    // Tablet proximity from the application object: the debug line.
    void onTabletProximity(QEvent* event);
    // The pen-input handler's calls (widget_canvas_pen.cpp): the last pointer position (viewport pixels),
    // the brush-outline cursor redrawn there while it is shown.
    void setPointerPos(double x, double y);
    QPointF pointerPos() const { return m_pointerPos; }
    void updateBrushCursor();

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
    void setImage32(const koru::CImageTile32& tiles) { setDocumentTiles32(tiles); }
    void setImage8(const koru::CImageTile8& tiles) { setDocumentTiles8(tiles); }
    void setImage1(const koru::CImageTile1& tiles) { setDocumentTiles1(tiles); }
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
    // A fresh document: each side held within 1..32760, one layer of the kind with the default name, made
    // current, the resolution; then finishSetup.
    void newDocument(int width, int height, int dpi, int kind);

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
    // The same over a rectangle of canvas pixels only (nothing for an empty one), as a stroke's repaint.
    void onUpdateDirtyRect(const TRect& r);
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
    bool saveToFile(const QString& path, bool takePath, bool force) { return saveFile(path, force, takePath); }
    bool openKvp(const QString& path) { return OpenKVP(path); }
    // The native document or a PSD into the canvas's document under the processing pair; on success the
    // canvas is set up. When the reader fails (the canvas opens nothing) the reader's reason, "Invalid KVP
    // file" or "Not a valid PSD file" with what is wrong, goes into reason when one is given, else it is shown
    // in the open failure's box. After opening one box shows what the caller is to know: the layers whose
    // data is missing (KVP); a file that did not end cleanly, bytes after its end, what the file holds that
    // was left out (PSD).
    bool OpenKVP(const QString& path, QString* reason = nullptr);
    bool openPsd(const QString& path, QString* reason = nullptr);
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

    // ---- Share buttons and time-lapse (widget_canvas_share.cpp) ----
    static constexpr int kTimeLapseSide = 720;
    static constexpr int kTimeLapseFps = 15;
    // Asks for an APNG file and records into it (a recording under way is finished first); a file that
    // cannot be created is reported and nothing records.
    void beginTimeLapse();
    // Finishes the recording, logs its timings and offers the conversion to an animated GIF.
    void endTimeLapse();
    // The workspace picture (the whole main window) saved by the save rule; a failure is reported.
    void saveWorkspaceImage();
    const CTimeLapseRecorder& timeLapse() const { return m_timeLapse; }
    void onActTamrelClear();
    void onActTamrelGetShare();
    void onActTamrelGetWeb();
    void onActTamrelWork();
    void onActTamrelBeginLapse();
    void onActTamrelEndLapse();
    void onActTamrelPixivShare();
    void onActTamrelPixivWeb();

    // ---- Commands and exports (widget_canvas_edit.cpp, widget_canvas_commands.cpp,
    // widget_canvas_export.cpp) ----
    // Edit commands. One history step: floating content committed (no liquify end), the panels refreshed with
    // the step's bits, the Edit menu's states, the time to the benchmark log.
    void undo();
    void redo();
    // The tool controller's cut, refreshed with its bits.
    void cut();
    // The selection or the target layers into the own clipboard (and the system one); the time and the
    // copied layer count to the debug log.
    void copy();
    void copyMerged();
    // With a system image and an own clipboard that is not one plain layer, asks which to paste (a rejected
    // choice refreshes with 0); otherwise the own clipboard, else the system image, else nothing (0).
    void paste();
    // With a selection: asks whether to delete the cropped area (Yes deletes, No keeps the pixels outside,
    // Cancel ends), then crops under the processing pair and centres the canvas (0x820).
    void trimming();
    // The image-size and canvas-size dialogs through their runners.
    void changeResolution();
    void resizeCanvas();
    // The whole document turned 90 degrees counter-clockwise (rotateLeft), clockwise (rotateRight) or
    // flipped horizontally (mirror) under the processing pair, the view kept on the same canvas point; 0x21.
    void rotateLeft();
    void rotateRight();
    void mirror();
    // The view's new centre after a turn of the canvas (codes of RotateCanvas) seen at (cx, cy); width and
    // height are the canvas's after the turn. False for the other codes.
    enum : int { kTurnRight = 0, kTurnLeft = 1, kTurnMirror = 3 };
    static bool TurnedCentre(int code, double cx, double cy, int width, int height, double& x, double& y);
    // View commands. Zoom about the window centre, one step or to a factor, or fitted; the scroll bars
    // follow, the view is redrawn ("onUpdate()" logged) and the panels get NAVI and BRUSHCONTROL (0x14).
    void zoomIn();
    void zoomOut();
    void zoom100();
    void zoom200();
    void zoomFit();
    // The view turned to the next multiple of "env/rotate" degrees above (left) or below (right) its angle,
    // the other way on a mirrored view; the tool controller's bits (NAVI).
    void rotateViewLeft();
    void rotateViewRight();
    // Mirror on or off; angle 0 and mirror off; NAVI_R (0x20).
    void flipView();
    void resetViewRotation();
    // The document's show-active-layer-only flag toggled; 0x200.
    void toggleShowActiveOnly();
    // The active transform ended without applying (layers put back, sources released, bars hidden, 0x21),
    // or applied with undo (hidden layers only when the user agrees) with the visible bar's interpolation,
    // its profile report written to the debug log.
    void endTransform();
    void applyTransform();
    // Exports.
    // The whole document flattened into one file; each asks through its dialogs (a cancel ends silently),
    // never changes the document, and warns of memory that ran out or a write that failed (an existing
    // file kept). PNG, JPEG or BMP through the export dialog; true when the file was written, and only then
    // is its folder remembered ("main/exportFolder").
    bool exportImage();
    // One line of Base64 of the PNG; no background flattening.
    void exportBase64Png();
    // Refused (with its message) unless colour management, the CMYK view and its transforms are there.
    void exportCmykPsd();
    // Refused (with its message) for a canvas larger than 256 on a side.
    void exportIco();
    // The animation's frames (widget_canvas_animation.cpp), each held for its layer's frame count, flattened
    // onto the background (white for a transparent one; the APNG may keep the alpha). The dialogs' choices
    // are remembered for the run after each export that wrote its file. True when the dialog was accepted.
    bool exportAnimatedGif();
    bool exportApng();
    // One video frame per animation frame through ffmpeg, waited for inside the processing pair; a frame
    // that cannot be had stops it before ffmpeg starts, and a failed start, encoding or missing output shows
    // the save failure.
    void exportMp4();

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
    void RotateViewByStep(bool left);
    // After a view command without a full redraw: scroll bars, dirty regions repainted, the panels refreshed
    // (the reference view too when asked).
    void AfterViewChange(int flags, bool reference);
    // Called as the canvas paints: when its view changed since the navigator last showed it (the wheel, a
    // drag, a command, a resize), the navigator's bars and outline follow.
    void FollowViewInNavigator();
    const TMainWindowHost& Host() const;
    // After an event on the direct path: the dirty regions repainted and the flags passed on.
    void AfterInput(int flags);
    // After the held keys were put right: cursor, the layer list's Ctrl frame and status text.
    void AfterKeysChanged();
    // The brush timer runs exactly while threaded input is on.
    void SyncBrushTimer();
    // The viewport takes the window's size when a resize is pending and the input thread is not busy
    // (the view must not change under a queued stroke); otherwise it stays pending.
    void ApplyPendingResize();
    void WriteReleaseReports();
    void AddShareButtons();
    void makeShareActions();
    QPoint menuPoint() const;
    // The hold timer's capture of the running recording.
    void captureTimeLapse();
    void PlaceShareButtons(int width);
    void LoadShareIcons();
    void TabletStep(double x, double y, double pressure);
    // The text tool's new text at the canvas point: a text layer above the current one, kept only when the
    // dialog is accepted with text (one undo step).
    void NewText(const TPointD& at);
    int HistoryStep(bool redo);
    void WarnExport(const QString& text);
    // The save failure's one box: the path, the system's reason (error, an errno value) and the native
    // writer's code, each when there is one.
    void WarnSaveFailed(const QString& path, int error = 0, int errorCode = 0);
    void TurnCanvas(int code, const char* name);
    enum TSaveResult { kSaveDone, kSaveCancelled, kSaveFailed };
    TSaveResult WriteFlat(const QString& path, const QString& suffix);
    TSaveResult WriteNative(const QString& path, bool askAgain, int& errorCode);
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
    bool m_pointerSeen = false;  // m_lastX, m_lastY are where the pointer moved since it last came in
    uint64_t m_undoSerialAtPress = 0;
    uint64_t m_savedSerial = 0;
    int m_holdTimerId = 0;
    int m_timerLogCount = 0;
    int m_tabletLogCount = 0;
    int m_keptViewWidth = 0, m_keptViewHeight = 0;
    bool m_onButton = false;
    int m_cursorId = 0;
    bool m_keyModeStale = false;  // the ring was cleared while the input thread was busy
    bool m_closeAccepted = false;
    bool m_spaceAtPress = false;
    TPointD m_pressCanvas;
    bool m_circlePending = false, m_circleCentred = false;
    double m_circleSize = 0.0;
    TRect m_lastCircleRect;
    int64_t m_lastPaintMs = 0;
    int m_lastHValue = 0, m_lastVValue = 0;
    int m_paintCount = 0;
    std::array<double, 8> m_viewInNavigator{};  // pan, zoom, angle, factors and viewport the navigator showed
    bool m_buttonTransition = false;  // the pointer moved onto or off a share button (the circle's test)
    QImage m_busyRing;  // the pointer was over a share button at the last move
    koru::CImage32 m_shareIcon, m_pixivIcon;
    CTimeLapseRecorder m_timeLapse;
    QAction* m_actClear = nullptr;
    QAction* m_actShare = nullptr;
    QAction* m_actShareWeb = nullptr;
    QAction* m_actWorkspace = nullptr;
    QAction* m_actLapseBegin = nullptr;
    QAction* m_actLapseEnd = nullptr;
    QAction* m_actPixivShare = nullptr;
    QAction* m_actPixivWeb = nullptr;
    std::unique_ptr<CDocumentBackup> m_backup;
};

// The box of a file that is not opened: "Failed to open", the path and, when known, the reader's reason.
QString OpenRefusedText(const QString& path, const QString& reason);
// "Invalid KVP file", followed by ": " and the reader's reason (TLoadOptions::error) when it has one, in the
// interface language.
QString KvpNotValidMessage(const TReason& error);
// The box of a failed save: "Failed to save" with its note, the path, then the text of error (an errno value)
// and "Error Code = " with the native writer's code, each when above 0.
QString SaveFailedText(const QString& path, int error, int errorCode = 0);

// Converts an animated PNG to an animated GIF (apng_conversion.cpp): asks through its dialog (cancel ends
// silently) and the save dialog; a source that cannot be read or holds no animation shows the open
// failure with its path, a failed write the save failure.
void convertApngToGif(const QString& path);
// The GIF written by the save rule from the APNG's frames, looping forever; with a limit below the play time
// about limit / play time of the frames are kept, spread evenly, the first and the last always.
enum : int { kGifConversionDone = 0, kGifConversionSourceFailed, kGifConversionNoMemory, kGifConversionWriteFailed };
int writeGifFromApng(const QString& apngPath, const QString& gifPath, int limitSeconds, double playSeconds);

// Converts the image for display through the canvas's document colour manager while it is on; nothing
// without a canvas.
void applyColorManagement(const WidgetCanvas* canvas, koru::CImage32& image);

// The canvas's document, or null without a canvas or a controller.
CDocument* DocumentOf(const WidgetCanvas* canvas);
