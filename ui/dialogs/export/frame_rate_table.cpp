/*
 * Keeps one fixed table of item texts and rates and looks it up by row or by rate. A combo index
 * is used directly as a table row, so a combo filled by fillFpsCombo() must keep its items in that
 * order.
 */
#include "ui/dialogs/export/frame_rate_table.h"

#include <QComboBox>

namespace {

struct TFpsRow {
    const char* text;
    int fps;
};

// The milliseconds in the texts are rounded; a timer takes the integer quotient 1000 / fps.
constexpr TFpsRow kFpsRows[kFpsTableCount] = {
    {"60 fps (16 ms)", 60}, {"30 fps (33 ms)", 30},   {"24 fps (42 ms)", 24},  {"12 fps (83 ms)", 12},
    {"10 fps (100 ms)", 10}, {" 8 fps (125 ms)", 8},  {" 6 fps (167 ms)", 6},  {" 5 fps (200 ms)", 5},
    {" 4 fps (250 ms)", 4},  {" 3 fps (333 ms)", 3},  {" 2 fps (500 ms)", 2},  {" 1 fps (1000 ms)", 1},
};

}  // namespace

void fillFpsCombo(QComboBox* combo)
{
    if (!combo)
        return;
    combo->setMaxVisibleItems(20);
    for (const TFpsRow& row : kFpsRows)
        combo->addItem(QString::fromLatin1(row.text));
    combo->setCurrentIndex(kFpsDefaultIndex);
}

int fpsOfComboIndex(int index)
{
    // A combo with no selection reports -1, which gives the default rate.
    if (index < 0 || index >= kFpsTableCount)
        return kFpsRows[kFpsDefaultIndex].fps;
    return kFpsRows[index].fps;
}

int fpsTableIndexOf(int fps)
{
    for (int i = 0; i < kFpsTableCount; ++i)
        if (kFpsRows[i].fps == fps)
            return i;
    // A rate outside the table, such as 15, has no row, and selectFpsInCombo() then leaves the
    // selection alone.
    return -1;
}

void selectFpsInCombo(QComboBox* combo, int fps)
{
    const int index = fpsTableIndexOf(fps);
    // The count is tested as well, so a combo not yet filled stays unchanged.
    if (combo && index >= 0 && index < combo->count())
        combo->setCurrentIndex(index);
}

QString fpsItemText(int index)
{
    if (index < 0 || index >= kFpsTableCount)
        return QString();
    return QString::fromLatin1(kFpsRows[index].text);
}
