/*
 * Shows a script brush's width and options as sliders and check boxes and writes the user's
 * changes back. SetBrush loads the controls from a brush; from then on the user's actions arrive
 * in two slots. onControlChanging only refreshes the numbers during a drag, while onControlChanged
 * also stores the values in m_target and emits paramsChanged. The brush passed to SetBrush and the
 * one behind m_target need the same option layout, because rows are matched by index alone.
 */
#include "brush/editor/widget_bs_param.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSlider>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "brush/base/brush_info.h"
#include "brush/script_globals.h"
#include "i18n/common_texts.h"

WidgetBSParam::WidgetBSParam(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    setContentsMargins(0, 0, 0, 0);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Minimum);

    auto* box = new QVBoxLayout(this);
    m_language = new QLabel(QStringLiteral("---"), this);
    box->addWidget(m_language);
    box->addItem(new QSpacerItem(1, 10));

    auto* widthRow = new QHBoxLayout();
    m_widthLabel = new QLabel(trCommon(kCommonBsWidth), this);
    m_widthSlider = new QSlider(Qt::Horizontal, this);
    m_widthSlider->setRange(1, 200);
    m_widthValue = new QLabel(QStringLiteral("10"), this);
    widthRow->addWidget(m_widthLabel, 3);
    widthRow->addWidget(m_widthSlider, 6);
    widthRow->addWidget(m_widthValue, 1);
    box->addLayout(widthRow);
    box->addItem(new QSpacerItem(1, 10));

    // These signals come from the user's mouse and not from setValue, so loading a brush in
    // SetBrush does not write back or emit paramsChanged. A drag reports at press and at release,
    // with only label updates in between.
    auto connectSlider = [this](QSlider* slider) {
        connect(slider, &QSlider::sliderMoved, this, &WidgetBSParam::onControlChanging);
        connect(slider, &QSlider::sliderPressed, this, &WidgetBSParam::onControlChanged);
        connect(slider, &QSlider::sliderReleased, this, &WidgetBSParam::onControlChanged);
    };
    connectSlider(m_widthSlider);
    for (TRow& row : m_rows) {
        auto* line = new QHBoxLayout();
        row.caption = new QLabel(QStringLiteral("AAA"), this);
        row.slider = new QSlider(Qt::Horizontal, this);
        // The check box shares the row with the slider and has the same stretch; SetBrush shows
        // one of the two, so the columns keep their proportions.
        row.check = new QCheckBox(this);
        row.check->hide();
        row.value = new QLabel(QStringLiteral("100"), this);
        line->addWidget(row.caption, 50);
        line->addWidget(row.slider, 45);
        line->addWidget(row.check, 45);
        line->addWidget(row.value, 5);
        box->addLayout(line);
        connectSlider(row.slider);
        // clicked, unlike toggled, is not emitted by the setChecked call in SetBrush.
        connect(row.check, &QCheckBox::clicked, this, &WidgetBSParam::onControlChanged);
    }
    box->addItem(new QSpacerItem(1, 10));
    box->addWidget(new QLabel(QStringLiteral("Debug Log (See Sample 5)"), this));
    m_log = new QPlainTextEdit(this);
    box->addWidget(m_log);
}

void WidgetBSParam::SetBrush(const CBrushInfo& brush)
{
    std::string code = GetLanguageCode();
    if (code.empty())
        code = "en";
    m_language->setText(QStringLiteral("bs_lang() == \"") + QString::fromStdString(code) + QStringLiteral("\""));
    // The slider clamps to its range of 1 to 200, so a width of 250 is shown as 200. WriteBrush
    // stores the slider's width in curR and leaves R alone.
    m_widthSlider->setValue(int(brush.R));

    const TBrushOptions& options = brush.options;
    for (int i = 0; i < kRows; ++i) {
        TRow& row = m_rows[i];
        // The controls of an unused row are hidden but not reset, so they keep the values of an
        // earlier brush.
        if (i >= options.count) {
            row.caption->hide();
            row.slider->hide();
            row.check->hide();
            row.value->hide();
            continue;
        }
        row.caption->setText(options.caption[i]);
        row.caption->show();
        row.value->show();
        if (options.IsOptionSwitch(i)) {
            row.slider->hide();
            row.check->show();
            // Only 1 counts as on; another value shows as off and is written back as 0.
            row.check->setChecked(options.value[i] == 1);
        } else {
            row.check->hide();
            row.slider->show();
            row.slider->setValue(options.value[i]);
            row.slider->setMinimum(options.min[i]);
            row.slider->setMaximum(options.max[i]);
            // Set again now that the new range is in place, because the slider clamps to whatever
            // range it has at the time. Going from 0..99 to 0..200 with a value of 150, the first
            // call stops at 99 and this one reaches 150.
            row.slider->setValue(options.value[i]);
        }
    }
    UpdateValueLabels();
}

void WidgetBSParam::UpdateValueLabels()
{
    // The slider's position: sliderMoved comes before the value follows it. Hidden means hidden on its
    // own, whether or not the panel is on screen.
    m_widthValue->setText(QString::number(m_widthSlider->sliderPosition()));
    for (TRow& row : m_rows) {
        // The control that is not hidden tells which kind of row this is; a row with both hidden
        // keeps its old text.
        if (!row.slider->isHidden())
            row.value->setText(QString::number(row.slider->sliderPosition()));
        else if (!row.check->isHidden())
            row.value->setText(row.check->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    }
}

void WidgetBSParam::WriteBrush(CBrushInfo& brush) const
{
    brush.curR = m_widthSlider->value();
    // Rows past the option count are written too, from their hidden sliders.
    for (int i = 0; i < kRows; ++i) {
        // The given brush decides which control is read, not what is visible, so a brush with
        // other switches than the one shown would take values from hidden controls.
        if (brush.options.IsOptionSwitch(i))
            brush.options.value[i] = m_rows[i].check->isChecked() ? 1 : 0;
        else
            brush.options.value[i] = m_rows[i].slider->value();
    }
}

// The log is left out, so it can still be scrolled and copied while the controls are disabled.
void WidgetBSParam::SetControlsEnabled(bool enabled)
{
    m_widthLabel->setEnabled(enabled);
    m_widthSlider->setEnabled(enabled);
    m_widthValue->setEnabled(enabled);
    for (TRow& row : m_rows) {
        row.caption->setEnabled(enabled);
        row.slider->setEnabled(enabled);
        row.check->setEnabled(enabled);
        row.value->setEnabled(enabled);
    }
}

void WidgetBSParam::SetLogLines(const QStringList& lines)
{
    m_log->clear();
    // Joined first and inserted in one step, so the text box is updated once and not for each
    // line. An empty list just clears the log.
    QString text;
    for (const QString& line : lines)
        text += line + QLatin1Char('\n');
    m_log->insertPlainText(text);
}

void WidgetBSParam::onControlChanging() { UpdateValueLabels(); }

void WidgetBSParam::onControlChanged()
{
    UpdateValueLabels();
    // Without a target brush the labels still follow the controls, but nothing is stored or
    // announced.
    if (!m_target)
        return;
    // The values are stored before the signal, so whoever handles paramsChanged already finds them
    // in the brush.
    WriteBrush(*m_target);
    emit paramsChanged();
}
