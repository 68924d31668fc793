// The canvas window's two share buttons with their menus, the workspace picture and the time-lapse
// recording of the painting.

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPixmap>
#include <QUrl>

#include "app/web_dialogs.h"
#include "app/web_request.h"
#include "canvas/base/app_services.h"
#include "canvas/base/main_window_host.h"
#include "canvas/canvas_controller.h"
#include "core/util/file_system.h"
#include "document/document.h"
#include "document/layer.h"
#include "i18n/common_texts.h"
#include "i18n/save_close_texts.h"
#include "ui/canvas/canvas_prompts.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/icon_manager.h"
#include "ui/main_window.h"
#include "ui/main_window_global.h"

namespace {

QString WebPage(const char* key, const char* fallback)
{
    // A stored setting replaces the built-in address, so the page can change without a new build.
    return QString::fromStdString(AppSettings().GetString(key, fallback));
}

// A pixel layer with something on it; a 16-bit layer always counts.
bool LayerHasContent(const CLayer* layer)
{
    if (!layer)
        return false;
    // Each pixel depth has its own tile set, so the kind decides which one is asked. Other kinds,
    // like a null layer, count as empty.
    switch (layer->GetKind()) {
    case kLayer1bpp: return layer->GetTiles1().IsNotEmpty();
    case kLayer8bpp: return layer->GetTiles8().IsNotEmpty();
    case kLayer16bpp: return true;
    case kLayer32bpp: return layer->GetTiles32().IsNotEmpty();
    case kLayer64bpp: return layer->GetTiles64().IsNotEmpty();
    default: return false;
    }
}

}  // namespace

// Creates the actions that both menus use again at each opening. It must run before showShareMenu
// or showPixivMenu, which use the pointers without a check. The canvas window is the parent and so
// deletes them.
void WidgetCanvas::makeShareActions()
{
    // A null icon name gives an action with text only.
    const auto make = [this](const char* icon, int text, void (WidgetCanvas::*slot)()) {
        QAction* action = icon ? newIconAction(QLatin1String(icon), trCommon(text), this)
                               : new QAction(trCommon(text), this);
        // triggered carries a checked flag that the slots do not take, so the lambda drops it and
        // calls the member function.
        connect(action, &QAction::triggered, this, [this, slot](bool) { (this->*slot)(); });
        return action;
    };
    m_actClear = make(nullptr, 30, &WidgetCanvas::onActTamrelClear);
    m_actShare = make(":/images/inkthistle24", 31, &WidgetCanvas::onActTamrelGetShare);
    m_actShareWeb = make(":/images/inkthistle24", 32, &WidgetCanvas::onActTamrelGetWeb);
    m_actWorkspace = make(nullptr, 41, &WidgetCanvas::onActTamrelWork);
    m_actLapseBegin = make(nullptr, 42, &WidgetCanvas::onActTamrelBeginLapse);
    m_actLapseEnd = make(nullptr, 43, &WidgetCanvas::onActTamrelEndLapse);
    m_actPixivShare = make(":/images/sketch24", 34, &WidgetCanvas::onActTamrelPixivShare);
    m_actPixivWeb = make(":/images/sketch24", 35, &WidgetCanvas::onActTamrelPixivWeb);
}

// The menus open at the last known pointer position, cut to whole pixels and turned into screen
// coordinates.
QPoint WidgetCanvas::menuPoint() const { return mapToGlobal(QPoint(int(m_lastX), int(m_lastY))); }

void WidgetCanvas::showShareMenu()
{
    const CDocument* doc = m_controller ? m_controller->GetDocument() : nullptr;
    // The states are worked out again at each opening: clearing needs a current layer with
    // content, and exactly one of the two recording actions is available.
    m_actClear->setEnabled(doc && LayerHasContent(doc->GetCurrentLayer()));
    m_actLapseBegin->setEnabled(!m_timeLapse.IsRecording());
    m_actLapseEnd->setEnabled(m_timeLapse.IsRecording());
    // addAction does not take ownership of an existing action, so the actions outlive this local
    // menu. The menu itself ends with the method, so popup must be finished with it on return.
    QMenu menu;
    menu.addAction(m_actClear);
    menu.addSeparator();
    menu.addAction(m_actShare);
    menu.addAction(m_actShareWeb);
    menu.addSeparator();
    menu.addAction(m_actWorkspace);
    menu.addSeparator();
    menu.addAction(m_actLapseBegin);
    menu.addAction(m_actLapseEnd);
    CanvasPrompts().popup(menu, menuPoint());
}

void WidgetCanvas::showPixivMenu()
{
    // The post is prepared before the menu appears, so the choice made in it finds the preparation
    // done.
    if (mainWindow)
        mainWindow->preparePixivPost();
    m_actPixivShare->setEnabled(true);
    QMenu menu;
    menu.addAction(m_actPixivShare);
    menu.addAction(m_actPixivWeb);
    CanvasPrompts().popup(menu, menuPoint());
}

void WidgetCanvas::onActTamrelClear()
{
    if (mainWindow)
        mainWindow->onLayerClear();
}

// The prompts' exec function is handed on, so the posting runs its dialogs through the same
// replaceable set as the other prompts here.
void WidgetCanvas::onActTamrelGetShare() { postToTamrelGet(CanvasPrompts().exec); }

