#pragma once
// Restores the main window's geometry and dock layout from the settings in two passes: once at once, and
// once more when the shown window has settled (60 ms after its last move or resize), when the dock sizes
// can take effect; restoreFinished follows the second pass, exactly once per restore.

#include <QObject>

class QMainWindow;
class QSettings;
class QTimer;

class WindowStateManager : public QObject {
    Q_OBJECT
public:
    static constexpr int kSettleMs = 60;
    static const char* const kGeometryKey;     // "main/geometry2"
    static const char* const kWindowStateKey;  // "main/windowState2"

    // settings is not owned; the manager is a child of the window.
    WindowStateManager(QSettings* settings, QMainWindow* window);
    ~WindowStateManager() override;

    // A restore is waiting for the window to settle.
    bool isSettling() const { return m_settling; }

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
    QSettings* m_settings = nullptr;
    QMainWindow* m_window = nullptr;
    QTimer* m_settleTimer = nullptr;  // child, single-shot
    bool m_settling = false;
};
