/*
 * Builds the free-transform bar and passes its edits to the transform tool of the current canvas's
 * screen view. The slots look the view up anew through CurrentTransformView() and keep no pointer,
 * so switching canvases between two clicks leaves nothing stale. Flip, perspective and filter
 * changes are followed by a new layout of the canvas, while an anchor change only sets the context
 * and the tool. In the other direction, the setters move the controls without informing the tool.
 */
#include "ui/widget_transform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>
#include <QVBoxLayout>

#include <cmath>

#include "canvas/base/app_context.h"
#include "canvas/base/app_services.h"
#include "canvas/base/canvas_record.h"
#include "canvas/base/main_window_host.h"
#include "canvas/canvas_controller.h"
#include "canvas/screen_view.h"
#include "core/util/display_scale.h"
#include "i18n/transform_texts.h"

// The out parameter is written before the view is tested, so it can hold a canvas even when the
// result is null; a non-null result in turn implies a non-null canvas. A view of another class
// gives null through the dynamic_cast.
CScreenView* CurrentTransformView(TCanvasRecord** canvasOut)
{
    TCanvasRecord* canvas = MainWindowHost().CurrentCanvas();
    if (canvasOut)
        *canvasOut = canvas;
    return canvas && canvas->controller ? dynamic_cast<CScreenView*>(canvas->controller->GetView()) : nullptr;
}

QString TransformAngleText(double radians)
{
    double degrees = radians * 180.0 / M_PI;
    // One turn is taken off above 180 only: 3*pi/2 radians is 270 degrees and becomes -90, while
    // exactly 180 stays.
    if (degrees > 180.0)
        degrees -= 360.0;
    // trunc cuts toward zero, so 12.39 gives 12.3 and -12.39 gives -12.3; the 'g' format then
    // drops trailing zeros, printing 45 rather than 45.0.
    const double cut = std::trunc(degrees * 10.0) / 10.0;
    return QString::number(cut, 'g', 6) + QStringLiteral(" ") + trRotate(2);
}

namespace {

// layoutCanvas is a callback that may be unset, so it is tested before the call.
void LayoutCurrentCanvas()
{
    TCanvasRecord* canvas = MainWindowHost().CurrentCanvas();
    if (canvas && canvas->layoutCanvas)
        canvas->layoutCanvas();
}

// The item order matters: onFilterSelect() writes the chosen index as the compositor's
// interpolationMode, so reordering the entries would change what each one selects. NoFocus leaves
// the keyboard focus where it was when the box is used.
QComboBox* FilterBox(QWidget* parent, int minWidth)
{
    auto* box = new QComboBox(parent);
    box->addItems({trTransform(5), trTransform(6), trTransform(7)});
    box->setFocusPolicy(Qt::NoFocus);
    box->setMinimumWidth(minWidth);
    return box;
}

}  // namespace

WidgetTransform::WidgetTransform(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TransformBar"));
    const int m = ScaleByDpiCeil(10);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* row1 = new QHBoxLayout;
    auto* row2 = new QHBoxLayout;
    auto* row3 = new QHBoxLayout;
    layout->addLayout(row1);
    layout->addLayout(row2);
    layout->addLayout(row3);

    auto* title = new QLabel(trTransform(0), this);
    title->setMinimumWidth(m);
    row1->addWidget(title);

    m_angle = new QLabel(QStringLiteral("0 deg"), this);
    m_flip = new QPushButton(trTransform(14), this);
    m_flip->setFocusPolicy(Qt::NoFocus);
    m_flip->setMinimumWidth(m);
    m_anchor = new QComboBox(this);
    // Entry 0 is tied to code: onAnchorSelect() turns the tool's SetFixCenter on for it and off
    // for entry 1.
    m_anchor->addItems({trTransform(15), trTransform(16)});
    m_anchor->setFocusPolicy(Qt::NoFocus);
    m_anchor->setMinimumWidth(m);
    m_persp = new QCheckBox(trTransform(4), this);
    m_persp->setChecked(true);
    m_persp->setFocusPolicy(Qt::NoFocus);
    m_persp->setMinimumWidth(m);
    m_filter = FilterBox(this, m);
    // The braced list needs one common element type, hence the casts; its order is the order of
    // the controls in the row.
    for (QWidget* w : {static_cast<QWidget*>(m_angle), static_cast<QWidget*>(m_flip),
                       static_cast<QWidget*>(m_anchor), static_cast<QWidget*>(m_persp),
                       static_cast<QWidget*>(m_filter)})
        row2->addWidget(w);

    auto* ok = new QPushButton(trTransform(1), this);
    auto* cancel = new QPushButton(trTransform(2), this);
    ok->setFocusPolicy(Qt::NoFocus);
    cancel->setFocusPolicy(Qt::NoFocus);
    row3->addWidget(ok);
    row3->addWidget(cancel);

    connect(m_flip, &QPushButton::clicked, this, [this](bool checked) { onFlip(checked); });
    connect(m_persp, &QCheckBox::clicked, this, [this] { onPersp(); });
    connect(ok, &QPushButton::clicked, this, [this] { onButtonOk(); });
    connect(cancel, &QPushButton::clicked, this, [this] { onButtonCancel(); });
    // activated comes only from a choice by the user, so setCurrentIndex() in setInterpolation()
    // and setAnchor() does not run these slots. The same holds for clicked and setChecked() in
    // setPerspective().
    connect(m_filter, QOverload<int>::of(&QComboBox::activated), this, [this](int i) { onFilterSelect(i); });
    connect(m_anchor, QOverload<int>::of(&QComboBox::activated), this, [this](int i) { onAnchorSelect(i); });
}

