/*
 * Shows a picture and a radio button for each pen-input mode and hands the chosen mode to the main
 * window. The column table sets order, text and picture, while the button group holds the mode as
 * the button's id. runTabletApiDialog loads the window's present choice, runs the dialog and
 * passes the answer back on OK.
 */
#include "ui/dialog_tablet_api.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/interface_helpers.h"
#include "core/util/display_scale.h"
#include "i18n/common_texts.h"
#include "ui/main_window.h"
#include "ui/widget_resource.h"

namespace {

// One column of the dialog; mode is the value stored as the choice, not the column's position.
struct TTabletApiColumn {
    int mode;
    const char* text;
    const char* picture;
};

// In display order.
const TTabletApiColumn kTabletApiColumns[DialogTabletAPI::kModeCount] = {
    {1, "PC + Pen Tablet", ":/images/api_wintab.png"},
    {2, "Tablet PC", ":/images/api_tabletpc.png"},
    {0, "Touch PC + Pen Tablet", ":/images/api_touch_wintab.png"},
};

}  // namespace

DialogTabletAPI::DialogTabletAPI(QWidget* parent) : QDialog(parent)
{
    removeHelpButton(this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(this);
    const int margin = ScaleByDpiCeil(6);
    layout->setContentsMargins(margin, margin, margin, margin);
    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    m_group = new QButtonGroup(this);
    for (const TTabletApiColumn& column : kTabletApiColumns) {
        auto* box = new QVBoxLayout;
        box->addWidget(new WidgetResource(QLatin1String(column.picture), this), 0, Qt::AlignHCenter);
        auto* radio = new QRadioButton(QLatin1String(column.text), this);
        // With the mode as id, checkedId returns it directly and button finds the radio by it. The
        // left radio therefore answers 1, not 0.
        m_group->addButton(radio, column.mode);
        box->addWidget(radio, 0, Qt::AlignHCenter);
        row->addLayout(box);
    }
    // An empty label leaves a blank line above the note.
    layout->addWidget(new QLabel(this));
    layout->addWidget(new QLabel(trCommon(3201), this));
    addOkCancelButtons(this, layout);
    setWindowTitle(trCommon(3200));
}

int DialogTabletAPI::value() const { return m_group->checkedId(); }

void DialogTabletAPI::setValue(int mode)
{
    if (QAbstractButton* button = m_group->button(mode)) {
        button->setChecked(true);
        return;
    }
    // An exclusive group keeps one radio checked: unchecking needs it open for a moment.
    m_group->setExclusive(false);
    for (QAbstractButton* button : m_group->buttons())
        button->setChecked(false);
    m_group->setExclusive(true);
}

QSize DialogTabletAPI::sizeHint() const { return QSize(ScaleByDpiCeil(300), ScaleByDpiCeil(200)); }

QRadioButton* DialogTabletAPI::radio(int mode) const
{
    // The cast holds because the constructor adds nothing but radio buttons to the group; an
    // unknown mode gives null.
    return static_cast<QRadioButton*>(m_group->button(mode));
}

void runTabletApiDialog(MainWindow* window)
{
    if (!window)
        return;
    // Made without a parent, so it is deleted here, after its value has been read.
    auto* dialog = new DialogTabletAPI(nullptr);
    dialog->setValue(window->tabletApiChoice);
    if (dialog->exec() == QDialog::Accepted)
        window->setTabletApiChoice(dialog->value());
    delete dialog;
}
