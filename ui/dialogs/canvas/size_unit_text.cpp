/*
 * Converts size fields between text and pixels in the unit chosen by the combo index. Reading goes
 * through readSizeDecimal and ends in a clamp, so callers get a usable size from any text.
 */
#include "ui/dialogs/canvas/size_unit_text.h"

#include <QComboBox>
#include <QLocale>

#include <algorithm>
#include <cstdint>

#include "core/util/numeric.h"

void fillSizeUnitCombo(QComboBox* combo)
{
    for (const char* unit : {"pixel", "%", "cm", "inch"})
        combo->addItem(QString::fromLatin1(unit));
}

bool readSizeDecimal(const QString& text, double& value)
{
    const QString t = text.trimmed();
    bool ok = false;
    value = QLocale().toDouble(t, &ok);
    if (!ok)
        value = t.toDouble(&ok);
    // sizeTextToPixels ignores the returned flag and relies on this 0.
    if (!ok)
        value = 0.0;
    return ok;
}

int sizeTextToPixels(const QString& text, int unit, int initial, int dpi)
{
    double v = 0.0;
    readSizeDecimal(text, v);
    int pixels = 0;
    switch (unit) {
    case kSizeFieldPercent:
        // For example, 33.5 with an initial size of 1000 gives 335.
        pixels = TruncToInt(v * initial / 100.0);
        break;
    case kSizeFieldCm:
        pixels = CmToPixelsInt(v, dpi);
        break;
    case kSizeFieldInch:
        pixels = InchToPixelsInt(v, dpi);
        break;
    default:
        pixels = TruncToInt(v);
        break;
    }
    return std::clamp(pixels, 1, kSizeFieldMaxPixels);
}

QString sizeTextFixed2(double value) { return QString::number(value, 'f', 2); }

QString pixelsToSizeText(int pixels, int unit, int initial, int dpi)
{
    switch (unit) {
    case kSizeFieldPercent:
        // Widened before multiplying so that large sizes cannot overflow; 333 of 1000 gives 33.
        return QString::number(initial > 0 ? int64_t(pixels) * 100 / initial : 0);
    case kSizeFieldCm:
        return sizeTextFixed2(dpi > 0 ? PixelsToCm(pixels, dpi) : 0.0);
    case kSizeFieldInch:
        return sizeTextFixed2(dpi > 0 ? PixelsToInch(pixels, dpi) : 0.0);
    default:
        return QString::number(pixels);
    }
}
