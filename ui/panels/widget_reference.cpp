/*
 * Drives a second, private canvas stack to show one picture, with a tool bar above it. Mouse and
 * wheel events go to the private controller, while the tool bar's slots change the same view's
 * navigator and transform and then ask for a repaint. A non-empty first path slot means that a
 * reference is shown, and painting, cursor and button states follow from it. The eyedropper and
 * flip modes live in the checked state of their actions, which the view reads back through its
 * parent. The first show restores the saved path; successful loads and removals write it out
 * again.
 */
#include "ui/panels/widget_reference.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

#include "app/interface_helpers.h"
#include "app/qt_clipboard.h"
#include "brush/base/paint_context.h"
#include "canvas/app_core.h"
#include "canvas/base/app_context.h"
#include "canvas/base/app_services.h"
#include "canvas/base/canvas_view.h"
#include "canvas/base/tool_state.h"
#include "canvas/base/view_navigator.h"
#include "canvas/base/view_options.h"
#include "canvas/canvas_controller.h"
#include "core/blend/blend_kernels.h"
#include "core/image/image.h"
#include "core/util/display_scale.h"
#include "core/util/file_system.h"
#include "core/util/progress.h"
#include "core/util/system_clipboard.h"
#include "document/document.h"
#include "fileio/image_read.h"
#include "fileio/load_options.h"
#include "i18n/common_texts.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/file_dialogs.h"
#include "ui/icon_manager.h"
#include "ui/main_window.h"
#include "ui/main_window_global.h"
#include "ui/panels/widget_color.h"

namespace {

// How long after the first show a resize still refits the picture, in milliseconds.
constexpr int64_t kSettleMs = 5000;
// Radians: a twelfth of pi is 15 degrees, so 24 presses make a full turn.
constexpr double kRotateStep = M_PI / 12;

const CViewOptions& MainViewOptions() { return CAppCore::Get()->GetViewOptions(); }

// The clipboard's picture as a 32-bit QImage: 32-bit pictures as they are, 8- and 1-bit ones converted.
bool ReadClipboardPicture(QImage& out)
{
    koru::CImageTile32 image32;
    koru::CImageTile8 image8;
    koru::CImageTile1 image1;
    int depth = 0;
    if (!GetClipboardImage(image32, image8, image1, depth))
        return false;
    // The depth reported by the clipboard call selects which of the three tiles was filled. Any
    // other depth gives a null QImage, which the next test turns into a failure with the caller's
    // image untouched.
    QImage picture = depth == 32  ? ClipboardPicture32(image32)
                     : depth == 8 ? ClipboardPicture8(image8)
                     : depth == 1 ? ClipboardPicture1(image1)
                                  : QImage();
    if (picture.isNull())
        return false;
    out = picture.convertToFormat(QImage::Format_ARGB32);
    return !out.isNull();
}

}  // namespace

// ---- State ----

CReferenceView::CReferenceView() : m_core(std::make_unique<CAppCore>())
{
    // The core is this view's own, so choosing the hand here and hiding the grid and rulers below
    // leaves the main canvas's tool and view options as they are.
    m_core->GetToolState().SetHand();
    CViewOptions& options = m_core->GetViewOptions();
    options.grid.visible = false;
    options.grid.pixelGrid = false;
    options.rulersShown = false;
    m_controller = CCanvasController::Create(m_core.get());
    CDocument* doc = m_controller->GetDocument();
    koru::CImage32 blank(100, 100);
    // Forcing the alpha byte makes the blank page opaque whatever alpha the option carries:
    // 0x00808080 becomes 0xFF808080. The page then has the same colour as the surround in the
    // private options.
    blank.Fill(options.surroundColor | 0xFF000000u);
    doc->InitFromImage32(blank);
    doc->SetCheckerBg(false);
    m_controller->RefreshView();
}

// The controller was created on a raw pointer to the core, so it has to go first. The destructor
// is defined here because the header only forward-declares both classes, and unique_ptr needs the
// complete types to delete them.
CReferenceView::~CReferenceView()
{
    m_controller.reset();
    m_core.reset();
}

void CReferenceView::ResetDocument() { m_controller->ResetCanvas(100, 100, kLayer32bpp, 600); }

// ---- View ----

WidgetReferenceMain::WidgetReferenceMain(QWidget* parent)
    : QWidget(parent), m_eyedropper(QPixmap(QStringLiteral(":/images_cursor/cursor_spoit.png")), 4, 26)
{
    setMouseTracking(true);
    setAcceptDrops(true);
}

