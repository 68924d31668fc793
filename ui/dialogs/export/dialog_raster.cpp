/*
 * Collects the rasterize settings and hands them to the caller as indices and flags. The controls
 * start from file-level variables that only rememberChoices() writes, so a caller that skips it
 * drops the choices. The constructor fills the area list without a document, so fillKinds() has to
 * be called with the real one before an area can be chosen. The window's place is separate from
 * the choices and is stored on each hide, whether accepted or not.
 */
#include "ui/dialogs/export/dialog_raster.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "document/document.h"
#include "i18n/export_texts.h"
#include "tools/base/selection.h"
#include "ui/dialogs/dialog_support.h"

namespace {

// The last accepted choices of this run.
int g_output = 0;
bool g_force = false;
bool g_excludeText = false;
bool g_noHalftone = false;
int g_area = 0;

// Built at the first show or hide and shared by all later dialogs of the run.
TDialogPlace& RasterPlace()
{
    static TDialogPlace place;
    return place;
}

}  // namespace

DialogRaster::DialogRaster(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(trRasterize(0));
    removeHelpButton(this);
    auto* layout = new QVBoxLayout(this);
    auto* outputRow = new QHBoxLayout;
    outputRow->addWidget(new QLabel(trRasterize(1), this), 1);
    m_output = new QComboBox(this);
    m_output->addItems({trRasterize(2), trRasterize(3), trRasterize(10)});
    m_output->setCurrentIndex(g_output >= 0 && g_output < m_output->count() ? g_output : 0);
    outputRow->addWidget(m_output, 2);
    layout->addLayout(outputRow);
    m_force = new QCheckBox(trRasterize(4), this);
    m_excludeText = new QCheckBox(trRasterize(9), this);
    m_noHalftone = new QCheckBox(trRasterize(11), this);
    m_force->setChecked(g_force);
    m_excludeText->setChecked(g_excludeText);
    m_noHalftone->setChecked(g_noHalftone);
    layout->addWidget(m_force);
    layout->addWidget(m_excludeText);
    layout->addWidget(m_noHalftone);
    auto* areaRow = new QHBoxLayout;
    areaRow->addWidget(new QLabel(trRasterize(5), this), 1);
    m_area = new QComboBox(this);
    areaRow->addWidget(m_area, 2);
    layout->addLayout(areaRow);
    addOkCancelButtons(this, layout);
    fillKinds(nullptr);
}

void DialogRaster::fillKinds(const CDocument* document)
{
    // Emptied first, so that the list can be filled again for another document without doubling
    // its items.
    m_area->clear();
    m_area->addItems({trRasterize(20), trRasterize(21)});
    if (document && !document->GetComicGuide().spread)
        m_area->addItems({trRasterize(22), trRasterize(23)});
    // A remembered 3 fits the list of four, but for a spread, with two items, it falls back to 0.
    int area = g_area < 0 || g_area >= m_area->count() ? 0 : g_area;
    const CSelection* selection = document ? document->GetCurrentSelection() : nullptr;
    // The area can be chosen only with a visible guide; a selection object that is empty counts as
    // no selection.
    const bool areaFree =
        document && document->GetComicGuide().visible && !(selection && selection->IsNotEmpty());
    if (!areaFree)
        area = 0;
    // areaIndex() relies on this state: it returns 0 while the list is disabled.
    m_area->setEnabled(areaFree);
    m_area->setCurrentIndex(area);
}

void DialogRaster::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    restorePlace(this, RasterPlace());
}

void DialogRaster::hideEvent(QHideEvent* event)
{
    rememberPlace(this, RasterPlace());
    QDialog::hideEvent(event);
}

int DialogRaster::outputIndex() const { return m_output->currentIndex(); }
bool DialogRaster::forceBlackWhite() const { return m_force->isChecked(); }
bool DialogRaster::excludeText() const { return m_excludeText->isChecked(); }
bool DialogRaster::noHalftone() const { return m_noHalftone->isChecked(); }
int DialogRaster::areaIndex() const
{
    return m_area->isEnabled() && m_area->currentIndex() > 0 ? m_area->currentIndex() : 0;
}

// The kinds do not follow the list order: index 1 gives 2 and index 2 gives 1, while 0 and any
// unknown index give 4.
int DialogRaster::outputKind(int outputIndex)
{
    switch (outputIndex) {
    case 1: return 2;
    case 2: return 1;
    default: return 4;
    }
}

void DialogRaster::rememberChoices() const
{
    g_output = outputIndex();
    g_force = forceBlackWhite();
    g_excludeText = excludeText();
    g_noHalftone = noHalftone();
    // Takes the combo's index even when the list is disabled. fillKinds() has set it to 0 then, so
    // accepting such a dialog replaces an earlier remembered area with 0.
    g_area = m_area->currentIndex() < 0 ? 0 : m_area->currentIndex();
}
