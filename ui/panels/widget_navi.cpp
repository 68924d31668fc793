/*
 * Drives the navigator panel: a thumbnail that takes mouse input, a tool bar of view commands, and
 * slider bars for zoom and rotation. The document's view transform is the shared state; the
 * widgets look up the current canvas anew on each event and change its view, and refreshBars reads
 * the transform back into the bars. Presses on the thumbnail, commands and slider changes are
 * dropped while the canvas's input thread is busy. Each slider bar also polls on a timer and
 * compares its slider with the value last applied or shown, so code that moves a slider has to
 * record that value too.
 */
#include "ui/panels/widget_navi.h"

#include <QAction>
#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

#include "canvas/app_core.h"
#include "canvas/base/app_context.h"
#include "canvas/base/canvas_view.h"
#include "canvas/base/view_navigator.h"
#include "canvas/base/view_options.h"
#include "canvas/canvas_controller.h"
#include "core/util/display_scale.h"
#include "core/util/progress.h"
#include "i18n/navigator_texts.h"
#include "i18n/transform_texts.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/icon_manager.h"
#include "ui/main_window.h"
#include "ui/main_window_global.h"

namespace {

// The slider bars poll at this interval, but a polled change is applied only once kApplyGapMs has
// passed since the last apply, which limits how often a running series of changes redraws the
// canvas.
constexpr int kBarTimerMs = 100;
constexpr int64_t kApplyGapMs = 300;

CCanvasController* ControllerOf(WidgetCanvas* canvas) { return canvas ? canvas->GetController() : nullptr; }

// Null at either step, canvas or controller, gives a null view, which the refresh methods take as
// "no document".
CCanvasView* ViewOf(WidgetCanvas* canvas)
{
    CCanvasController* controller = ControllerOf(canvas);
    return controller ? controller->GetView() : nullptr;
}

// The current canvas when it takes panel input now.
WidgetCanvas* IdleCanvas()
{
    WidgetCanvas* canvas = naviCurrentCanvas();
    return naviCanvasIdle(canvas) ? canvas : nullptr;
}

// Climbs from the widget itself through its parents, so it works at whatever depth the child sits;
// callers must expect null when no navigator is above it.
WidgetNavi* NaviPanelOf(QWidget* child)
{
    for (QWidget* w = child; w; w = w->parentWidget())
        if (auto* navi = qobject_cast<WidgetNavi*>(w))
            return navi;
    return nullptr;
}

void RepaintNavigator(QWidget* child)
{
    if (WidgetNavi* navi = NaviPanelOf(child))
        navi->naviMain()->update();
}

void EndFloating()
{
    if (mainWindow)
        mainWindow->endFloating();
}

// Installs a margin-free layout on the parent, so it can be called only once per widget. The bar
// belongs to the parent, and its icon size follows the display scale.
QToolBar* NewBar(QWidget* parent)
{
    auto* layout = new QVBoxLayout(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QToolBar(parent);
    bar->setIconSize(QSize(ScaleByDpiCeil(20), ScaleByDpiCeil(20)));
    layout->addWidget(bar);
    return bar;
}

}  // namespace

WidgetCanvas* naviCurrentCanvas() { return mainWindow ? mainWindow->currentCanvas() : nullptr; }

// The controller is tested here as well, so callers that got true may use GetController() without
// a check of their own.
bool naviCanvasIdle(WidgetCanvas* canvas)
{
    return canvas && canvas->GetController() && !canvas->GetInputThread().IsBusy();
}

// ---- Thumbnail view ----

WidgetNaviMain::WidgetNaviMain(QWidget* parent) : QWidget(parent) { setMouseTracking(true); }

// Runs without a canvas too: the view then gets a null controller, and the repaint still follows
// so that the old picture does not stay on screen.
void WidgetNaviMain::updateThumbnail(bool force)
{
    m_view.Update(ControllerOf(naviCurrentCanvas()), width(), height(), force);
    update();
}

// Repaints only when the view reports a change, which keeps frequent calls cheap.
void WidgetNaviMain::refreshDirty()
{
    if (m_view.RefreshDirty(ControllerOf(naviCurrentCanvas())))
        update();
}

void WidgetNaviMain::resizeEvent(QResizeEvent*) { updateThumbnail(false); }

void WidgetNaviMain::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_view.Paint(&painter, ControllerOf(naviCurrentCanvas()));
}