QString WidgetReferenceMain::settingsPath() { return AppContext().dataFolder() + QStringLiteral("Reference.ini"); }

QString WidgetReferenceMain::clipboardPath()
{
    return AppContext().dataFolder() + QStringLiteral("reference_clipboard.png");
}

// Null when the parent is not a WidgetReference, and also while that parent is still being built,
// since it creates this view before its tool bar. Callers therefore test the result.
WidgetReferencePanel* WidgetReferenceMain::Panel() const
{
    auto* owner = qobject_cast<WidgetReference*>(parentWidget());
    return owner ? owner->referencePanel() : nullptr;
}

bool WidgetReferenceMain::EyedropperOn() const
{
    const WidgetReferencePanel* panel = Panel();
    return panel && panel->action(WidgetReferencePanel::kActionEyedropper)->isChecked();
}

// The flip button and the main canvas's mirroring combine as an exclusive or: with syncing on, a
// mirrored canvas and a checked button cancel out and the picture is shown unmirrored. Without
// syncing, or without a current canvas, the button alone decides.
bool WidgetReferenceMain::MirrorShown() const
{
    const WidgetReferencePanel* panel = Panel();
    bool mirrored = panel && panel->action(WidgetReferencePanel::kActionFlip)->isChecked();
    WidgetCanvas* canvas = mainWindow ? mainWindow->currentCanvas() : nullptr;
    if (AppContext().referenceSync && canvas && canvas->GetController() &&
        canvas->GetController()->GetView()->GetTransform().IsMirroredX())
        mirrored = !mirrored;
    return mirrored;
}

// The private core has its own copy of the options, so the main surround colour is copied over
// before each resize and paint; a changed colour appears with the next repaint.
void WidgetReferenceMain::SyncBackground()
{
    m_state.Core()->GetViewOptions().surroundColor = MainViewOptions().surroundColor;
}

void WidgetReferenceMain::fit()
{
    CCanvasView* view = m_state.Controller()->GetView();
    view->GetNavigator().FitToWindow();
    view->UpdateAll();
}

// The refresh steps run whether or not the load worked, because a failed load may have emptied the
// slot and so changed which buttons and which cursor apply.
void WidgetReferenceMain::openReference(const QString& path)
{
    loadReference(path);
    fit();
    update();
    if (WidgetReferencePanel* panel = Panel())
        panel->updateActions();
    updateCursor();
}

bool WidgetReferenceMain::loadReference(const QString& path)
{
    // Tested before anything is touched, so a missing file leaves the current document, path and
    // settings file as they were.
    if (!QFileInfo(path).isFile()) {
        update();
        return false;
    }
    const QString extension = QFileInfo(path).suffix().toLower();
    CCanvasController* controller = m_state.Controller();
    CDocument* doc = controller->GetDocument();
    bool ok = false;
    // The wait cursor covers both kinds of load and is ended before the warning below, so the
    // message box does not appear under it.
    BeginWaitCursor();
    if (isImageExtension(extension)) {
        koru::CImage32 image;
        if (ReadImageFile32(path, image) && image.Width() > 0 && !image.IsOnInlineBuffer()) {
            doc->InitFromImage32(image);
            doc->SetCheckerBg(false);
            controller->RefreshView();
            // The angle belongs to the view and not to the picture, so it is put back to zero
            // here; a turn given to the previous picture would otherwise carry over. It precedes
            // the fit, which then works on the upright picture.
            controller->GetView()->GetTransform().SetAngle(0.0);
            fit();
            ok = true;
        }
    } else if (extension == QLatin1String("kvp")) {
        // An extension that is neither an image's nor this one enters no branch, leaves ok false
        // and ends in the same warning as an unreadable file.
        TLoadOptions options;
        ok = doc->OpenKVP(path, options, nullptr);
        controller->RefreshView();
    }
    controller->GetView()->InvalidateCaches();
    EndWaitCursor();
    // Stored before the result is checked. On failure removeReference() clears the slot again and
    // saves the settings, so the bad path does not stay behind.
    m_state.paths[0] = path;
    if (!ok) {
        QMessageBox::warning(this, QString(), QStringLiteral("Open failed"));
        removeReference();
        if (WidgetReferencePanel* panel = Panel())
            panel->updateActions();
        return false;
    }
    saveSettings();
    return true;
}

void WidgetReferenceMain::removeReference()
{
    m_state.paths[size_t(m_state.current)].clear();
    m_state.ResetDocument();
    CCanvasView* view = m_state.Controller()->GetView();
    view->InvalidateCaches();
    view->UpdateAll();
    update();
    saveSettings();
}

