/*
 * Converts between the text of a size edit and whole pixels, for pages that hold a pixel count
 * beside an edit and a unit combo. pixelsFromEdit reads typed text into the caller's count through
 * pixelsFromText, and showPixelsInUnit writes a count back when the unit changes. Text that fails
 * to parse leaves the count alone, so the last good value survives half-typed input.
 */
#include "ui/dialogs/newimage/size_units.h"

#include <QComboBox>
#include <QLineEdit>

#include <algorithm>

#include "core/util/numeric.h"

void fillUnitCombo(QComboBox* combo)
{
    if (!combo)
        return;
    combo->addItem(QStringLiteral("pixel"));
    combo->addItem(QStringLiteral("cm"));
    combo->addItem(QStringLiteral("inch"));
}

int resolutionFromText(const QString& text)
{
    bool ok = false;
    const int dpi = text.toInt(&ok, 10);
    if (!ok || dpi < kMinTypedDpi)
        return kMinTypedDpi;
    return std::min(dpi, kMaxTypedDpi);
}

bool pixelsFromText(const QString& text, int resolution, int kind, int& pixels)
{
    bool ok = false;
    switch (kind) {
    case kSizeUnitPixel: {
        const int number = text.toInt(&ok, 10);
        if (!ok)
            return false;
        // Capped above but not below, so "0" gives 0 here, while a converted length is raised to
        // at least 1.
        pixels = std::min(number, kMaxSizePixels);
        return true;
    }
    case kSizeUnitCm:
    case kSizeUnitInch: {
        const double number = text.toDouble(&ok);
        if (!ok)
            return false;
        const int converted =
            kind == kSizeUnitCm ? CmToPixelsInt(number, resolution) : InchToPixelsInt(number, resolution);
        pixels = std::clamp(converted, 1, kMaxSizePixels);
        return true;
    }
    default:
        return false;
    }
}

void pixelsFromEdit(int& value, int resolution, int kind, QLineEdit* edit)
{
    if (!edit)
        return;
    const QString text = edit->text();
    if (!pixelsFromText(text, resolution, kind, value))
        return;
    // The text is read again because 20000 may also have been typed exactly, and such text needs
    // no rewriting.
    if (kind == kSizeUnitPixel && value == kMaxSizePixels && text.toInt(nullptr, 10) > kMaxSizePixels)
        edit->setText(QString::number(kMaxSizePixels));
}

QString pixelsInUnitText(int pixels, int resolution, int kind)
{
    switch (kind) {
    case kSizeUnitPixel:
        return QString::number(pixels);
    case kSizeUnitCm:
    case kSizeUnitInch: {
        const double length = kind == kSizeUnitCm ? PixelsToCm(pixels, resolution) : PixelsToInch(pixels, resolution);
        // Truncated, not rounded: 1600 pixels at 350 dpi are 4.571 inch and give "4.57".
        return QString::number(TruncToInt(length * 100.0) / 100.0, 'g', 6);
    }
    default:
        return QString();
    }
}

void showPixelsInUnit(int pixels, int resolution, int kind, QLineEdit* edit)
{
    if (!edit || kind < kSizeUnitPixel || kind > kSizeUnitInch)
        return;
    edit->setText(pixelsInUnitText(pixels, resolution, kind));
}
