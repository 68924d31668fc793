/*
 * Builds a form over a comic guide and moves its values both ways: fillFromGuide puts a guide or a
 * proposal into the controls, and readIntoGuide takes the controls back. The two functions that
 * accept a view just find its document and pass the guide on. The size and unit arrays share one
 * index order, so the constructor, the fill and the read have to agree on it. Bleed and spine are
 * shown in millimetres but held in the guide as a tenth of that number, so both directions convert
 * by ten.
 */
#include "ui/dialogs/export/dialog_comic_guide.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "canvas/base/canvas_view.h"
#include "core/util/display_scale.h"
#include "document/document.h"
#include "i18n/panel_texts.h"
#include "objects/base/comic_guide.h"
#include "ui/dialogs/dialog_support.h"
#include "ui/dialogs/newimage/size_units.h"

namespace {

// One place for all instances: hideEvent writes it and showEvent applies it, so a new dialog opens
// where the last one closed.
TDialogPlace s_guidePlace;

// A text as a double held within 0..max; text that is no number (or not finite) is 0.
double GuideValueOf(const QLineEdit* edit, double max)
{
    bool ok = false;
    const double v = edit->text().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return 0.0;
    return std::clamp(v, 0.0, max);
}

// Six significant digits without trailing zeros: 21.0 shows as 21 and 1234.567 as 1234.57.
QString GuideNumber(double v) { return QString::number(v, 'g', 6); }

// A proposal in centimetres, never below the smallest size.
QString GuideProposal(double cm) { return QString::number(std::max(cm, DialogComicGuide::kMinProposal), 'f', 1); }

}  // namespace

DialogComicGuide::DialogComicGuide(QWidget* parent) : QDialog(parent)
{
    removeHelpButton(this);
    setWindowTitle(trNewImage(25));
    auto* validator = new QDoubleValidator(this);
    validator->setBottom(0.0);
    auto* layout = new QVBoxLayout(this);
    // One validator owned by the dialog serves all the edits. It sets a lower bound only; the
    // upper one is applied by GuideValueOf when the text is read.
    const auto edit = [this, validator](const char* text) {
        auto* e = new QLineEdit(QString::fromLatin1(text), this);
        e->setValidator(validator);
        return e;
    };
    const char* initial[4] = {"20", "30", "15", "20"};
    for (int group = 0; group < 2; ++group) {
        auto* box = new QGroupBox(trNewImage(group == 0 ? 12 : 13), this);
        auto* rows = new QVBoxLayout(box);
        for (int r = 0; r < 2; ++r) {
            // Group 0 fills indexes 0 and 1, group 1 fills 2 and 3, with the width first in each
            // group.
            const int i = group * 2 + r;
            auto* row = new QHBoxLayout;
            row->addWidget(new QLabel(trNewImage(r), box), 1);
            m_size[i] = edit(initial[i]);
            row->addWidget(m_size[i], 1);
            m_unit[i] = new QComboBox(box);
            fillUnitCombo(m_unit[i]);
            // Proposals are in centimetres and fillFromGuide does not touch the unit boxes for
            // them, so they depend on this starting unit.
            m_unit[i]->setCurrentIndex(TComicGuide::kUnitCm);
            row->addWidget(m_unit[i], 1);
            rows->addLayout(row);
        }
        layout->addWidget(box);
    }
    const auto mmCombo = [this] {
        auto* combo = new QComboBox(this);
        combo->addItem(QStringLiteral("mm"));
        combo->setEnabled(false);
        return combo;
    };
    auto* bleedRow = new QHBoxLayout;
    bleedRow->addWidget(new QLabel(trNewImage(14), this), 1);
    m_bleed = edit("3");
    bleedRow->addWidget(m_bleed, 1);
    bleedRow->addWidget(mmCombo(), 1);
    layout->addLayout(bleedRow);
    auto* spreadRow = new QHBoxLayout;
    spreadRow->addWidget(new QLabel(this), 1);
    m_spread = new QCheckBox(trNewImage(27), this);
    spreadRow->addWidget(m_spread, 2);
    layout->addLayout(spreadRow);
    auto* spineRow = new QHBoxLayout;
    spineRow->addWidget(new QLabel(trNewImage(30), this), 1);
    m_spine = edit("0");
    // Matches the unchecked spread box. From here on the toggled signal keeps the two in step,
    // also when fillFromGuide changes the box by code.
    m_spine->setEnabled(false);
    spineRow->addWidget(m_spine, 1);
    spineRow->addWidget(mmCombo(), 1);
    layout->addLayout(spineRow);
    connect(m_spread, &QCheckBox::toggled, m_spine, &QWidget::setEnabled);
    addOkCancelButtons(this, layout);
}

