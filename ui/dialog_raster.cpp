/*
 * Offers the rasterizing options and keeps them in file-level variables that last as long as the
 * process. The constructor loads the controls from these, and rememberChoices copies the controls
 * back. The Area list depends on the document, so fillKinds rebuilds it once the document is
 * known.
 */
#include "ui/dialog_raster.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QVBoxLayout>

#include "brush/editor/dialog_helpers.h"
#include "document/document.h"

namespace {

// The last accepted choices of this run.
int g_output = 0;
bool g_force = false;
bool g_excludeText = false;
bool g_noHalftone = false;
int g_area = 0;

}  // namespace

DialogRaster::DialogRaster(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Rasterize"));
    removeHelpButton(this);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_output = new QComboBox(this);
    m_output->addItems({QStringLiteral("Color (32bpp)"), QStringLiteral("Grayscale (8bpp)"),
                        QStringLiteral("Monochrome (1bpp)")});
    m_output->setCurrentIndex(g_output);
    form->addRow(QStringLiteral("Output"), m_output);
    m_area = new QComboBox(this);
    form->addRow(QStringLiteral("Area"), m_area);
    layout->addLayout(form);
    m_force = new QCheckBox(QStringLiteral("Force black or white as a layer color"), this);
    m_excludeText = new QCheckBox(QStringLiteral("Exclude Text Layers"), this);
    m_noHalftone = new QCheckBox(QStringLiteral("Do not apply Halftoning"), this);
    m_force->setChecked(g_force);
    m_excludeText->setChecked(g_excludeText);
    m_noHalftone->setChecked(g_noHalftone);
    layout->addWidget(m_force);
    layout->addWidget(m_excludeText);
    layout->addWidget(m_noHalftone);
    addOkCancelButtons(this, layout);
    // Gives the Area box its two basic entries before a document is supplied.
    fillKinds(nullptr);
}

void DialogRaster::fillKinds(const CDocument* document)
{
    // The list is built anew on each call; without this the entries would pile up.
    m_area->clear();
    m_area->addItems({QStringLiteral("Canvas"), QStringLiteral("Extended to Tombo")});
    // The two frame entries need a document whose comic guide is not a spread.
    if (document && !document->GetComicGuide().spread)
        m_area->addItems({QStringLiteral("Outer Frame"), QStringLiteral("Inner Frame")});
    int area = g_area;
    // Keeps the row inside the current list: row 3 with only two entries becomes row 1.
    area = area < 0 ? 0 : area >= m_area->count() ? m_area->count() - 1 : area;
    g_area = area;
    m_area->setCurrentIndex(area);
}

int DialogRaster::outputIndex() const { return m_output->currentIndex(); }
bool DialogRaster::forceBlackWhite() const { return m_force->isChecked(); }
bool DialogRaster::excludeText() const { return m_excludeText->isChecked(); }
bool DialogRaster::noHalftone() const { return m_noHalftone->isChecked(); }
// A box without a selection reports -1, which counts as the first entry, "Canvas".
int DialogRaster::areaIndex() const { return m_area->currentIndex() < 0 ? 0 : m_area->currentIndex(); }

// Translates an Output row into the kind number: row 0 gives 4, row 1 gives 2 and row 2 gives 1.
// Any other row is treated as row 0. The order of the items added in the constructor must match
// these cases.
int DialogRaster::outputKind(int outputIndex)
{
    switch (outputIndex) {
    case 1: return 2;
    case 2: return 1;
    default: return 4;
    }
}

// Meant for an accepted dialog, since it overwrites the values that the next DialogRaster starts
// from.
void DialogRaster::rememberChoices() const
{
    g_output = outputIndex();
    g_force = forceBlackWhite();
    g_excludeText = excludeText();
    g_noHalftone = noHalftone();
    g_area = areaIndex();
}
