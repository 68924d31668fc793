/*
 * Plays the current canvas's animation in a preview window. A timer in the dialog ticks at the
 * chosen rate; a tick applies a settled resize, lets the frame widget fetch or render a picture,
 * advances when that frame's hold is over, and repaints. Rendered pictures are kept in cache slots
 * and reused while the layer's id and change count still match. The preview follows whichever
 * canvas is current, so a switch drops the cache. The resize has to come before the render,
 * because it changes the size that pictures are fitted to.
 */
#include "ui/dialogs/export/dialog_onion_play.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "canvas/canvas_controller.h"
#include "canvas/tool_controller.h"
#include "core/image/rect.h"
#include "core/tile/tiled_image.h"
#include "core/util/display_scale.h"
#include "core/util/progress.h"
#include "document/animation.h"
#include "document/document.h"
#include "document/layer.h"
#include "i18n/common_texts.h"
#include "render/band_composition.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/dialogs/dialog_support.h"
#include "ui/dialogs/export/frame_rate_table.h"
#include "ui/main_window.h"
#include "ui/main_window_global.h"
#include "ui/widget_central.h"

namespace {

WidgetCanvas* PlaybackCanvas() { return mainWindow ? mainWindow->currentCanvas() : nullptr; }

// A 1 by 1 image stands for an empty entry and counts as 0, so dropping an entry twice takes
// nothing off the total. An image of 384 rows with a stride of 2048 counts 786432.
int64_t EntryBytes(const koru::CImage32& image)
{
    if (int64_t(image.Width()) * image.Height() <= 1)
        return 0;
    return int64_t(image.Height()) * image.Stride();
}

// The canvas is drawing or a job holds it: its frames may be half made.
bool PlaybackCanvasBusy(WidgetCanvas* canvas)
{
    // A canvas without a controller counts as busy, so no frame is rendered from it.
    CCanvasController* controller = canvas->GetController();
    if (!controller || controller->IsToolPointerDown() || controller->IsStroking())
        return true;
    const CDocument* doc = controller->GetDocument();
    return (doc && doc->IsBusy()) || WidgetCentral::isProcessing();
}

}  // namespace

// ---- WidgetOnionFrame ----

WidgetOnionFrame::WidgetOnionFrame(QWidget* parent) : QWidget(parent), m_cache(size_t(kCacheEntries))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    for (TOnionCacheEntry& entry : m_cache)
        entry.image.Resize(1, 1);
    m_frame.Resize(1, 1);
    m_frame.Fill(0);
}

QSize WidgetOnionFrame::sizeHint() const { return QSize(ScaleByDpiCeil(512), ScaleByDpiCeil(512)); }

void WidgetOnionFrame::dropEntry(TOnionCacheEntry& entry)
{
    // The bytes come off the total before the image shrinks; afterwards EntryBytes would return 0
    // and the total would stay too high.
    m_cacheBytes -= EntryBytes(entry.image);
    entry.image.Resize(1, 1);
    entry.layerId = -1;
    entry.changeCount = 0;
    entry.storedAt = 0;
    entry.valid = false;
}

void WidgetOnionFrame::clearCache()
{
    for (TOnionCacheEntry& entry : m_cache)
        dropEntry(entry);
    m_cacheBytes = 0;
    m_served = false;
    // This also resets the base counter, so a caller that records a new count has to do so after
    // this call.
    m_baseCounter = -1;
}

int WidgetOnionFrame::cachedEntries() const
{
    return int(std::count_if(m_cache.begin(), m_cache.end(), [](const TOnionCacheEntry& e) { return e.valid; }));
}

// Each further resize restarts the quiet period, so dragging the window edge does not clear the
// cache at every step.
void WidgetOnionFrame::markResizePending()
{
    m_resizePending = true;
    m_resizeTime = GetElapsedMs();
}

