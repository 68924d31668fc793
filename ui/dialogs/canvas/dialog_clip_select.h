#pragma once
// The clipboard choice of New via Clipboard and of the paste, and the decision both commands share.
// The dialog remembers its place and its choice when hidden, after Cancel too.

#include <QDialog>

#include <functional>

#include "ui/dialogs/dialog_support.h"

class QRadioButton;

class DialogClipSelect : public QDialog {
public:
    explicit DialogClipSelect(QWidget* parent = nullptr);
    // 0 when "Clipboard with Multiple Layers" is checked, else 1.
    int choice() const;
    QRadioButton* layersButton() const { return m_layers; }
    QRadioButton* systemButton() const { return m_system; }
    // The choice the next dialog starts from (0 at program start).
    static int rememberedChoice() { return s_choice; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QRadioButton* m_layers = nullptr;
    QRadioButton* m_system = nullptr;

    static TDialogPlace s_place;
    static int s_choice;
};

// Which clipboard a paste or New via Clipboard takes: 0 the own one, 1 the system image, -1 none or cancelled.
// With both filled, a single plain own layer gives the system image; anything more asks with DialogClipSelect
// (run through the canvas prompts, parent the given widget).
int ChooseClipboardSource(QWidget* parent);
// The same decision over the clipboards' states; ask runs the choice dialog and gives its choice, -1 when it
// was rejected.
int DecideClipboardSource(bool own, bool system, bool ownSingleLayer, const std::function<int()>& ask);
