/*
 * Two dialogs in one: mode 0 adjusts levels, mode 1 extracts lines, and both share the histogram,
 * the trackbars and params(). Every press, move and release on a bar goes to
 * levelTrackbarChanged(), which redraws the histogram and previews at once, without a debounce.
 * params() is the single source of the values for preview and apply, so both act on the same
 * handle positions.
 */
#include "ui/dialogs/filter/dialog_filter_level.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>
#include <cstdlib>

#include "canvas/canvas_controller.h"
#include "i18n/filter_texts.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/dialogs/dialog_support.h"
#include "ui/dialogs/filter/filter_dialog_canvas.h"
#include "ui/dialogs/filter/widget_histogram.h"
#include "ui/main_window.h"
#include "ui/main_window_global.h"
#include "ui/panels/widget_trackbar.h"
#include "ui/widget_central.h"

TDialogPlace DialogFilterLevel::s_place;

namespace {

constexpr CTextForwarder kLevelText(trFilter, 0);

}  // namespace

// Any mode other than 1 becomes 0, so later tests need only look for 0.
DialogFilterLevel::DialogFilterLevel(int mode, QWidget* parent) : QDialog(parent), m_mode(mode == 1 ? 1 : 0)
{
    removeHelpButton(this);
    setWindowTitle(kLevelText(m_mode == 0 ? 2 : 3));
    auto* layout = new QVBoxLayout(this);
    m_histogram = new WidgetHistogram(this);
    layout->addWidget(m_histogram);

    auto* inputRow = new QHBoxLayout;
    inputRow->addWidget(new QLabel(kLevelText(0), this), 1);
    m_input = new WidgetLevelTrackbar(3, this);
    inputRow->addWidget(m_input, 3);
    layout->addLayout(inputRow);

    // Line extraction keeps the output bar hidden at 0..255.
    m_output = new WidgetLevelTrackbar(2, this);
    if (m_mode == 0) {
        auto* outputRow = new QHBoxLayout;
        outputRow->addWidget(new QLabel(kLevelText(1), this), 1);
        outputRow->addWidget(m_output, 3);
        layout->addLayout(outputRow);
    } else {
        m_output->hide();
    }
    addOkCancelButtons(this, layout);

    // The hidden output bar is wired too, which keeps the loop the same for both modes.
    for (WidgetLevelTrackbar* bar : {m_input, m_output}) {
        bar->onPress = [this] { levelTrackbarChanged(); };
        bar->onMove = [this] { levelTrackbarChanged(); };
        bar->onRelease = [this] { levelTrackbarChanged(); };
    }
    // The counting is done once here; redrawHistogram() later only draws with new limits.
    m_histogram->computeHistogram();
}

double DialogFilterLevel::gammaOf(double black, double middle, double white)
{
    // Expects black <= white; the added 1 keeps the divisor at 1 or more when they are equal. With
    // black 0 and white 255, middle 64 gives t 0.25 and gamma 0.5, 128 gives 0.5 and 1.0, 192
    // gives 0.75 and 3.0. The upper half is steeper, so gamma can come close to 5.
    const double t = (middle - black) / (white + 1.0 - black);
    const double g = t < 0.5 ? t * 2.0 : (t - 0.5) * 8.0 + 1.0;
    const int centre = int((white + 1.0 + black) / 2.0);
    // Within one step of the centre the gamma snaps to exactly 1: for 0 and 255 the centre is 128,
    // so 127, 128 and 129 all count as neutral.
    return std::abs(centre - int(middle)) <= 1 ? 1.0 : g;
}

TLevelParams DialogFilterLevel::params() const
{
    CTrackbar& in = m_input->model();
    CTrackbar& out = m_output->model();
    TLevelParams p;
    p.inputLow = in.TrackbarValue(0) / 255.0;
    p.inputMiddle = in.TrackbarValue(1) / 255.0;
    p.inputHigh = in.TrackbarValue(2) / 255.0;
    p.outputLow = out.TrackbarValue(0) / 255.0;
    p.outputHigh = out.TrackbarValue(1) / 255.0;
    // Takes the raw positions, not the 0..1 values above, since gammaOf() works in whole trackbar
    // steps.
    p.gamma = gammaOf(in.TrackbarValue(0), in.TrackbarValue(1), in.TrackbarValue(2));
    return p;
}

void DialogFilterLevel::redrawHistogram()
{
    m_histogram->drawHistogram(m_input->model().TrackbarValue(0), m_input->model().TrackbarValue(2));
    m_histogram->update();
}

void DialogFilterLevel::levelTrackbarChanged()
{
    // Done before the canvas check, so the histogram follows the handles even with no canvas.
    redrawHistogram();
    WidgetCanvas* canvas = filterDialogCanvas();
    if (!canvas)
        return;
    const TLevelParams p = params();
    if (m_mode == 0)
        canvas->GetController()->PreviewLevel(&p);
    else
        canvas->GetController()->PreviewLineExtract(&p);
    canvas->repaintDirty();
}

void DialogFilterLevel::apply()
{
    WidgetCanvas* canvas = filterDialogCanvas();
    if (!canvas)
        return;
    beginProcessing();
    mainWindow->startBenchTimer();
    const TLevelParams p = params();
    if (m_mode == 0)
        canvas->GetController()->FilterLevel(&p, progressCallback);
    else
        canvas->GetController()->FilterLineExtract(&p, progressCallback);
    mainWindow->addBenchTime(QStringLiteral("Level: "));
    canvas->repaintDirty();
    endProcessing();
}

void DialogFilterLevel::showEvent(QShowEvent* event)
{
    restorePlace(this, s_place);
    QDialog::showEvent(event);
    // Previews the current handle positions straight away, without waiting for a first move.
    levelTrackbarChanged();
}

void DialogFilterLevel::hideEvent(QHideEvent* event)
{
    rememberPlace(this, s_place);
    QDialog::hideEvent(event);
}

void DialogFilterLevel::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Drawn after the base class has handled the resize, with the handles unchanged.
    redrawHistogram();
}
