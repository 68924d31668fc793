/*
 * Builds the frame-rate row and converts between the combo's text and a number; reading goes
 * through parseFrameRate(), so callers get a rate within 1..120 whatever was typed.
 */
#include "ui/dialogs/export/frame_rate_combo.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>

#include <algorithm>

#include "app/interface_helpers.h"

namespace {

constexpr int kMinFrameRate = 1;
constexpr int kMaxFrameRate = 120;
constexpr int kFrameRateOfNoNumber = 8;
constexpr int kStartIndex = 3;  // "12"

}  // namespace

QComboBox* addFrameRateRow(QWidget* dialog, QBoxLayout* column)
{
    auto* row = new QHBoxLayout();
    auto* combo = new QComboBox(dialog);
    setNumberComboEditable(combo);
    combo->setMaxVisibleItems(20);
    combo->addItems({"60", "30", "24", "12", "10", "8", "6", "5", "4", "3", "2", "1"});
    combo->setCurrentIndex(kStartIndex);
    row->addWidget(combo);
    row->addWidget(new QLabel(QStringLiteral("fps"), dialog));
    column->addLayout(row);
    return combo;
}

int parseFrameRate(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    // "500" gives 120 and "0" gives 1, while "abc", "12.5" and an empty text give 8.
    return ok ? std::clamp(value, kMinFrameRate, kMaxFrameRate) : kFrameRateOfNoNumber;
}

int frameRateOf(const QComboBox* combo) { return parseFrameRate(combo->currentText()); }

// The rate is written as given; limits apply on reading, so 200 is shown but reads back as 120.
void setFrameRateText(QComboBox* combo, int frameRate) { combo->setCurrentText(QString::number(frameRate)); }
