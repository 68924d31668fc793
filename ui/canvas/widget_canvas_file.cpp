// The canvas window's file operations: save, save as, the native and PSD readers.

#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>

#include "canvas/base/app_context.h"
#include "canvas/base/app_services.h"
#include "canvas/base/main_window_host.h"
#include "canvas/canvas_controller.h"
#include "document/document.h"
#include "fileio/load_options.h"
#include "fileio/packed_document.h"
#include "fileio/psd_reader.h"
#include "ui/file_dialogs.h"
#include "ui/main_window.h"
#include "ui/main_window_global.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/widget_central.h"

bool WidgetCanvas::WriteDocument(const QString& path)
{
    CDocument* doc = m_controller ? m_controller->GetDocument() : nullptr;
    if (!doc)
        return false;
    const bool fast = mainWindow ? mainWindow->saveKvpFast() : true;
    BeginWaitCursor();
    const bool saved = SaveDocumentToTarget(*doc, path, fast);
    EndWaitCursor();
    if (!saved) {
        Host().Warn(QStringLiteral("Failed to save") + QStringLiteral("\n\n") + path);
        return false;
    }
    m_record.unsaved = false;
    return true;
}

bool WidgetCanvas::save()
{
    CDocument* doc = m_controller ? m_controller->GetDocument() : nullptr;
    if (!doc)
        return false;
    if (doc->GetName() == QLatin1String("Untitled") || doc->GetName().isEmpty())
        return saveAs();
    return WriteDocument(doc->GetName());
}

bool WidgetCanvas::SaveAsProposing(const QString& name)
{
    CDocument* doc = m_controller ? m_controller->GetDocument() : nullptr;
    if (!doc)
        return false;
    const QString folder = mainWindow ? mainWindow->saveFolder() : QString();
    const QString proposal = folder.isEmpty() ? name : folder + QLatin1Char('/') + name;
    QString path = saveFileDialog(this, QString(), proposal,
                                  QLatin1String(CAppContext::kProductName) + QStringLiteral(" (*.kvp)"));
    if (path.isEmpty())
        return false;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".kvp");
    if (!WriteDocument(path))
        return false;
    doc->SetName(path);
    updateTitle();
    AppContext().addRecentFile(path);
    if (mainWindow)
        mainWindow->setSaveFolderFromFile(path);
    return true;
}

bool WidgetCanvas::saveAs()
{
    const CDocument* doc = m_controller ? m_controller->GetDocument() : nullptr;
    const QString name = doc ? QFileInfo(doc->GetName()).fileName() : QString();
    return SaveAsProposing(name.isEmpty() ? QStringLiteral("Untitled") : name);
}

bool WidgetCanvas::saveAsDate()
{
    return SaveAsProposing(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_hhmmss")));
}

bool WidgetCanvas::OpenKVP(const QString& path)
{
    CDocument* doc = m_controller ? m_controller->GetDocument() : nullptr;
    if (!doc)
        return false;
    TLoadOptions options;
    BeginWaitCursor();
    QElapsedTimer timer;
    timer.start();
    beginProcessing();
    const bool ok = doc->OpenKVP(path, options, progressCallback);
    endProcessing();
    Host().AddBenchLog(QStringLiteral("OpenKVP: ") + QString::number(timer.elapsed()) + QStringLiteral(" [ms]"));
    if (ok)
        finishDocumentSetup();
    EndWaitCursor();
    return ok;
}

bool WidgetCanvas::openPsd(const QString& path)
{
    CDocument* doc = m_controller ? m_controller->GetDocument() : nullptr;
    if (!doc)
        return false;
    TPsdLoadResult result;
    BeginWaitCursor();
    beginProcessing();
    const bool ok = ReadPsd(path, *doc, result, progressCallback);
    endProcessing();
    if (ok)
        finishDocumentSetup();
    EndWaitCursor();
    if (!ok)
        Host().Warn(QStringLiteral("Not a valid PSD file"));
    return ok;
}

void WidgetCanvas::openAsLayer() {}
void WidgetCanvas::beginTimeLapse() {}
void WidgetCanvas::endTimeLapse() {}