void WidgetReferenceMain::saveSettings() { writeReferenceSettings(settingsPath(), m_state.paths); }

// The eyedropper outranks the hand cursors except during a right drag, which pans even in
// eyedropper mode and so shows the closed hand. With no reference, both modes give the forbidden
// cursor.
void WidgetReferenceMain::updateCursor()
{
    const bool shown = m_state.IsShown();
    if (EyedropperOn() && !m_rightDrag) {
        setCursor(shown ? m_eyedropper : QCursor(Qt::ForbiddenCursor));
        return;
    }
    if (!shown)
        setCursor(Qt::ForbiddenCursor);
    else if (m_rightDrag || m_state.Controller()->IsToolPointerDown())
        setCursor(Qt::ClosedHandCursor);
    else
        setCursor(Qt::OpenHandCursor);
}

void WidgetReferenceMain::showEvent(QShowEvent*)
{
    if (!m_firstShowPending)
        return;
    // Cleared before loading because loadReference() can open a message box, whose event loop may
    // deliver further show events; those must not start a second restore.
    m_firstShowPending = false;
    m_firstShowTime = GetElapsedMs();
    const QString path = settingsPath();
    if (readReferenceSettings(path, m_state.paths)) {
        // The settings file is deleted before its picture is loaded, and a successful load writes
        // it again. If the load brings the program down, the next start finds no file and does not
        // try the same picture again.
        QFile::remove(path);
        loadReference(m_state.paths[0]);
    }
    fit();
    update();
    if (WidgetReferencePanel* panel = Panel())
        panel->updateActions();
}

void WidgetReferenceMain::resizeEvent(QResizeEvent*)
{
    SyncBackground();
    m_state.Controller()->ResizeViewport(width(), height());
    // While the window layout settles, a resize refits the picture: one 3200 ms after the first
    // show does, one at 6000 ms keeps the user's zoom and position. Before the first show the
    // start time is not yet set, and showEvent() does the fitting.
    if (!m_firstShowPending && GetElapsedMs() - m_firstShowTime < kSettleMs) {
        fit();
        update();
    }
}

void WidgetReferenceMain::paintEvent(QPaintEvent* event)
{
    SyncBackground();
    QPainter painter(this);
    // With no reference the blank document is not drawn at all; a flat fill in the main surround
    // colour takes its place.
    if (!m_state.IsShown()) {
        painter.fillRect(rect(), QColor::fromRgba(MainViewOptions().surroundColor | 0xFF000000u));
        return;
    }
    CCanvasView* view = m_state.Controller()->GetView();
    // The mirror state is worked out anew for each paint, so a change on the main canvas is taken
    // up at the next repaint. It has to be set before UpdateAll(), which prepares the view that
    // PaintViewRect() then draws.
    view->GetTransform().SetMirror(MirrorShown());
    view->UpdateAll();
    m_state.Controller()->PaintViewRect(painter, event->rect());
}

void WidgetReferenceMain::mousePressEvent(QMouseEvent* event)
{
    const bool right = event->button() == Qt::RightButton;
    // In eyedropper mode a left press is kept from the controller, so the hand does not grab the
    // picture and the colour is taken on release. A right press goes through in either mode and
    // pans.
    if (!EyedropperOn() || right) {
        m_state.Controller()->OnPointerPress(event->x(), event->y(), 1.0, 0, 3);
        if (right)
            m_rightDrag = true;
    }
    updateCursor();
}

void WidgetReferenceMain::mouseMoveEvent(QMouseEvent* event)
{
    // Mouse tracking is on, so moves also arrive with no button held; those change the cursor at
    // most, and only a drag asks for a repaint. The state is read before the move is handed on.
    const bool down = m_state.Controller()->IsToolPointerDown();
    m_state.Controller()->OnPointerMove(event->x(), event->y(), 1.0, 0, 3);
    if (down)
        update();
    updateCursor();
}

void WidgetReferenceMain::mouseReleaseEvent(QMouseEvent* event)
{
    m_state.Controller()->OnPointerRelease(event->x(), event->y(), 1.0, 0, 3);
    updateCursor();
    // The flag must still be set at this test, or letting go of a right drag would pick a colour;
    // it is cleared just afterwards, and the cursor is then chosen again.
    if (EyedropperOn() && !m_rightDrag)
        PickAt(event->x(), event->y());
    m_rightDrag = false;
    updateCursor();
    update();
}