void WidgetNaviMain::mousePressEvent(QMouseEvent* event)
{
    WidgetCanvas* canvas = IdleCanvas();
    if (!canvas)
        return;
    // Buttons other than right and middle count as left. The mode is kept because move events have
    // to pass the same one on.
    m_mode = event->button() == Qt::RightButton    ? CNaviView::kModeRight
             : event->button() == Qt::MiddleButton ? CNaviView::kModeMiddle
                                                   : CNaviView::kModeLeft;
    m_view.OnPress(canvas->GetController(), event->x(), event->y(), m_mode);
    update();
    canvas->repaintDirty();
    canvas->update();
    setCursor(Qt::ClosedHandCursor);
}

void WidgetNaviMain::mouseMoveEvent(QMouseEvent* event)
{
    // IdleCanvas would not do here, since the two cases differ: no canvas resets the cursor to the
    // arrow, while a busy one leaves it as it is.
    WidgetCanvas* canvas = naviCurrentCanvas();
    if (!canvas) {
        setCursor(Qt::ArrowCursor);
        return;
    }
    if (!naviCanvasIdle(canvas))
        return;
    // Mouse tracking delivers moves without a button as well; testing for that keeps the closed
    // hand of a press in place during a drag.
    if (event->buttons() == Qt::NoButton)
        setCursor(Qt::OpenHandCursor);
    m_view.OnMove(nullptr, canvas->GetController(), event->x(), event->y(), m_mode);
    // Hover moves reach the view too, but only a drag needs the thumbnail and the canvas redrawn.
    if (m_view.IsPressed()) {
        update();
        canvas->repaintDirty();
        canvas->update();
    }
    AppContext().updateStatusText();
}

void WidgetNaviMain::mouseReleaseEvent(QMouseEvent*)
{
    WidgetCanvas* canvas = IdleCanvas();
    if (!canvas)
        return;
    m_view.OnRelease(canvas->GetController());
    m_mode = CNaviView::kModeNone;
    update();
    canvas->repaintDirty();
    canvas->update();
    setCursor(Qt::OpenHandCursor);
}

void WidgetNaviMain::wheelEvent(QWheelEvent* event)
{
    if (event->angleDelta().isNull() && event->pixelDelta().isNull())
        return;
    WidgetCanvas* canvas = naviCurrentCanvas();
    if (!canvas)
        return;
    // A negative delta zooms in unless wheelSwitch reverses it: -120 calls zoomIn with the option
    // off and zoomOut with it on.
    const int dy = event->angleDelta().y();
    bool toward = dy < 0;
    if (dy != 0 && CAppCore::Get()->GetViewOptions().wheelSwitch)
        toward = !toward;
    if (toward)
        canvas->zoomIn();
    else
        canvas->zoomOut();
    if (WidgetNavi* navi = NaviPanelOf(this))
        navi->refreshBars();
}

// ---- Tool bar ----