// The height of 1 means as low as possible: the layout's minimum size keeps the window tall enough
// for its rows.
QSize DialogComicGuide::sizeHint() const { return QSize(ScaleByDpiCeil(280), 1); }

// Without a view or a document the controls keep what they show.
void DialogComicGuide::fillValues(const CCanvasView* view)
{
    const CDocument* doc = view ? view->GetDocument() : nullptr;
    if (doc)
        fillFromGuide(doc->GetComicGuide(), doc->GetWidth(), doc->GetHeight(), doc->GetDpi());
}

// This sets the guide's fields and nothing more; marking the document as modified or redrawing is
// not done here.
void DialogComicGuide::readValues(CCanvasView* view)
{
    if (CDocument* doc = view ? view->GetDocument() : nullptr)
        readIntoGuide(doc->GetComicGuide());
}

void DialogComicGuide::fillFromGuide(const TComicGuide& guide, int width, int height, int dpi)
{
    if (guide.present) {
        const double sizes[4] = {guide.outerWidth, guide.outerHeight, guide.innerWidth, guide.innerHeight};
        const int units[4] = {guide.outerWidthUnit, guide.outerHeightUnit, guide.innerWidthUnit,
                              guide.innerHeightUnit};
        for (int i = 0; i < 4; ++i) {
            m_size[i]->setText(GuideNumber(sizes[i]));
            // A stored unit outside 0..2 goes to the nearest entry. An index beyond the list would
            // leave the box without a selection, and readIntoGuide would then store -1.
            m_unit[i]->setCurrentIndex(std::clamp(units[i], 0, 2));
        }
        // A stored 0.3 shows as 3, and readIntoGuide divides it back to 0.3.
        m_bleed->setText(GuideNumber(guide.nuritashi * 10.0));
        m_spread->setChecked(guide.spread);
        // Without a spread the stored spine is not shown, so reading the controls back replaces it
        // with 0.
        m_spine->setText(guide.spread ? GuideNumber(guide.spineWidth * 10.0) : QStringLiteral("0"));
        return;
    }
    // Pixels to centimetres: 2480 pixels at 300 dpi are about 21.0 cm. A dpi of 0 or less gives 0,
    // which GuideProposal then raises to its minimum.
    const double w = dpi > 0 ? width * 2.54 / dpi : 0.0;
    const double h = dpi > 0 ? height * 2.54 / dpi : 0.0;
    // The outer size is 0.6 cm smaller than the canvas, twice the 3 mm bleed proposed below, and
    // the inner size 2.6 cm smaller. A 21 cm side gives 20.4 and 18.4.
    m_size[0]->setText(GuideProposal(w - 0.6));
    m_size[1]->setText(GuideProposal(h - 0.6));
    m_size[2]->setText(GuideProposal(w - 2.6));
    m_size[3]->setText(GuideProposal(h - 2.6));
    m_bleed->setText(QStringLiteral("3.0"));
    m_spread->setChecked(false);
    m_spine->setText(QStringLiteral("0"));
}

void DialogComicGuide::readIntoGuide(TComicGuide& guide) const
{
    // Sizes are stored as typed, in the unit chosen beside them; no conversion takes place.
    guide.outerWidth = GuideValueOf(m_size[0], kMaxValue);
    guide.outerHeight = GuideValueOf(m_size[1], kMaxValue);
    guide.innerWidth = GuideValueOf(m_size[2], kMaxValue);
    guide.innerHeight = GuideValueOf(m_size[3], kMaxValue);
    guide.outerWidthUnit = m_unit[0]->currentIndex();
    guide.outerHeightUnit = m_unit[1]->currentIndex();
    guide.innerWidthUnit = m_unit[2]->currentIndex();
    guide.innerHeightUnit = m_unit[3]->currentIndex();
    guide.nuritashi = GuideValueOf(m_bleed, kMaxValue) / 10.0;
    guide.spread = m_spread->isChecked();
    // The text counts even while the edit is disabled, so the spine does not depend on the spread
    // flag here.
    guide.spineWidth = GuideValueOf(m_spine, kMaxValue) / 10.0;
    // From now on fillFromGuide shows these values instead of a proposal. A guide that was hidden
    // becomes visible again.
    guide.visible = true;
    guide.present = true;
}

void DialogComicGuide::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    restorePlace(this, s_guidePlace);
}

void DialogComicGuide::hideEvent(QHideEvent* event)
{
    rememberPlace(this, s_guidePlace);
    QDialog::hideEvent(event);
}