// Works in canvas coordinates, so the zoom, angle and mirroring of the view do not matter to the
// caller.
void WidgetReferenceMain::PickAt(int x, int y)
{
    CCanvasController* controller = m_state.Controller();
    CDocument* doc = controller->GetDocument();
    double cx = 0, cy = 0;
    controller->GetView()->WindowToCanvas(x, y, cx, cy);
    // Written as a negated test so that a NaN coordinate is refused too. Inside the bounds the
    // casts below round down: at a width of 100, 99.9 reads column 99, while 100.0 is already
    // outside.
    if (!(cx >= 0 && cy >= 0 && cx < doc->GetWidth() && cy < doc->GetHeight()))
        return;
    const uint32_t merged = doc->GetMergedPixel(int(cx), int(cy));
    // The merged pixel may be partly transparent, so it is blended over opaque white before it
    // becomes the foreground colour. That colour goes to the main core, not the private one, and
    // the colour panel is then told to show it.
    uint32_t colour = 0xFFFFFFFFu;
    BlendPixelOver32(&colour, &merged, 255);
    CAppCore::Get()->GetPaintContext().SetForeColor(colour);
    if (WidgetColor* panel = mainWindow ? mainWindow->colorPanel() : nullptr)
        panel->updateColors();
}

void WidgetReferenceMain::wheelEvent(QWheelEvent* event)
{
    if (event->angleDelta().isNull() && event->pixelDelta().isNull())
        return;
    // Copied on each wheel event, so the private core follows a change of the main setting without
    // being notified.
    const bool reverse = MainViewOptions().wheelSwitch;
    m_state.Core()->GetViewOptions().wheelSwitch = reverse;
    const int delta = event->angleDelta().y();
    m_state.Controller()->OnWheel(reverse ? -delta : delta);
    update();
}

void WidgetReferenceMain::dragEnterEvent(QDragEnterEvent* event) { event->acceptProposedAction(); }

void WidgetReferenceMain::dropEvent(QDropEvent* event)
{
    if (event->mimeData())
        openDroppedUrls(event->mimeData()->urls());
}

void WidgetReferenceMain::openDroppedUrls(const QList<QUrl>& urls)
{
    for (const QUrl& url : urls)
        if (url.isLocalFile())
            openReference(url.toLocalFile());
}

// ---- Tool bar ----

WidgetReferencePanel::WidgetReferencePanel(WidgetReferenceMain* view, QWidget* parent)
    : QWidget(parent), m_view(view)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QToolBar(this);
    bar->setIconSize(QSize(ScaleByDpiCeil(20), ScaleByDpiCeil(20)));
    layout->addWidget(bar);
    struct Row {
        const char* icon;
        void (WidgetReferencePanel::*slot)();
        bool separatorBefore;
    };
    // The rows are in the order of the kAction enumerators, because the loop stores each action
    // under its row index; a new button needs its enumerator and its row at the same place. The
    // eyedropper has no slot, as its checked state is all that the view reads.
    static const Row kRows[kActionCount] = {
        {":/images/icon_file", &WidgetReferencePanel::onAdd, false},
        {":/images/icon_trash", &WidgetReferencePanel::onRemove, false},
        {":/images/icon_zoomin", &WidgetReferencePanel::onZoomIn, true},
        {":/images/icon_zoomout", &WidgetReferencePanel::onZoomOut, false},
        {":/images/icon_zoomfit", &WidgetReferencePanel::onZoomInit, false},
        {":/images/tool_eyedropper", nullptr, true},
        {":/images/icon_rotate_left", &WidgetReferencePanel::onLeft, true},
        {":/images/icon_reset", &WidgetReferencePanel::onNorot, false},
        {":/images/icon_rotate_right", &WidgetReferencePanel::onRight, false},
        {":/images/icon_inversion", &WidgetReferencePanel::onFlip, true},
    };
    for (int i = 0; i < kActionCount; ++i) {
        QAction* action = newIconAction(QLatin1String(kRows[i].icon), QString(), this, true);
        if (kRows[i].slot)
            connect(action, &QAction::triggered, this, kRows[i].slot);
        if (kRows[i].separatorBefore)
            bar->addSeparator();
        bar->addAction(action);
        m_actions[i] = action;
    }
    m_actions[kActionEyedropper]->setCheckable(true);
    m_actions[kActionFlip]->setCheckable(true);
    m_popFile = new QAction(trCommon(2400), this);
    m_popClipboard = new QAction(trCommon(2401), this);
    connect(m_popFile, &QAction::triggered, this, &WidgetReferencePanel::onPopFile);
    connect(m_popClipboard, &QAction::triggered, this, &WidgetReferencePanel::onPopClipboard);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Starts at 1 so that adding, action 0, stays available while nothing is loaded;
    // updateActions() keeps to the same rule.
    for (int i = 1; i < kActionCount; ++i)
        m_actions[i]->setEnabled(false);
}

