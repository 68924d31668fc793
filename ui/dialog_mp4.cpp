/*
 * Asks for a frame rate through an editable list and reopens where it was last hidden. The rate is
 * read from the text, so typed values count as much as listed ones.
 */
#include "ui/dialog_mp4.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPoint>
#include <QVBoxLayout>

#include <algorithm>

#include "brush/editor/dialog_helpers.h"
#include "ui/main_window.h"
#include "i18n/common_texts.h"
#include "ui/main_window_global.h"

namespace {

// Shared by every DialogMP4 of this run: hideEvent writes it and showEvent hands it to
// placeDialog.
TDialogPlace g_mp4DialogPlace;

}  // namespace

DialogMP4::DialogMP4(QWidget* parent) : QDialog(parent)
{
    auto* column = new QVBoxLayout(this);
    auto* row = new QHBoxLayout();
    rateCombo = new QComboBox(this);
    rateCombo->setEditable(true);
    rateCombo->setMaxVisibleItems(20);
    rateCombo->addItems({"60", "30", "24", "12", "10", "8", "6", "5", "4", "3", "2", "1"});
    // Row 3 is "12".
    rateCombo->setCurrentIndex(3);
    row->addWidget(rateCombo);
    row->addWidget(new QLabel(QStringLiteral("fps"), this));
    column->addLayout(row);
    addOkCancelButtons(this, column);
    setWindowTitle(trAnimationExport(5));
    removeHelpButton(this);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
}

int DialogMP4::frameRate() const
{
    bool ok = false;
    const int value = rateCombo->currentText().toInt(&ok);
    // Typed "500" gives 120 and "0" gives 1, while text that is no whole number gives 8.
    return ok ? std::min(120, std::max(1, value)) : 8;
}

// The box is editable, so a rate outside the list, such as 15, shows without being added to it.
void DialogMP4::setFrameRate(int frameRate) { rateCombo->setCurrentText(QString::number(frameRate)); }

void DialogMP4::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    placeDialog(this, g_mp4DialogPlace, mainWindow);
}

void DialogMP4::hideEvent(QHideEvent* event)
{
    g_mp4DialogPlace = {pos(), true};
    QDialog::hideEvent(event);
}
