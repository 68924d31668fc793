#pragma once
// The small choice dialogs of the File commands: the clipboard choice of New via Clipboard and of the paste,
// and the choice of what to do with an animated PNG that is opened.

#include <QDialog>

#include <functional>

class QRadioButton;

class DialogClipSelect : public QDialog {
public:
    explicit DialogClipSelect(QWidget* parent = nullptr);
    // 0 when "Clipboard with Multiple Layers" is selected, else 1.
    int choice() const;
    QRadioButton* layersButton() const { return m_layers; }
    QRadioButton* systemButton() const { return m_system; }

private:
    QRadioButton* m_layers = nullptr;
    QRadioButton* m_system = nullptr;
};

// Which clipboard a paste or New via Clipboard takes: 0 the own one, 1 the system image, -1 none or cancelled.
// With both filled, a single plain own layer gives the system image; anything more asks with DialogClipSelect.
int ChooseClipboardSource(QWidget* parent);
// The same decision over the clipboards' states; ask runs the choice dialog and gives its choice, -1 when it
// was rejected.
int DecideClipboardSource(bool own, bool system, bool ownSingleLayer, const std::function<int()>& ask);

class DialogOpenApng : public QDialog {
public:
    explicit DialogOpenApng(QWidget* parent = nullptr);
    // "Convert to Animated GIF File" (checked at start) is selected.
    bool convertToGif() const;
    QRadioButton* convertButton() const { return m_convert; }
    QRadioButton* canvasButton() const { return m_canvas; }

private:
    QRadioButton* m_convert = nullptr;
    QRadioButton* m_canvas = nullptr;
};
