#pragma once
// The reference image panel: one picture (an image file, a native document or the clipboard's picture) shown
// through a canvas view of its own, on a private application core with its own document, controller and
// hand tool, so that it scrolls, zooms, turns and mirrors as a canvas does without touching the canvas. An
// eyedropper mode picks its colours into the foreground colour. The path survives restarts in
// "Reference.ini".

#include <QCursor>
#include <QList>
#include <QUrl>
#include <QToolBar>
#include <QWidget>

#include <cstdint>
#include <memory>

#include "ui/panel_widget.h"
#include "ui/panels/reference_settings.h"

class CAppCore;
class CCanvasController;
class QAction;
class QMenu;

// The view's state apart from its widget.
class CReferenceView {
public:
    CReferenceView();
    ~CReferenceView();
    CReferenceView(const CReferenceView&) = delete;
    CReferenceView& operator=(const CReferenceView&) = delete;

    TReferenceSlots paths;
    int current = 0;  // only the first slot is shown
    CAppCore* Core() const { return m_core.get(); }
    CCanvasController* Controller() const { return m_controller.get(); }
    bool IsShown() const { return !paths[0].isEmpty(); }
    // The document becomes 100 x 100 pixels of one 32-bit layer at 600 dpi.
    void ResetDocument();

private:
    std::unique_ptr<CAppCore> m_core;
    std::unique_ptr<CCanvasController> m_controller;
};

class WidgetReferenceMain : public QWidget {
    Q_OBJECT
public:
    explicit WidgetReferenceMain(QWidget* parent = nullptr);

    // Loads the picture, fits it and refreshes the panel and cursor.
    void openReference(const QString& path);
    // The picture of the file into the private document (a warning and the reference removed when it cannot
    // be read), the path kept in the first slot and the settings written. Nothing but a repaint for a file
    // that does not exist. True when the picture was loaded.
    bool loadReference(const QString& path);
    // The slot emptied, the document reset, the settings written.
    void removeReference();
    void saveSettings();
    // The dropped addresses in order, each local file opened (so the last one stays); others ignored.
    void openDroppedUrls(const QList<QUrl>& urls);
    void updateCursor();
    void fit();
    // The data folder's "Reference.ini" and "reference_clipboard.png".
    static QString settingsPath();
    static QString clipboardPath();

    CReferenceView& state() { return m_state; }
    bool rightDrag() const { return m_rightDrag; }
    const QCursor& eyedropperCursor() const { return m_eyedropper; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    class WidgetReferencePanel* Panel() const;
    bool EyedropperOn() const;
    bool MirrorShown() const;
    void SyncBackground();
    void PickAt(int x, int y);

    CReferenceView m_state;
    QCursor m_eyedropper;
    bool m_firstShowPending = true;
    bool m_rightDrag = false;
    int64_t m_firstShowTime = 0;
};

class WidgetReferencePanel : public QWidget {
    Q_OBJECT
public:
    enum : int {
        kActionAdd,
        kActionRemove,
        kActionZoomIn,
        kActionZoomOut,
        kActionZoomFit,
        kActionEyedropper,
        kActionLeft,
        kActionNorot,
        kActionRight,
        kActionFlip,
        kActionCount
    };
    explicit WidgetReferencePanel(WidgetReferenceMain* view, QWidget* parent = nullptr);
    QAction* action(int index) const { return index >= 0 && index < kActionCount ? m_actions[index] : nullptr; }
    QAction* importFileAction() const { return m_popFile; }
    QAction* importClipboardAction() const { return m_popClipboard; }
    // The enabled states from whether a reference is shown and the view's angle.
    void updateActions();

public slots:
    void onAdd();
    void onRemove();
    void onZoomIn();
    void onZoomOut();
    void onZoomInit();
    void onLeft();
    void onNorot();
    void onRight();
    void onFlip();
    void onPopFile();
    void onPopClipboard();

private:
    void Rotate(double delta, bool absolute);
    WidgetReferenceMain* m_view = nullptr;
    QAction* m_actions[kActionCount] = {};
    QAction* m_popFile = nullptr;
    QAction* m_popClipboard = nullptr;
};

class WidgetReference : public PanelWidget {
    Q_OBJECT
public:
    explicit WidgetReference(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    WidgetReferenceMain* referenceMain() const { return m_main; }
    WidgetReferencePanel* referencePanel() const { return m_panel; }

private:
    WidgetReferenceMain* m_main = nullptr;
    WidgetReferencePanel* m_panel = nullptr;
};
