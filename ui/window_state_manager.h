#pragma once
// Restores the main window's geometry and dock layout from the settings in two passes: once at once, and
// once more when the shown window has settled (60 ms after its last move or resize), when the dock sizes
// can take effect; restoreFinished follows the second pass, exactly once per restore.
//
// The window system may give the window its size some time after it is shown: a window stored maximized
// gets it often later than 60 ms after its first resize. Laid out into the first size, the docks would be
// squeezed to their minimum and then stretched in proportion. So while the window has not yet the frame
// size it was saved with, the second pass waits for it, at most a second after the first settle.

#include <QElapsedTimer>
#include <QObject>
#include <QSize>

class QMainWindow;
class QSettings;
class QTimer;

class WindowStateManager : public QObject {
    Q_OBJECT
public:
    static constexpr int kSettleMs = 60;
    // How long the second pass waits for the window to reach its saved frame size.
    static constexpr int kSizeWaitMs = 1000;
    static const char* const kGeometryKey;     // "main/geometry2"
    static const char* const kWindowStateKey;  // "main/windowState2"

    // settings is not owned; the manager is a child of the window.
    WindowStateManager(QSettings* settings, QMainWindow* window);
    ~WindowStateManager() override;

    // A restore is waiting for the window to settle.
    bool isSettling() const { return m_settling; }

    // The frame size that geometry bytes of QWidget::saveGeometry record; invalid for bytes that do not
    // read as a geometry.
    static QSize savedFrameSize(const QByteArray& geometry);

signals:
    void restoreFinished();

public slots:
    // Both keys from the window.
    void save();
    // The first pass now; the second 60 ms after the last move or resize, or after 60 ms without one.
    // Nothing while a restore is settling.
    void restore();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void loadState();

private:
    // The second pass is due but the window has not yet its saved size: the timer waits on.
    bool waitForWindowSize();

    QSettings* m_settings = nullptr;
    QMainWindow* m_window = nullptr;
    QTimer* m_settleTimer = nullptr;  // child, single-shot
    bool m_settling = false;
    QSize m_savedSize;            // the frame size the second pass waits for
    QElapsedTimer m_waitClock;    // since the first settle that found the window smaller
};
