/*
 * Builds the mesh bar and turns its boxes into settings of the current view's transform tool and
 * compositor. The two division boxes react to any index change, also one made from code, while the
 * other controls react to the user alone. The division slots steer the pair away from a single
 * cell: the slot that meets this case raises the other box, whose own slot then applies the grid.
 * Where a layout must follow, the canvas record is fetched together with the view.
 */
#include "ui/widget_transform_mesh.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>
#include <QVBoxLayout>

#include "canvas/base/app_context.h"
#include "canvas/base/app_services.h"
#include "canvas/base/canvas_record.h"
#include "canvas/screen_view.h"
#include "core/util/display_scale.h"
#include "i18n/transform_texts.h"
#include "ui/widget_transform.h"

namespace {

// Index i stands for i + 1 cells, so the last index, 11, is 12 cells; applyDivisions() depends on
// this offset.
QComboBox* DivisionBox(QWidget* parent, int minWidth)
{
    auto* box = new QComboBox(parent);
    for (int i = 1; i <= 12; ++i)
        box->addItem(QString::number(i));
    // 20 is more than the 12 entries, so the list can open without scrolling.
    box->setMaxVisibleItems(20);
    box->setMinimumWidth(minWidth);
    // Index 3 is 4 cells. It is set before the constructor connects the signals, so it runs no
    // slot.
    box->setCurrentIndex(3);
    return box;
}

}  // namespace

WidgetTransformMesh::WidgetTransformMesh(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TransformMeshBar"));
    const int m = ScaleByDpiCeil(10);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* row1 = new QHBoxLayout;
    auto* row2 = new QHBoxLayout;
    layout->addLayout(row1);
    layout->addLayout(row2);

    row1->addStretch();
    auto* columnLabel = new QLabel(trTransform(10), this);
    columnLabel->setMinimumWidth(m);
    m_columns = DivisionBox(this, m);
    auto* rowLabel = new QLabel(trTransform(11), this);
    rowLabel->setMinimumWidth(m);
    m_rows = DivisionBox(this, m);
    m_filter = new QComboBox(this);
    m_filter->addItems({trTransform(5), trTransform(6), trTransform(7)});
    m_filter->setFocusPolicy(Qt::NoFocus);
    m_filter->setMinimumWidth(m);
    m_symmX = new QCheckBox(trTransform(17), this);
    m_symmY = new QCheckBox(trTransform(18), this);
    m_lock = new QCheckBox(trTransform(19), this);
    for (QWidget* w : {static_cast<QWidget*>(columnLabel), static_cast<QWidget*>(m_columns),
                       static_cast<QWidget*>(rowLabel), static_cast<QWidget*>(m_rows),
                       static_cast<QWidget*>(m_filter), static_cast<QWidget*>(m_symmX),
                       static_cast<QWidget*>(m_symmY), static_cast<QWidget*>(m_lock)})
        row1->addWidget(w);

    row2->addStretch();
    auto* ok = new QPushButton(trTransform(1), this);
    auto* cancel = new QPushButton(trTransform(2), this);
    ok->setFocusPolicy(Qt::NoFocus);
    cancel->setFocusPolicy(Qt::NoFocus);
    row2->addWidget(ok);
    row2->addWidget(cancel);

    // currentIndexChanged is needed here rather than activated: when one division slot moves the
    // other box from code, that box's slot must still run, or the divisions would not be applied.
    connect(m_columns, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int i) { onDivX(i); });
    connect(m_rows, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int i) { onDivY(i); });
    connect(ok, &QPushButton::clicked, this, [this] { onButtonOk(); });
    connect(cancel, &QPushButton::clicked, this, [this] { onButtonCancel(); });
    connect(m_filter, QOverload<int>::of(&QComboBox::activated), this, [this](int i) { onFilterSelect(i); });
    connect(m_symmX, &QCheckBox::clicked, this, [this](bool on) { onCheckSymm(on); });
    connect(m_symmY, &QCheckBox::clicked, this, [this](bool on) { onCheckSymm(on); });
    connect(m_lock, &QCheckBox::clicked, this, [this](bool on) { onCheckLock(on); });
}

// With both boxes at index 0 the mesh would be a single cell, so the rows move to index 1, giving
// 1 x 2 cells. That runs onDivY(1), which ends in SetMeshSize(2, 3); calling applyDivisions() here
// as well would apply the grid twice.
void WidgetTransformMesh::onDivX(int index)
{
    if (index == 0 && m_rows->currentIndex() == 0)
        m_rows->setCurrentIndex(1);  // its own signal applies the divisions
    else
        applyDivisions();
}