void WidgetOnionFrame::applyPendingResize()
{
    const int64_t now = GetElapsedMs();
    if (!m_resizePending || now - m_resizeTime < kResizeQuietMs)
        return;
    // The cached pictures were fitted to the old view size, so they go and playback restarts at
    // the first frame. The minimum of 1 keeps the view from being empty.
    m_view.Resize(std::max(width(), 1), std::max(height(), 1));
    clearCache();
    update();
    m_playPosition = 0;
    m_hold = 0;
    m_resizePending = false;
    m_resizeTime = now;
}

void WidgetOnionFrame::storeEntry(int index, int layerId, int64_t changeCount)
{
    TOnionCacheEntry& entry = m_cache[size_t(index)];
    // The slot's old picture is about to be replaced, so its bytes do not count. With a budget of
    // 100, a total of 90, an old entry of 30 and a new frame of 35, 60 are kept and 95 fits.
    const int64_t kept = m_cacheBytes - EntryBytes(entry.image);
    // A frame that would pass the budget is rendered each time instead of stored.
    if (kept + EntryBytes(m_frame) > m_budget) {
        dropEntry(entry);
        return;
    }
    dropEntry(entry);
    entry.image.Copy(m_frame);
    // The copy is judged by its size. On a mismatch the entry stays invalid and adds nothing to
    // the total.
    if (entry.image.Width() != m_frame.Width() || entry.image.Height() != m_frame.Height()) {
        entry.image.Resize(1, 1);
        return;
    }
    m_cacheBytes += EntryBytes(entry.image);
    entry.layerId = layerId;
    entry.changeCount = changeCount;
    entry.storedAt = GetElapsedMs();
    entry.valid = true;
}

