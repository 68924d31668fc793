#pragma once
// The onion-skin dialogs: the colour dialog and the playback window. Both are empty forms for now: the colour
// dialog returns Rejected at once, the playback window only keeps its speed.

#include <QDialog>

class DialogOnionColor : public QDialog {
public:
    explicit DialogOnionColor(QWidget* parent = nullptr) : QDialog(parent) {}
    int exec() override { return QDialog::Rejected; }
};

class DialogOnionPlay : public QDialog {
public:
    explicit DialogOnionPlay(QWidget* parent = nullptr) : QDialog(parent)
    {
        setWindowTitle(QStringLiteral("Onion Skin Playback"));
    }
    void setFps(int fps) { m_fps = fps; }
    int fps() const { return m_fps; }

private:
    int m_fps = 0;
};