// The mirror case gives 2 x 1 cells and SetMeshSize(3, 2) through onDivX(1). The two slots cannot
// call each other endlessly, because the second one receives index 1, fails the test for 0 and
// applies.
void WidgetTransformMesh::onDivY(int index)
{
    if (index == 0 && m_columns->currentIndex() == 0)
        m_columns->setCurrentIndex(1);
    else
        applyDivisions();
}

void WidgetTransformMesh::applyDivisions()
{
    TCanvasRecord* canvas = nullptr;
    CScreenView* view = CurrentTransformView(&canvas);
    if (!view)
        return;
    // A side of n cells has n + 1 points and its index is n - 1, hence the + 2: the starting index
    // 3 means 4 cells and 5 points.
    view->GetTransformTool().SetMeshSize(m_columns->currentIndex() + 2, m_rows->currentIndex() + 2);
    // The canvas needs no null test, since a view was found through it; only the callback may be
    // unset.
    if (canvas->layoutCanvas)
        canvas->layoutCanvas();
}

void WidgetTransformMesh::onButtonOk()
{
    if (CurrentTransformView())
        AppContext().applyTransform();
}

void WidgetTransformMesh::onButtonCancel()
{
    if (CurrentTransformView())
        endCanvasTransform();
}

void WidgetTransformMesh::onFilterSelect(int index)
{
    TCanvasRecord* canvas = nullptr;
    CScreenView* view = CurrentTransformView(&canvas);
    if (!view)
        return;
    // The mesh bar's choice has its own field in the context, while the free bar's goes through
    // setTransformFilter(). Both bars write the same interpolationMode of the view's compositor,
    // so the later choice holds there.
    AppContext().meshFilter = index;
    BeginWaitCursor();
    view->GetCompositor().interpolationMode = uint32_t(index < 0 ? 0 : index);
    if (canvas->layoutCanvas)
        canvas->layoutCanvas();
    EndWaitCursor();
}

void WidgetTransformMesh::onCheckSymm(bool) { applySymmetry(); }

void WidgetTransformMesh::applySymmetry()
{
    if (CScreenView* view = CurrentTransformView()) {
        // Both flags are sent whichever box was clicked, so the tool also picks up a state that
        // setSymmetry() put into the other box.
        view->GetTransformTool().SetSymmetricX(m_symmX->isChecked());
        view->GetTransformTool().SetSymmetricY(m_symmY->isChecked());
    }
}

void WidgetTransformMesh::onCheckLock(bool checked)
{
    if (CScreenView* view = CurrentTransformView())
        view->GetTransformTool().SetLockMesh(checked);
}

void WidgetTransformMesh::setInterpolationEnabled(bool on) { m_filter->setEnabled(on); }

// Moves the box only: activated is not emitted for changes from code, so neither the context nor
// the compositor is touched.
void WidgetTransformMesh::setInterpolation(int index)
{
    if (index >= 0 && index < m_filter->count())
        m_filter->setCurrentIndex(index);
}

int WidgetTransformMesh::interpolation() const { return m_filter->currentIndex(); }

void WidgetTransformMesh::setDivisionsEnabled(bool on)
{
    m_columns->setEnabled(on);
    m_rows->setEnabled(on);
}

int WidgetTransformMesh::columnIndex() const { return m_columns->currentIndex(); }
int WidgetTransformMesh::rowIndex() const { return m_rows->currentIndex(); }

// setChecked() does not emit clicked, so the tool does not learn of these states until
// applySymmetry() runs.
void WidgetTransformMesh::setSymmetry(bool leftRight, bool topBottom)
{
    m_symmX->setChecked(leftRight);
    m_symmY->setChecked(topBottom);
}

bool WidgetTransformMesh::symmetryLeftRight() const { return m_symmX->isChecked(); }
bool WidgetTransformMesh::symmetryTopBottom() const { return m_symmY->isChecked(); }
// Sets the box alone; the tool's lock is set in onCheckLock(), which only a click reaches.
void WidgetTransformMesh::setLock(bool on) { m_lock->setChecked(on); }
bool WidgetTransformMesh::lock() const { return m_lock->isChecked(); }

void WidgetTransformMesh::paintEvent(QPaintEvent*)
{
    // Without this the style sheet background of the bar would not appear, as paintEvent()
    // replaces the default painting.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