void WidgetReferencePanel::updateActions()
{
    const bool shown = m_view->state().IsShown();
    for (int i = 1; i < kActionCount; ++i)
        m_actions[i]->setEnabled(shown);
    // Comes after the loop because it replaces the loop's value for this one button, which depends
    // on the angle.
    m_actions[kActionNorot]->setEnabled(m_view->state().Controller()->GetView()->GetTransform().GetAngle() != 0.0);
}

// The clipboard is asked each time the menu opens. Both entries belong to the panel, so they
// outlive the local menu, and exec() returns only after the menu has closed.
void WidgetReferencePanel::onAdd()
{
    m_popClipboard->setEnabled(isClipboardImage());
    QMenu menu(this);
    menu.addAction(m_popFile);
    menu.addAction(m_popClipboard);
    menu.exec(QCursor::pos());
    updateActions();
}

void WidgetReferencePanel::onPopFile()
{
    const QString filter = QStringLiteral(
        "All (*.png *.jpg *.jpeg *.bmp *.gif *.kvp);;PNG (*.png);;JPEG (*.jpg *.jpeg);;BMP (*.bmp);;GIF (*.gif);;"
        "KVP (*.kvp)");
    const QString path = openFileDialog(m_view, QString(), desktopFolderPath(), filter);
    if (!path.isEmpty())
        m_view->openReference(path);
    updateActions();
}

void WidgetReferencePanel::onPopClipboard()
{
    BeginWaitCursor();
    QImage picture;
    bool saved = false;
    const QString target = WidgetReferenceMain::clipboardPath();
    // The picture is written to a file in the data folder and opened from there like any other, so
    // its path can be saved and restored at the next start. Each import replaces the one before
    // it.
    if (ReadClipboardPicture(picture))
        saved = SaveFileReplace(target, [&](const QString& path) { return picture.save(path, "PNG"); });
    EndWaitCursor();
    if (saved)
        m_view->openReference(target);
    updateActions();
}

void WidgetReferencePanel::onRemove()
{
    m_view->removeReference();
    updateActions();
}

void WidgetReferencePanel::onZoomIn()
{
    m_view->state().Controller()->GetView()->GetNavigator().ZoomInCentre();
    m_view->update();
    updateActions();
}

void WidgetReferencePanel::onZoomOut()
{
    m_view->state().Controller()->GetView()->GetNavigator().ZoomOutCentre();
    m_view->update();
    updateActions();
}

void WidgetReferencePanel::onZoomInit()
{
    m_view->fit();
    m_view->update();
    updateActions();
}

// With absolute set, delta is the new angle itself; otherwise it is added to the present one. The
// closing updateActions() matters here, since the reset button depends on the angle.
void WidgetReferencePanel::Rotate(double delta, bool absolute)
{
    CViewTransform& t = m_view->state().Controller()->GetView()->GetTransform();
    t.SetAngle(absolute ? delta : t.GetAngle() + delta);
    m_view->state().Controller()->GetView()->UpdateAll();
    m_view->update();
    updateActions();
}

void WidgetReferencePanel::onLeft() { Rotate(kRotateStep, false); }
void WidgetReferencePanel::onRight() { Rotate(-kRotateStep, false); }
void WidgetReferencePanel::onNorot() { Rotate(0.0, true); }

// Qt toggles a checkable action before it emits triggered, so the button already has its new state
// here. The next paint sets the mirror again from that state through MirrorShown().
void WidgetReferencePanel::onFlip()
{
    CViewTransform& t = m_view->state().Controller()->GetView()->GetTransform();
    t.SetMirror(!t.IsMirroredX());
    m_view->update();
    updateActions();
}

// ---- The panel ----

WidgetReference::WidgetReference(QWidget* parent) : PanelWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The view comes first because the tool bar keeps a pointer to it; the layout order below
    // still puts the bar on top, and the 1 to 100 stretch gives nearly all spare height to the
    // picture.
    m_main = new WidgetReferenceMain(this);
    m_panel = new WidgetReferencePanel(m_main, this);
    layout->addWidget(m_panel, 1);
    layout->addWidget(m_main, 100);
    setContentsMargins(0, 0, 0, 0);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QSize WidgetReference::sizeHint() const { return QSize(ScaleByDpiCeil(260), ScaleByDpiCeil(80)); }
