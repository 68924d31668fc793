/*
 * Asks for one frame rate through a row that shared helpers build, read and write. The dialog
 * itself keeps just the combo box and the common window place, and does not remember the rate: a
 * caller sets it before showing and reads it afterwards.
 */
#include "ui/dialogs/export/dialog_mp4.h"

#include <QComboBox>
#include <QVBoxLayout>

#include "i18n/common_texts.h"
#include "ui/dialogs/dialog_support.h"
#include "ui/dialogs/export/frame_rate_combo.h"

namespace {

TDialogPlace g_mp4DialogPlace;

}  // namespace

DialogMP4::DialogMP4(QWidget* parent) : QDialog(parent)
{
    auto* column = new QVBoxLayout(this);
    rateCombo = addFrameRateRow(this, column);
    addOkCancelButtons(this, column);
    setWindowTitle(trAnimationExport(5));
    removeHelpButton(this);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
}

int DialogMP4::frameRate() const { return frameRateOf(rateCombo); }
void DialogMP4::setFrameRate(int frameRate) { setFrameRateText(rateCombo, frameRate); }

void DialogMP4::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    restorePlace(this, g_mp4DialogPlace);
}

void DialogMP4::hideEvent(QHideEvent* event)
{
    // Noted before the base class handles the hide.
    rememberPlace(this, g_mp4DialogPlace);
    QDialog::hideEvent(event);
}