// Returns true when the current frame has had its full number of ticks and the caller should
// advance. False means either that the hold goes on or that no frame could be served; the early
// returns for a busy canvas or a missing animation leave the last picture in place.
bool WidgetOnionFrame::renderFrame(bool hq)
{
    WidgetCanvas* canvas = PlaybackCanvas();
    CDocument* doc = DocumentOf(canvas);
    if (!doc) {
        m_frame.Resize(1, 1);
        m_frame.Fill(0);
        m_lastCanvas = nullptr;
        return false;
    }
    // Slots are matched by layer id and change count, which could coincide in another document, so
    // a change of canvas empties them.
    if (canvas != m_lastCanvas.data()) {
        clearCache();
        m_lastCanvas = canvas;
    }
    if (PlaybackCanvasBusy(canvas))
        return false;
    const CAnimation* animation = doc->GetAnimation();
    std::vector<int> frames;
    int base = 0;
    if (animation)
        animation->GetFramesExceptBase(frames, base);
    if (frames.empty())
        return false;
    const int64_t now = GetElapsedMs();
    if (animation->IsBaseLayer()) {
        if (const CLayer* baseLayer = doc->GetLayer(base)) {
            // A base layer edit does not alter the frame layers' own change counts, so the slots
            // would still look valid; all of them are dropped. Waiting for the quiet period keeps
            // a series of edits from clearing the cache on each tick.
            if (baseLayer->GetChangeCount() != m_baseCounter && now - baseLayer->GetChangeTime() > kEditQuietMs) {
                clearCache();
                // Stored after clearCache, which sets the counter to -1. In the other order the
                // difference would remain and the cache would be cleared again on later ticks.
                m_baseCounter = baseLayer->GetChangeCount();
                m_playPosition = 0;
            }
        }
    }
    const int count = int(frames.size());
    // Wrapping at the point of use keeps the index valid when frames are removed: position 7 of 5
    // frames gives index 2.
    const int index = m_playPosition % count;
    const CLayer* layer = doc->GetLayer(frames[size_t(index)]);
    // A slot number equals the frame index, so an animation with more frames than slots is not
    // cached at all.
    const bool useCache = count <= kCacheEntries;
    bool served = false;
    if (useCache && layer) {
        // Returning here changes neither the picture nor the hold count, so playback waits on this
        // frame until it is quiet.
        if (now - layer->GetChangeTime() < kEditQuietMs)
            return false;  // the frame is being edited
        const TOnionCacheEntry& entry = m_cache[size_t(index)];
        if (entry.valid && entry.layerId == layer->GetId() && entry.changeCount == layer->GetChangeCount()) {
            m_frame.Copy(entry.image);
            // A copy that did not reach the full size is not used; the frame is rendered anew
            // below.
            served = m_frame.Width() == entry.image.Width() && m_frame.Height() == entry.image.Height();
        }
    }
    m_served = served;
    if (!served) {
        CWaitCursorScope wait;
        koru::CImageTile32 tiles;
        const TRect fit = GetFitRect(m_view.Width(), m_view.Height(), doc->GetWidth(), doc->GetHeight());
        // The tests run in order: compositing starts only with a fit of at least 1 by 1, and the
        // frame is resized only once compositing worked. Failure leaves a 1 by 1 frame, which
        // composeView skips, so plain grey shows.
        if (fit.w < 1 || fit.h < 1 || !CompositeLayerFrame(tiles, *doc, frames, index, base) ||
            !m_frame.Resize(fit.w, fit.h) || m_frame.Width() != fit.w || m_frame.Height() != fit.h) {
            m_frame.Resize(1, 1);
            m_frame.Fill(0);
            return false;
        }
        m_frame.StretchFromTiled(tiles, 0, 0, fit.w, fit.h, hq ? 3 : 0, nullptr);
        // Flattened before it is stored, so a cached picture needs no further blending. A
        // checkerboard background becomes opaque white.
        m_frame.FlattenOnColor(doc->IsCheckerBg() ? 0xFFFFFFFFu : doc->GetBgColor());
        m_frame.DrawBorder(0xFF000000u, 64);
        ++m_renders;
        if (useCache && layer)
            storeEntry(index, layer->GetId(), layer->GetChangeCount());
    }
    if (!layer)
        return false;
    // A frame number of 3 returns false, false, true, which shows the frame for three ticks. The
    // clamp makes 0 or less count as one tick.
    ++m_hold;
    if (m_hold >= std::clamp(layer->GetFrameNum(), 1, 9999)) {
        m_hold = 0;
        return true;
    }
    return false;
}

void WidgetOnionFrame::composeView()
{
    m_view.Fill(0xFF808080u);
    // Centres the frame: a view 480 wide and a frame 300 wide give 240 - 150 = 90.
    const int x = m_view.Width() / 2 - m_frame.Width() / 2;
    const int y = m_view.Height() / 2 - m_frame.Height() / 2;
    if (int64_t(m_frame.Width()) * m_frame.Height() > 1)
        m_view.CopyImage(x, y, m_frame);
}

void WidgetOnionFrame::paintEvent(QPaintEvent*)
{
    composeView();
    QPainter painter(this);
    m_view.Draw(&painter);
}

// The view image keeps its old size until applyPendingResize runs, and paintEvent draws it as it
// is meanwhile.
void WidgetOnionFrame::resizeEvent(QResizeEvent*) { markResizePending(); }

// ---- DialogOnionPlay ----