// The button is not checkable, so clicked passes false each time; the new state is therefore the
// inverse of the tool's own flag.
void WidgetTransform::onFlip(bool)
{
    if (CScreenView* view = CurrentTransformView()) {
        CTransformTool& tool = view->GetTransformTool();
        tool.SetFlipped(!tool.IsFlipped());
        LayoutCurrentCanvas();
    }
}

void WidgetTransform::onPersp()
{
    if (CScreenView* view = CurrentTransformView()) {
        view->GetTransformTool().SetPerspective(m_persp->isChecked());
        LayoutCurrentCanvas();
    }
}

void WidgetTransform::onButtonOk()
{
    if (CurrentTransformView())
        AppContext().applyTransform();
}

void WidgetTransform::onButtonCancel()
{
    if (CurrentTransformView())
        endCanvasTransform();
}

void WidgetTransform::onFilterSelect(int index)
{
    CScreenView* view = CurrentTransformView();
    if (!view)
        return;
    AppContext().setTransformFilter(index);
    BeginWaitCursor();
    // A combo box uses -1 for no selection; it becomes 0 here, as the bare cast would give
    // 4294967295.
    view->GetCompositor().interpolationMode = uint32_t(index < 0 ? 0 : index);
    LayoutCurrentCanvas();
    EndWaitCursor();
}

void WidgetTransform::onAnchorSelect(int index)
{
    CScreenView* view = CurrentTransformView();
    if (!view)
        return;
    AppContext().transformAnchor = index;
    view->GetTransformTool().SetFixCenter(index == 0);
}

void WidgetTransform::updateAngleLabel()
{
    CScreenView* view = CurrentTransformView();
    if (!view)
        return;
    const CTransformTool& tool = view->GetTransformTool();
    m_angle->setText(tool.IsFree() ? TransformAngleText(tool.GetAngle()) : QString());
}

void WidgetTransform::setInterpolationEnabled(bool on) { m_filter->setEnabled(on); }

void WidgetTransform::setInterpolation(int index)
{
    // An index out of range leaves the old choice in place; handed on, -1 would clear the
    // selection.
    if (index >= 0 && index < m_filter->count())
        m_filter->setCurrentIndex(index);
}

int WidgetTransform::interpolation() const { return m_filter->currentIndex(); }

void WidgetTransform::showBar()
{
    // With a screen view current, the label is read anew at each showing and does not keep the
    // text of an earlier transform.
    show();
    updateAngleLabel();
}

void WidgetTransform::setAnchor(int index)
{
    if (index >= 0 && index < m_anchor->count())
        m_anchor->setCurrentIndex(index);
}

int WidgetTransform::anchor() const { return m_anchor->currentIndex(); }
void WidgetTransform::setPerspective(bool on) { m_persp->setChecked(on); }
bool WidgetTransform::perspective() const { return m_persp->isChecked(); }

// A QWidget subclass does not draw its style sheet background by itself; drawing PE_Widget lets
// rules for this widget take effect.
void WidgetTransform::paintEvent(QPaintEvent*)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
