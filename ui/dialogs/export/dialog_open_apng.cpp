/*
 * Offers a choice between converting an opened file and loading it as a canvas, which the caller
 * reads through convertToGif() once the dialog is accepted. The window's place lives in a
 * file-level variable, stored on hide and read on show, so it carries over from one dialog to the
 * next.
 */
#include "ui/dialogs/export/dialog_open_apng.h"

#include <QRadioButton>
#include <QVBoxLayout>

#include "core/util/display_scale.h"
#include "i18n/common_texts.h"
#include "ui/dialogs/dialog_support.h"

namespace {

constexpr CTextForwarder kOpenApngText(&trCommon, 3400);
TDialogPlace g_openApngPlace;

}  // namespace

DialogOpenApng::DialogOpenApng(QWidget* parent) : QDialog(parent)
{
    removeHelpButton(this);
    setWindowTitle(kOpenApngText(0));
    auto* column = new QVBoxLayout(this);
    m_convert = new QRadioButton(kOpenApngText(1), this);
    m_canvas = new QRadioButton(kOpenApngText(2), this);
    // Radio buttons with the same parent exclude each other in Qt, so one of the two stays checked
    // from here on.
    m_convert->setChecked(true);
    column->addWidget(m_convert);
    column->addWidget(m_canvas);
    addOkCancelButtons(this, column);
    column->addStretch();
}

bool DialogOpenApng::convertToGif() const { return m_convert->isChecked(); }

QSize DialogOpenApng::sizeHint() const { return QSize(ScaleByDpiCeil(400), ScaleByDpiCeil(50)); }

void DialogOpenApng::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    restorePlace(this, g_openApngPlace);
}

void DialogOpenApng::hideEvent(QHideEvent* event)
{
    rememberPlace(this, g_openApngPlace);
    QDialog::hideEvent(event);
}
