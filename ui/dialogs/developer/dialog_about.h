#pragma once
// The About dialog: the picture, the libraries the program uses with their home pages, and OK; the title
// holds the version. Seven presses on it open the Debug Log, seven with Shift the Benchmark Log.

#include <QDialog>

class QListWidget;

class DialogAbout : public QDialog {
public:
    static constexpr int kPressesToOpen = 7;

    explicit DialogAbout(QWidget* parent = nullptr);

    // "ver " + the version of the build (three numbers).
    static QString versionTitle();
    QListWidget* libraryList() const { return m_libraries; }
    int plainPresses() const { return m_plainPresses; }
    int shiftPresses() const { return m_shiftPresses; }
    QSize sizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QListWidget* m_libraries = nullptr;
    int m_plainPresses = 0;
    int m_shiftPresses = 0;
};
