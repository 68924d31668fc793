/*
 * Lays out the document area above its hidden strips and routes the core's busy and progress
 * reports to a progress strip. The hooks are free functions, so they find the strip through one
 * file-wide pointer, which the constructor sets and the destructor clears. beginProcessing and
 * endProcessing touch only the core's busy cursor; the strip follows through the busy hook.
 */
#include "ui/widget_central.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMdiArea>
#include <QMimeData>
#include <QUrl>
#include <QVBoxLayout>

#include "canvas/app_core.h"
#include "canvas/base/app_services.h"
#include "canvas/base/main_window_host.h"
#include "ui/main_window.h"
#include "ui/main_window_global.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/widget_processing.h"
#include "ui/widget_timeline.h"
#include "ui/widget_transform.h"
#include "ui/widget_transform_mesh.h"

namespace {

// The progress strip of the newest document area.
WidgetProcessing* g_processing = nullptr;

void CentralBusyHook(bool busy)
{
    if (!g_processing)
        return;
    if (busy)
        g_processing->begin();
    else
        g_processing->end();
}

}  // namespace

WidgetCentral::WidgetCentral(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("WidgetCentral"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_mdi = new QMdiArea(this);
    m_mdi->setViewMode(QMdiArea::TabbedView);
    m_processing = new WidgetProcessing(this);
    m_transform = new WidgetTransform(this);
    m_transformMesh = new WidgetTransformMesh(this);
    m_timeline = new WidgetTimeline(this);
    // Stretch 100 against 1 leaves nearly all spare height to the documents when a strip is shown.
    layout->addWidget(m_mdi, 100);
    layout->addWidget(m_processing, 1);
    layout->addWidget(m_transform, 1);
    layout->addWidget(m_transformMesh, 1);
    layout->addWidget(m_timeline, 1);
    m_processing->hide();
    m_transform->hide();
    m_transformMesh->hide();
    m_timeline->hide();
    setAcceptDrops(true);

    // A later area takes the pointer over, and the destructor compares against it to see whether
    // the hooks are still its own.
    g_processing = m_processing;
    SetBusyHook(CentralBusyHook);
    SetAppProgress(progressCallback);
}

WidgetCentral::~WidgetCentral()
{
    // A newer area has taken over, so its hooks must stay installed.
    if (g_processing != m_processing)
        return;
    // The strip is a child and is deleted after this body, so the pointer and the hooks have to go
    // first.
    g_processing = nullptr;
    SetBusyHook(nullptr);
    SetAppProgress(nullptr);
}

bool WidgetCentral::isProcessing() { return g_processing && g_processing->isBusy(); }

// Accepts whatever is dragged in; whether it carries URLs is checked at the drop.
void WidgetCentral::dragEnterEvent(QDragEnterEvent* event) { event->acceptProposedAction(); }

void WidgetCentral::dropEvent(QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (!data || !data->hasUrls())
        return;
    for (const QUrl& url : data->urls()) {
        // Asked again for each URL, since an opened file can use up a slot. Once none is free, the
        // remaining URLs are ignored.
        if (!CAppCore::Get()->HasFreeDocumentSlot())
            break;
        const QString local = url.toLocalFile();
        MainWindowHost().AddDebugLogLines({url.path(QUrl::FullyDecoded), local});
        if (m_openFile)
            m_openFile(local);
    }
    if (mainWindow)
        if (WidgetCanvas* canvas = mainWindow->currentCanvas())
            canvas->update();
}

void WidgetCentral::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Opens the file dialog only while no canvas is current.
    if (mainWindow && !mainWindow->currentCanvas())
        mainWindow->onFileOpen();
}

void beginProcessing() { BeginBusyCursor(true); }

void endProcessing() { EndBusyCursor(); }

bool progressCallback(TProgressInfo* info)
{
    if (g_processing && info)
        g_processing->report(*info);
    // Runs after the report so that the strip can repaint with the new state. User input stays
    // queued, so a click cannot start another command in the middle of the operation.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return true;
}