WidgetNaviPanel::WidgetNaviPanel(QWidget* parent) : QWidget(parent)
{
    m_bar = NewBar(this);
    struct Row {
        const char* icon;
        void (WidgetNaviPanel::*slot)();
    };
    // The row order is a contract: the index also selects the status tip, the separators before 3
    // and 6, and the actions 4 (reset) and 6 (flip) that are addressed by number below and in
    // updatePanel.
    static const Row kRows[kActions] = {
        {":/images/icon_zoomin", &WidgetNaviPanel::onZoomIn},
        {":/images/icon_zoomout", &WidgetNaviPanel::onZoomOut},
        {":/images/icon_zoomfit", &WidgetNaviPanel::onZoomInit},
        {":/images/icon_rotate_left", &WidgetNaviPanel::onLeft},
        {":/images/icon_reset", &WidgetNaviPanel::onNorot},
        {":/images/icon_rotate_right", &WidgetNaviPanel::onRight},
        {":/images/icon_inversion", &WidgetNaviPanel::onFlip},
    };
    for (int i = 0; i < kActions; ++i) {
        QAction* action = newIconAction(QLatin1String(kRows[i].icon), QString(), this, true);
        action->setStatusTip(trNavigator(i));
        connect(action, &QAction::triggered, this, kRows[i].slot);
        m_actions[i] = action;
        if (i == 3 || i == 6)
            m_bar->addSeparator();
        m_bar->addAction(action);
    }
    // The check mark mirrors the view's state. updatePanel sets it with setChecked, which does not
    // emit triggered, so a refresh cannot flip the view again.
    m_actions[6]->setCheckable(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    updatePanel();
}

namespace {

// The view command on an idle current canvas, floating content committed first unless told otherwise;
// then the panel's bars.
void RunViewCommand(QWidget* from, void (WidgetCanvas::*command)(), bool endFloating = true)
{
    WidgetCanvas* canvas = IdleCanvas();
    if (!canvas)
        return;
    if (endFloating)
        EndFloating();
    (canvas->*command)();
    if (WidgetNavi* navi = NaviPanelOf(from))
        navi->refreshBars();
}

}  // namespace

void WidgetNaviPanel::onZoomIn() { RunViewCommand(this, &WidgetCanvas::zoomIn); }
void WidgetNaviPanel::onZoomOut() { RunViewCommand(this, &WidgetCanvas::zoomOut); }
void WidgetNaviPanel::onZoomInit() { RunViewCommand(this, &WidgetCanvas::zoomFit); }
void WidgetNaviPanel::onLeft() { RunViewCommand(this, &WidgetCanvas::rotateViewLeft, false); }
void WidgetNaviPanel::onNorot() { RunViewCommand(this, &WidgetCanvas::resetViewRotation); }
void WidgetNaviPanel::onRight() { RunViewCommand(this, &WidgetCanvas::rotateViewRight); }
void WidgetNaviPanel::onFlip() { RunViewCommand(this, &WidgetCanvas::flipView); }

void WidgetNaviPanel::updatePanel()
{
    const CCanvasView* view = ViewOf(naviCurrentCanvas());
    for (int i = 0; i < kActions; ++i)
        m_actions[i]->setEnabled(view != nullptr);
    // Narrows the general state set by the loop, so it has to come after it: reset is offered only
    // when there is a rotation or mirroring to undo.
    m_actions[4]->setEnabled(view && view->GetTransform().IsRotatedOrMirrored());
    m_actions[6]->setChecked(view && view->GetTransform().IsMirroredX());
}

// ---- Rotation bar ----

WidgetNaviRot::WidgetNaviRot(QWidget* parent) : QWidget(parent)
{
    QToolBar* bar = NewBar(this);
    m_slider = new QSlider(Qt::Horizontal, bar);
    m_slider->setRange(-180, 180);
    m_label = new QLabel(angleText(0), bar);
    bar->addWidget(m_slider);
    bar->addWidget(m_label);
    // Both signals come from dragging the handle only. Values set by refresh() therefore do not
    // loop back into applyAngle, and changes by key or wheel are left to the timer.
    connect(m_slider, &QSlider::sliderMoved, this, &WidgetNaviRot::onSlider);
    connect(m_slider, &QSlider::sliderReleased, this, &WidgetNaviRot::onSlider2);
    startTimer(kBarTimerMs, Qt::CoarseTimer);
}

// Padded to four characters, the width of "-180", so that the text keeps its length while the
// slider moves; 5 becomes three spaces and "5".
QString WidgetNaviRot::angleText(int v)
{
    return QString::number(v).rightJustified(4, QLatin1Char(' ')) + QLatin1Char(' ') + trRotate(2);
}

void WidgetNaviRot::refresh()
{
    const CCanvasView* view = ViewOf(naviCurrentCanvas());
    if (!view) {
        m_slider->setValue(0);
        m_slider->setEnabled(false);
        m_label->setText(QStringLiteral("0 ") + trRotate(2));
        m_label->setEnabled(false);
        return;
    }
    const CViewTransform& t = view->GetTransform();
    // The transform holds radians, the slider whole degrees of opposite sign unless the view is
    // mirrored. An angle of -0.5236 rounds to -30 and shows as 30; the same angle mirrored shows
    // as -30.
    int d = int(std::round(t.GetAngle() * 180.0 / M_PI));
    // One turn is enough to bring angles such as 270 into the slider's range: 270 becomes -90.
    if (d < -180)
        d += 360;
    if (d > 180)
        d -= 360;
    if (t.IsMirroredX())
        d = -d;
    if (m_slider->value() != -d)
        m_slider->setValue(-d);
    // Marks the position as already applied. Otherwise the timer would take it for a user change
    // and write the rounded degrees back over the exact angle.
    m_lastValue = -d;
    m_label->setText(angleText(-d));
    m_slider->setEnabled(true);
    m_label->setEnabled(true);
}

// Returning early on a busy canvas leaves m_lastValue and m_lastApply untouched, so the timer
// still sees a difference and tries again later.
void WidgetNaviRot::applyAngle()
{
    WidgetCanvas* canvas = IdleCanvas();
    if (!canvas)
        return;
    CCanvasView* view = canvas->GetController()->GetView();
    const int v = m_slider->value();
    m_lastValue = v;
    double angle = v * M_PI / 180.0;
    if (angle < -M_PI)
        angle += 2 * M_PI;
    if (angle > M_PI)
        angle -= 2 * M_PI;
    // The inverse of the sign rule in refresh(): slider 90 sets -π/2 on a plain view and +π/2 on a
    // mirrored one. Both places must change together.
    if (!view->GetTransform().IsMirroredX())
        angle = -angle;
    view->GetTransform().SetAngle(angle);
    canvas->onUpdate();
    RepaintNavigator(this);
    m_label->setText(angleText(v));
    // The reset button depends on the angle, so the tool bar is updated with it.
    if (WidgetNavi* navi = NaviPanelOf(this))
        navi->naviPanel()->updatePanel();
    view->UpdateScrollBars();
    m_lastApply = GetElapsedMs();
}

void WidgetNaviRot::onSlider(int) { applyAngle(); }
void WidgetNaviRot::onSlider2() { applyAngle(); }

// Catches slider changes that came without a drag signal and those a busy canvas turned away.
void WidgetNaviRot::timerEvent(QTimerEvent*)
{
    if (GetElapsedMs() - m_lastApply >= kApplyGapMs && m_slider->value() != m_lastValue)
        applyAngle();
}

// ---- Zoom bar ----

WidgetNaviZoom::WidgetNaviZoom(QWidget* parent) : QWidget(parent)
{
    QToolBar* bar = NewBar(this);
    m_slider = new QSlider(Qt::Horizontal, bar);
    m_slider->setRange(0, 100);
    m_slider->setValue(50);
    m_label = new QLabel(zoomText(1.0), bar);
    bar->addWidget(m_slider);
    bar->addWidget(m_label);
    // Pairs of slider fraction and zoom factor. Position 25 of 100 means 0.5, 50 means 1 and 100
    // means 8, which is why the neutral state elsewhere is position 50 with the text for 1.0.
    for (const auto& p : {std::pair<double, double>{0, 0.1}, {0.25, 0.5}, {0.5, 1}, {0.65, 2}, {0.85, 4}, {1, 8}})
        m_map.AddPoint(p.first, p.second);
    connect(m_slider, &QSlider::sliderMoved, this, &WidgetNaviZoom::onSlider);
    connect(m_slider, &QSlider::sliderReleased, this, &WidgetNaviZoom::onSlider2);
    startTimer(kBarTimerMs, Qt::CoarseTimer);
}

// Cuts the fraction off instead of rounding: 0.667 reads "66 %".
QString WidgetNaviZoom::zoomText(double zoom) { return QString::number(int(zoom * 100)) + QStringLiteral(" %"); }

void WidgetNaviZoom::refresh()
{
    const CCanvasView* view = ViewOf(naviCurrentCanvas());
    if (!view) {
        m_slider->setValue(50);
        m_slider->setEnabled(false);
        m_label->setEnabled(false);
        m_label->setText(zoomText(1.0));
        return;
    }
    const double zoom = view->GetTransform().GetZoom();
    const int position = int(m_map.ValueToPos(zoom, 100));
    m_slider->setValue(position);
    m_slider->setEnabled(true);
    m_label->setEnabled(true);
    // As in the rotation bar, this keeps the timer from applying the truncated position, which
    // would shift a zoom lying between two slider steps.
    m_lastValue = position;
    m_label->setText(zoomText(zoom));
}

void WidgetNaviZoom::applyZoom()
{
    WidgetCanvas* canvas = IdleCanvas();
    if (!canvas)
        return;
    CCanvasView* view = canvas->GetController()->GetView();
    m_lastValue = m_slider->value();
    // The slider position goes through the same map that refresh() reads backwards, so the two
    // agree on the scale.
    view->GetNavigator().ZoomToKeepCentre(m_map.PosToValue(m_lastValue, 100));
    canvas->repaintDirty();
    RepaintNavigator(this);
    // Shows the zoom read back from the transform, not the one requested, so the label follows
    // what the view really holds.
    m_label->setText(zoomText(view->GetTransform().GetZoom()));
    view->UpdateScrollBars();
    m_lastApply = GetElapsedMs();
}

void WidgetNaviZoom::onSlider(int) { applyZoom(); }
void WidgetNaviZoom::onSlider2() { applyZoom(); }

void WidgetNaviZoom::timerEvent(QTimerEvent*)
{
    if (GetElapsedMs() - m_lastApply >= kApplyGapMs && m_slider->value() != m_lastValue)
        applyZoom();
}

// ---- The panel ----

WidgetNavi::WidgetNavi(QWidget* parent) : PanelWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_panel = new WidgetNaviPanel(this);
    m_zoom = new WidgetNaviZoom(this);
    m_rot = new WidgetNaviRot(this);
    m_main = new WidgetNaviMain(this);
    // The stretch of 100 against 1 gives the thumbnail nearly all spare height. Hidden bars take
    // no room, so showing or hiding them resizes the thumbnail, and its resizeEvent updates the
    // picture.
    layout->addWidget(m_panel, 1);
    layout->addWidget(m_zoom, 1);
    layout->addWidget(m_rot, 1);
    layout->addWidget(m_main, 100);
    m_zoom->hide();
    m_rot->hide();
    setContentsMargins(0, 0, 0, 0);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QSize WidgetNavi::sizeHint() const { return QSize(ScaleByDpiCeil(260), ScaleByDpiCeil(160)); }

// To be called after a view change made outside the sliders; it brings the buttons, both sliders
// and their remembered values in line with the transform.
void WidgetNavi::refreshBars()
{
    m_panel->updatePanel();
    m_zoom->refresh();
    m_rot->refresh();
}

// Without a main window the setting counts as off.
void WidgetNavi::applyRotBarSetting()
{
    const bool on = mainWindow && mainWindow->showNaviRot();
    m_rot->setEnabled(on);
    m_rot->setVisible(on);
}

void WidgetNavi::enterEvent(QEvent*)
{
    m_zoom->setEnabled(true);
    m_zoom->show();
    // Takes over the current zoom as the bar appears and, when there is no view, disables the
    // slider inside it.
    m_zoom->refresh();
    m_rot->setEnabled(true);
    m_rot->show();
}

void WidgetNavi::leaveEvent(QEvent*)
{
    // With the rotation bar setting on, leaving the panel hides neither bar.
    if (mainWindow && mainWindow->showNaviRot())
        return;
    m_zoom->hide();
    m_zoom->setEnabled(false);
    m_rot->hide();
    m_rot->setEnabled(false);
}
