#pragma once
// The main window's central widget: the tabbed document area with the canvas windows and, below it, the
// strips hidden until needed (progress, free and mesh transform bars, timeline). It owns the program's
// one busy state for long operations, which is the core's busy state (BeginBusyCursor and its hook), and
// the progress callback the core's long operations report to. Files dropped on it are opened.

#include <QWidget>

#include <functional>

#include "core/util/progress.h"

class QMdiArea;
class WidgetProcessing;
class WidgetTimeline;
class WidgetTransform;
class WidgetTransformMesh;

class WidgetCentral : public QWidget {
public:
    // Opens a dropped file as a new canvas (the main window's file opener with the remember flag).
    using TOpenFile = std::function<void(const QString& path)>;

    // Installs the busy hook and the progress callback of the core; the newest area holds them.
    explicit WidgetCentral(QWidget* parent = nullptr);
    // Removes them when they are still this area's.
    ~WidgetCentral() override;

    QMdiArea* mdiArea() const { return m_mdi; }
    WidgetProcessing* processingStrip() const { return m_processing; }
    WidgetTransform* transformBar() const { return m_transform; }
    WidgetTransformMesh* transformMeshBar() const { return m_transformMesh; }
    WidgetTimeline* timeline() const { return m_timeline; }

    // The busy flag of the newest area's progress strip; false without one.
    static bool isProcessing();
    void setFileOpener(TOpenFile opener) { m_openFile = std::move(opener); }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QMdiArea* m_mdi = nullptr;
    WidgetProcessing* m_processing = nullptr;
    WidgetTransform* m_transform = nullptr;
    WidgetTransformMesh* m_transformMesh = nullptr;
    WidgetTimeline* m_timeline = nullptr;
    TOpenFile m_openFile;
};

// Wait cursor and busy state (nesting counted: only the outermost end hides the strip, clears the flag and
// restores the cursor the outermost begin replaced).
void beginProcessing();
void endProcessing();
// The user interface's progress function: shows the strip after a second, sets the bar, lets the event
// loop repaint (user input excluded) and never cancels.
bool progressCallback(TProgressInfo* info);
