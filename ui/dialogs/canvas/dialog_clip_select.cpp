/*
 * Settles whether a paste takes the program's own clipboard (0) or the system image (1), asking
 * the user only when both are filled and the own one holds more than a single layer.
 * ChooseClipboardSource gathers the three states and passes DecideClipboardSource a callback, so
 * the dialog is built only when the decision needs an answer. Place and last choice are statics
 * shared by all instances: the constructor reads the choice, showEvent the place, and hideEvent
 * writes both.
 */
#include "ui/dialogs/canvas/dialog_clip_select.h"

#include <QRadioButton>
#include <QVBoxLayout>

#include "canvas/app_core.h"
#include "i18n/common_texts.h"
#include "ui/canvas/canvas_prompts.h"

TDialogPlace DialogClipSelect::s_place;
int DialogClipSelect::s_choice = 0;

DialogClipSelect::DialogClipSelect(QWidget* parent) : QDialog(parent)
{
    removeHelpButton(this);
    setWindowTitle(trCommon(3500));
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(this);
    m_layers = new QRadioButton(trCommon(3501), this);
    m_system = new QRadioButton(trCommon(3502), this);
    (s_choice == 1 ? m_system : m_layers)->setChecked(true);
    layout->addWidget(m_layers);
    layout->addWidget(m_system);
    addOkCancelButtons(this, layout);
}

int DialogClipSelect::choice() const { return m_layers->isChecked() ? 0 : 1; }

void DialogClipSelect::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    restorePlace(this, s_place);
}

void DialogClipSelect::hideEvent(QHideEvent* event)
{
    rememberPlace(this, s_place);
    s_choice = m_system->isChecked() ? 1 : 0;
    QDialog::hideEvent(event);
}

int DecideClipboardSource(bool own, bool system, bool ownSingleLayer, const std::function<int()>& ask)
{
    if (own && system) {
        if (ownSingleLayer)
            return 1;
        const int choice = ask ? ask() : -1;
        // Every answer but 0 and 1, and a missing callback, ends as -1, so callers have just three
        // results to handle.
        return choice == 0 || choice == 1 ? choice : -1;
    }
    return own ? 0 : system ? 1 : -1;
}

int ChooseClipboardSource(QWidget* parent)
{
    CAppCore* core = CAppCore::Get();
    return DecideClipboardSource(core->HasOwnClipboard(), core->HasSystemClipboardImage(),
                                 core->IsOwnClipboardSingleLayer(), [parent] {
                                     DialogClipSelect dialog(parent);
                                     return CanvasPrompts().exec(&dialog) == QDialog::Accepted ? dialog.choice()
                                                                                               : -1;
                                 });
}
