/*
 * Decides which clipboard a paste reads, asking the user when both are filled and the own one is
 * more than a single plain layer. ChooseClipboardSource collects the states from the core and
 * passes the dialog in as a callback, so the decision itself needs no window.
 */
#include "ui/file_dialogs_choice.h"

#include <QDialogButtonBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include "brush/editor/dialog_helpers.h"
#include "canvas/app_core.h"
#include "i18n/common_texts.h"

namespace {

// Two radio buttons above OK and Cancel; the first is checked.
void BuildChoice(QDialog& dialog, const QString& title, QRadioButton*& first, QRadioButton*& second,
                 const QString& firstText, const QString& secondText)
{
    dialog.setWindowTitle(title);
    removeHelpButton(&dialog);
    auto* layout = new QVBoxLayout(&dialog);
    first = new QRadioButton(firstText, &dialog);
    second = new QRadioButton(secondText, &dialog);
    // One button is checked from the start, so OK can't be pressed without a choice and choice()
    // needs to test just one of them.
    first->setChecked(true);
    layout->addWidget(first);
    layout->addWidget(second);
    addOkCancelButtons(&dialog, layout);
}

}  // namespace

DialogClipSelect::DialogClipSelect(QWidget* parent) : QDialog(parent)
{
    BuildChoice(*this, trCommon(3500), m_layers, m_system, trCommon(3501), trCommon(3502));
}

int DialogClipSelect::choice() const { return m_layers->isChecked() ? 0 : 1; }

int DecideClipboardSource(bool own, bool system, bool ownSingleLayer, const std::function<int()>& ask)
{
    if (own && system) {
        if (ownSingleLayer)
            return 1;
        // A missing callback counts as a rejected dialog, and an answer other than 0 or 1 becomes
        // -1 too.
        const int choice = ask ? ask() : -1;
        return choice == 0 || choice == 1 ? choice : -1;
    }
    return own ? 0 : system ? 1 : -1;
}

int ChooseClipboardSource(QWidget* parent)
{
    CAppCore* core = CAppCore::Get();
    return DecideClipboardSource(core->HasOwnClipboard(), core->HasSystemClipboardImage(),
                                 core->IsOwnClipboardSingleLayer(), [parent] {
                                     // The dialog is built inside the callback, so nothing is
                                     // created unless the decision has to ask.
                                     DialogClipSelect dialog(parent);
                                     return dialog.exec() == QDialog::Accepted ? dialog.choice() : -1;
                                 });
}
