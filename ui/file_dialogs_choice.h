#pragma once
// The clipboard choice of New via Clipboard and of the paste.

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
