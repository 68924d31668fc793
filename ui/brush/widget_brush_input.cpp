/*
 * Edits the curves and source switches of an input-control record in place, without owning it, so
 * a record must stay alive while it is bound. A press hands the curve to the curve view, moves
 * drag the point, and the release rebuilds the record's tables once and runs the callback. The
 * check box writes its source's flag and runs the same callback, so both kinds of edit are
 * reported alike. Writes to the record are held back while input is busy.
 */
#include "ui/brush/widget_brush_input.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "core/util/display_scale.h"
#include "ui/brush/dialog_brush_edit.h"

namespace {
constexpr uint32_t kBrushInputOffColour = 0xFF808080u;
}

// ---- WidgetBrushInput ----

WidgetBrushInput::WidgetBrushInput(QWidget* parent) : QWidget(parent)
{
    // Without tracking, Qt sends move events only while a button is held, and the cursor would not
    // change when hovering over points or the curve.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize WidgetBrushInput::sizeHint() const { return QSize(ScaleByDpiCeil(128), ScaleByDpiCeil(128)); }

void WidgetBrushInput::bind(TInputControl* record, int source)
{
    m_record = record;
    // Keeps the source a valid index for the record's arrays: -1 becomes 0, and kInputSourceCount
    // becomes the last source.
    m_source = source < 0 ? 0 : source >= kInputSourceCount ? kInputSourceCount - 1 : source;
    // Ends a drag begun on the previous record, which would otherwise go on moving points of the
    // newly bound curve.
    m_view.OnRelease();
    m_edited = false;
    update();
}

void WidgetBrushInput::render()
{
    // This can be called directly as well as from paintEvent, so it checks the size itself and
    // does not count on an earlier resize event.
    if (m_image.Width() != width() || m_image.Height() != height())
        m_image.Resize(width(), height());
    if (!m_record)
        return;
    if (isActive() && isEnabled()) {
        DrawCurveGrid(m_image);
        DrawCurve(m_image, curve(), 0xFF000000u, 128);
        DrawCurvePoints(m_image, curve());
    } else {
        m_image.Fill(kBrushInputOffColour);
    }
}

void WidgetBrushInput::mousePressEvent(QMouseEvent* event)
{
    if (!isActive() || DialogBrushEdit::inputBusy())
        return;
    m_view.setSize(width(), height());
    // A press can change the number of points without starting a drag. Going from 4 points to 3,
    // for instance, still marks the curve as edited, so the release rebuilds the tables.
    const size_t before = curve().Points().size();
    m_view.OnPress(curve(), event->x(), event->y(), CCurveView::kPressEdit);
    m_edited = m_view.isDragging() || curve().Points().size() != before;
    update();
}

void WidgetBrushInput::mouseMoveEvent(QMouseEvent* event)
{
    if (!isActive())
        return;
    if (m_view.isDragging() && !DialogBrushEdit::inputBusy()) {
        m_view.OnMove(curve(), event->x(), event->y());
        m_edited = true;
        update();
    }
    // The hover cursor is updated even while input is busy, since it writes nothing to the record.
    if (m_view.HitPoint(curve(), event->x(), event->y()))
        setCursor(Qt::SizeAllCursor);
    else if (m_view.HitCurve(curve(), event->x(), event->y()))
        setCursor(Qt::CrossCursor);
    else
        setCursor(Qt::ArrowCursor);
}

void WidgetBrushInput::mouseReleaseEvent(QMouseEvent*)
{
    if (!isActive())
        return;
    m_view.OnRelease();
    // Rebuilding waits for the end of the edit, so a long drag costs one rebuild and not one for
    // every move. The callback below runs after a release without an edit too.
    if (m_edited && !DialogBrushEdit::inputBusy())
        m_record->RebuildTables();
    m_edited = false;
    update();
    if (m_release)
        m_release();
}

void WidgetBrushInput::paintEvent(QPaintEvent*)
{
    if (!m_record)
        return;
    render();
    QPainter painter(this);
    m_image.Draw(&painter);
}

void WidgetBrushInput::resizeEvent(QResizeEvent*)
{
    m_image.Resize(width(), height());
    m_view.setSize(width(), height());
}

// ---- WidgetInputControl ----

WidgetInputControl::WidgetInputControl(QWidget* parent) : QWidget(parent)
{
    m_check = new QCheckBox(this);
    m_input = new WidgetBrushInput(this);
    setContentsMargins(0, 0, 0, 0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_check, 0);
    layout->addWidget(m_input, 0);
    // Listens to clicked, which setChecked does not emit. Binding a record or putting the box back
    // therefore does not run onCheck again.
    connect(m_check, &QCheckBox::clicked, this, [this](bool on) { onCheck(on); });
}

void WidgetInputControl::onCheck(bool on)
{
    TInputControl* record = m_input->record();
    if (!record || DialogBrushEdit::inputBusy()) {
        // Qt has already flipped the box by now, so it is set back from the record, or unticked
        // when none is bound.
        m_check->setChecked(record && record->enabled[m_input->source()]);
        return;
    }
    record->enabled[m_input->source()] = on;
    if (WidgetBrushInput::TCallback callback = m_input->releaseCallback())
        callback();
    m_input->update();
}

// ---- WidgetInputControls ----

WidgetInputControls::WidgetInputControls(QWidget* parent) : QWidget(parent)
{
    setContentsMargins(0, 0, 0, 0);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 2; ++i) {
        m_controls[i] = new WidgetInputControl(this);
        layout->addWidget(m_controls[i], 0);
    }
    layout->addStretch(1);
}

void WidgetInputControls::bind(TInputControl* record)
{
    for (int i = 0; i < 2; ++i) {
        m_controls[i]->input()->bind(record, i);
        // A null record unticks both boxes and leaves both curves unbound.
        m_controls[i]->checkBox()->setChecked(record && record->enabled[i]);
    }
}

void WidgetInputControls::setCallback(WidgetBrushInput::TCallback callback)
{
    for (WidgetInputControl* c : m_controls)
        c->input()->setReleaseCallback(callback);
}
