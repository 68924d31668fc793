/*
 * The editor widget owns the curve model, and both the preview and the final filter take their
 * four tables from it through one cached builder. A release in the editor, the reset button and
 * the opening of the dialog each lead to a preview, while picking a channel just switches the
 * curve being edited. Applying works from the model again, not from the last preview.
 */
#include "ui/dialogs/filter/dialog_filter_tone_curve.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "canvas/canvas_controller.h"
#include "document/layer.h"
#include "i18n/filter_texts.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/dialogs/dialog_support.h"
#include "ui/dialogs/filter/filter_dialog_canvas.h"
#include "ui/dialogs/filter/widget_tone_curve.h"
#include "ui/main_window.h"
#include "ui/main_window_global.h"
#include "ui/widget_central.h"

TDialogPlace DialogFilterToneCurve::s_place;

namespace {

constexpr CTextForwarder kToneCurveText(trFilter, 200);

}  // namespace

DialogFilterToneCurve::DialogFilterToneCurve(QWidget* parent) : QDialog(parent)
{
    removeHelpButton(this);
    setWindowTitle(kToneCurveText(0));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    m_editor = new WidgetToneCurve(this);
    row->addWidget(m_editor);
    auto* column = new QVBoxLayout;
    m_combo = new QComboBox(this);
    m_combo->addItems({QStringLiteral("RGB"), QStringLiteral("R"), QStringLiteral("G"), QStringLiteral("B")});
    column->addWidget(m_combo);
    m_reset = new QPushButton(kToneCurveText(1), this);
    column->addWidget(m_reset);
    column->addStretch();
    row->addLayout(column);
    row->addStretch();
    layout->addLayout(row);
    addOkCancelButtons(this, layout);

    // activated is emitted for a user's choice only, so the setCurrentIndex in onReset does not
    // run onComboSelect.
    connect(m_combo, QOverload<int>::of(&QComboBox::activated), this, &DialogFilterToneCurve::onComboSelect);
    connect(m_reset, &QPushButton::clicked, this, &DialogFilterToneCurve::onReset);
    m_editor->onReleased = [this] { preview(); };
}

void DialogFilterToneCurve::onComboSelect(int index)
{
    m_editor->model().setCurrentIndex(index);
    m_editor->update();
}

void DialogFilterToneCurve::onReset(bool)
{
    m_editor->model().Reset();
    m_combo->setCurrentIndex(0);
    m_editor->update();
    preview();
}

const std::vector<double> (&DialogFilterToneCurve::curveTables())[4]
{
    TToneCurveModel& model = m_editor->model();
    // This has to precede the loop: the comparison below must see the copied points, or an edit of
    // the composite curve would reach the channel tables one call late.
    if (model.currentIndex() == TToneCurveModel::kComposite)
        model.SyncChannels();
    for (int i = 0; i < 4; ++i) {
        const CEditCurve& curve = model.Curve(i);
        // The test for an empty table forces the first build. After that, bending one channel
        // curve alone costs one rebuild out of four.
        if (!m_tables[i].empty() && curve.Points() == m_tablePoints[i])
            continue;
        curve.BuildTable65536(m_tables[i]);
        m_tablePoints[i] = curve.Points();
    }
    // The result refers to members, so the data pointers taken from it hold until a later call
    // rebuilds a table.
    return m_tables;
}

void DialogFilterToneCurve::preview()
{
    WidgetCanvas* canvas = filterDialogCanvas();
    if (!canvas)
        return;
    const std::vector<double>(&t)[4] = curveTables();
    canvas->GetController()->PreviewToneCurve(t[0].data(), t[1].data(), t[2].data(), t[3].data());
    canvas->repaintDirty();
}

void DialogFilterToneCurve::apply()
{
    WidgetCanvas* canvas = filterDialogCanvas();
    if (!canvas)
        return;
    beginProcessing();
    // mainWindow needs no check of its own, because filterDialogCanvas gives null without one.
    // Returning before beginProcessing also keeps it paired with endProcessing.
    mainWindow->startBenchTimer();
    const std::vector<double>(&t)[4] = curveTables();
    canvas->GetController()->FilterToneCurve(t[0].data(), t[1].data(), t[2].data(), t[3].data(), progressCallback);
    mainWindow->addBenchTime(QStringLiteral("ToneCurve: "));
    endProcessing();
}

void DialogFilterToneCurve::showEvent(QShowEvent* event)
{
    restorePlace(this, s_place);
    QDialog::showEvent(event);
    const CLayer* layer = filterDialogCurrentLayer();
    m_combo->setEnabled(layer && layer->Is32bpp());
    preview();
}

void DialogFilterToneCurve::hideEvent(QHideEvent* event)
{
    rememberPlace(this, s_place);
    QDialog::hideEvent(event);
}