void WidgetCanvas::onActTamrelGetWeb()
{
    // Language 1 opens the Japanese page and every other language the English one.
    const bool japanese = LanguageManager::language() == 1;
    CanvasPrompts().openUrl(QUrl(japanese ? WebPage(kSettingSharePageJa, kDefaultSharePageJa)
                                          : WebPage(kSettingSharePageEn, kDefaultSharePageEn)));
}

void WidgetCanvas::onActTamrelWork() { saveWorkspaceImage(); }
void WidgetCanvas::onActTamrelBeginLapse() { beginTimeLapse(); }
void WidgetCanvas::onActTamrelEndLapse() { endTimeLapse(); }

void WidgetCanvas::onActTamrelPixivShare()
{
    if (mainWindow)
        mainWindow->postToPixiv();
}

void WidgetCanvas::onActTamrelPixivWeb()
{
    CanvasPrompts().openUrl(QUrl(WebPage(kSettingSketchPage, kDefaultSketchPage)));
}

// Asks for a name, grabs the whole window as a picture and writes it through SaveFileReplace. A
// cancelled file dialog ends it without a message; a failed save shows a warning with the path.
void WidgetCanvas::saveWorkspaceImage()
{
    const QString folder = mainWindow ? mainWindow->saveFolder() : QString();
    // The time is written without colons, which Windows does not allow in file names. The proposal
    // has no suffix, and a name left that way is saved as PNG.
    const QString proposal =
        folder + QLatin1Char('/') + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_hhmmss"));
    QString path = CanvasPrompts().saveFile(this, trSaveClose(2), proposal, QStringLiteral("PNG (*.png)"));
    if (path.isEmpty())
        return;
    path = QDir::toNativeSeparators(path);
    // The picture shows the main window with its panels, or the top-level window around the canvas
    // when there is no main window.
    QWidget* window = mainWindow ? static_cast<QWidget*>(mainWindow) : this->window();
    bool saved = false;
    {
        BeginWaitCursor();
        // The grab comes after the file dialog has returned, so the window is taken in its state
        // after the choice.
        const QPixmap picture = window->grab();
        // The format follows the name's suffix, PNG without one.
        const QString suffix = QFileInfo(path).suffix();
        // "a.jpg" gives the format "jpg" and "a" gives "PNG". The format is passed explicitly
        // because the picture is written under the temporary name from SaveFileReplace, whose
        // suffix need not match the chosen one.
        const QByteArray format = suffix.isEmpty() ? QByteArray("PNG") : suffix.toLatin1();
        saved = SaveFileReplace(path, [&picture, &format](const QString& temporary) {
            return picture.save(temporary, format.constData());
        });
        EndWaitCursor();
    }
    if (!saved)
        CanvasPrompts().warn(this, trSaveClose(kSaveCloseFailed) + QStringLiteral("\n\n") + path);
}

void WidgetCanvas::beginTimeLapse()
{
    const QString folder = mainWindow ? mainWindow->saveFolder() : QString();
    const QString path =
        CanvasPrompts().saveFile(this, trSaveClose(kSaveCloseTimeLapseTitle), folder, QStringLiteral("APNG (*.png)"));
    // Cancelling returns before Finish, so a recording under way goes on undisturbed.
    if (path.isEmpty())
        return;
    // A recording under way is finished first (its file completed, no conversion offered).
    if (m_timeLapse.IsRecording())
        m_timeLapse.Finish();
    // If the new recording cannot start, the earlier one has already been finished, and the save
    // folder stays as it was because it is set only after success.
    if (!m_timeLapse.Begin(path, kTimeLapseSide, kTimeLapseSide, kTimeLapseFps, false)) {
        CanvasPrompts().warn(this, trSaveClose(kSaveCloseFailed) + QStringLiteral("\n\n") + path);
        return;
    }
    if (mainWindow)
        mainWindow->setSaveFolderFromFile(path);
}

void WidgetCanvas::endTimeLapse()
{
    // Finish comes first, so that the file is complete before the conversion to GIF reads it. The
    // times and the file name are read from the recorder afterwards.
    m_timeLapse.Finish();
    Host().AddDebugLogLines({QStringLiteral("Time-lapse"),
                             QStringLiteral("Cache: ") + QString::number(m_timeLapse.GetRenderTime()) +
                                 QStringLiteral(" Stretch: ") + QString::number(m_timeLapse.GetStretchTime()) +
                                 QStringLiteral(" Diff: ") + QString::number(m_timeLapse.GetDiffTime()) +
                                 QStringLiteral(" Add: ") + QString::number(m_timeLapse.GetAddTime())});
    // The conversion runs only when the user agrees; the recorded APNG is the source either way.
    if (Host().Ask(trSaveClose(kSaveCloseTimeLapseConvert)))
        convertApngToGif(m_timeLapse.GetFileName());
}

// Does nothing unless a recording is running, so callers need not check first.
void WidgetCanvas::captureTimeLapse()
{
    if (!m_controller || !m_timeLapse.IsRecording())
        return;
    const int64_t start = GetElapsedMs();
    // Only a capture that reports true is logged, with the milliseconds it took.
    if (m_timeLapse.Capture(*m_controller, false, 1))
        Host().AddDebugLogLines({QStringLiteral("Timelapse ") + QString::number(GetElapsedMs() - start) +
                                 QStringLiteral(" [ms]")});
}