DialogOnionPlay::DialogOnionPlay(QWidget* parent) : QDialog(parent)
{
    removeHelpButton(this);
    setContentsMargins(4, 4, 4, 4);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_frame = new WidgetOnionFrame(this);
    layout->addWidget(m_frame, 1);
    auto* row = new QHBoxLayout;
    m_speed = new QComboBox(this);
    fillFpsCombo(m_speed);
    row->addWidget(m_speed);
    m_hq = new QCheckBox(trCommon(2600), this);
    m_hq->setChecked(true);
    row->addWidget(m_hq);
    row->addStretch(1);
    m_play = new QCheckBox(trCommon(2602), this);
    m_play->setChecked(true);
    row->addWidget(m_play);
    layout->addLayout(row);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    // Connected after the list is filled, so filling it cannot reach onCombo while m_timer does
    // not exist yet.
    connect(m_speed, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &DialogOnionPlay::onCombo);
    connect(m_hq, &QCheckBox::clicked, this, &DialogOnionPlay::onCheckHQ);
    m_timer = new QTimer(this);
    m_timer->setTimerType(Qt::PreciseTimer);
    // Whole milliseconds, rounded down: 12 fps gives 83 and 30 fps gives 33.
    m_timer->setInterval(1000 / fpsOfComboIndex(m_speed->currentIndex()));
    connect(m_timer, &QTimer::timeout, this, &DialogOnionPlay::timerAnim);
    m_timer->start();
}

QSize DialogOnionPlay::sizeHint() const { return QSize(ScaleByDpiCeil(480), ScaleByDpiCeil(320)); }

void DialogOnionPlay::setFps(int fps) { selectFpsInCombo(m_speed, fps); }

int DialogOnionPlay::fps() const { return fpsOfComboIndex(m_speed->currentIndex()); }

// The timer changes first, so the preview's speed follows the box even when no animation is open.
void DialogOnionPlay::onCombo(int index)
{
    const int fps = fpsOfComboIndex(index);
    m_timer->setInterval(1000 / fps);
    CDocument* doc = DocumentOf(PlaybackCanvas());
    CAnimation* animation = doc ? doc->GetAnimation() : nullptr;
    // The document changes only when its rate does.
    if (animation && animation->GetFps() != fps) {
        animation->SetFps(fps);
        doc->SetModified();
    }
}

// The slots do not record the quality they were scaled with, so the old pictures would be reused
// if they stayed.
void DialogOnionPlay::onCheckHQ() { m_frame->clearCache(); }

void DialogOnionPlay::timerAnim()
{
    // The timer keeps running while the dialog is hidden; its ticks end here.
    if (!isVisible())
        return;
    if (WidgetCanvas* canvas = PlaybackCanvas()) {
        CCanvasController* controller = canvas->GetController();
        CToolController* tools = controller ? controller->GetToolController() : nullptr;
        if (tools && tools->IsEventLocked())
            return;
    }
    // Placed before the play check, so a paused preview takes the new window size too.
    m_frame->applyPendingResize();
    if (!m_play->isChecked())
        return;
    if (m_frame->renderFrame(m_hq->isChecked()))
        m_frame->advance();
    // repaint draws before it returns, so the time noted below includes the cost of drawing.
    m_frame->repaint();
    if (m_tickTimes.size() >= 2) {
        // The mean gap between the stored ticks, with one gap fewer than ticks. Ticks at 0, 80,
        // 160 and 240 ms give 240 / 3 = 80 ms, shown as 12.5 fps. A mean of 0 is skipped because
        // the rate divides by it.
        const int64_t m = (m_tickTimes.back() - m_tickTimes.front()) / int64_t(m_tickTimes.size() - 1);
        if (m != 0) {
            QString title = QString::number(1000.0 / double(m), 'f', 1) + QStringLiteral(" fps") +
                            QStringLiteral(" -> ") +
                            QString::number(double(m_frame->cacheBytes()) / 1048576.0, 'f', 2) +
                            QStringLiteral(" MB");
            if (m_frame->servedFromCache())
                title += QStringLiteral(" (") + trCommon(2601) + QStringLiteral(")");
            setWindowTitle(title);
        }
    }
    m_tickTimes.push_back(GetElapsedMs());
    // Dropping the oldest time makes the rate a moving average over the last kTickTimes ticks.
    if (int(m_tickTimes.size()) > kTickTimes)
        m_tickTimes.pop_front();
}

void DialogOnionPlay::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // If a resize event marks the same change as well, the second mark merely restarts the quiet
    // period.
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMaximized))
        m_frame->markResizePending();
}
