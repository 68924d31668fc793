#include "ui/file_dialogs_choice.h"

#include <QDialogButtonBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include "brush/editor/dialog_helpers.h"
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
    first->setChecked(true);
    layout->addWidget(first);
    layout->addWidget(second);
    addOkCancelButtons(&dialog, layout);
}

}  // namespace

DialogOpenApng::DialogOpenApng(QWidget* parent) : QDialog(parent)
{
    BuildChoice(*this, trCommon(3400), m_convert, m_canvas, trCommon(3401), trCommon(3402));
}

bool DialogOpenApng::convertToGif() const { return m_convert->isChecked(); }
