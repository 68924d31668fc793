#pragma once
// The text of a text layer or a text object and, for a layer, its position on the canvas.

#include <QString>
#include <QStringList>

#include <cstdint>

#include "core/image/rect.h"
#include "core/tile/tiled_image.h"

class CTextObject {
public:
    enum : int { kUnitPoint = 0, kUnitPixel = 1 };
    enum : int { kAlignTop = 0, kAlignCenter = 1, kAlignBottom = 2 };

    void Assign(const CTextObject& other) { *this = other; }
    // The lines joined by line feeds.
    QString Text() const { return lines.join(QLatin1Char('\n')); }

    QString font;             // face name
    int32_t charset = 0;
    bool bold = false;
    bool italic = false;
    bool strike = false;
    bool underline = false;
    bool column = false;      // vertical layout
    int32_t unit = kUnitPoint;  // of size, charSpacing and lineSpacing
    double size = 10.0;
    double charSpacing = 0.0;
    double lineSpacing = 0.0;
    int32_t align = kAlignTop;
    double angle = 0.0;       // radians
    uint32_t edgeColour = 0xFFFFFFFFu;   // first edge
    uint32_t edgeColour2 = 0xFF000000u;  // second, outer edge
    int32_t edgeWidth = 0;    // pixels; 0 = no edge
    int32_t edgeWidth2 = 0;
    QStringList lines;
};

struct TLayerText {
    CTextObject text;
    int tofsx = 0;  // canvas pixels of the text's top-left corner
    int tofsy = 0;
    bool antialias = true;  // the text is drawn anti-aliased

    void Assign(const TLayerText& other)
    {
        text.Assign(other.text);
        tofsx = other.tofsx;
        tofsy = other.tofsy;
        antialias = other.antialias;
    }
    void MoveTextBy(int dx, int dy)
    {
        tofsx += dx;
        tofsy += dy;
    }
    int GetTextOffsetX() const { return tofsx; }
    int GetTextOffsetY() const { return tofsy; }
    void SetTextOffset(int x, int y)
    {
        tofsx = x;
        tofsy = y;
    }
    // The area the rendered image covers.
    TRect GetTextRect(const koru::CImageTile32& image) const
    {
        return TRect(tofsx, tofsy, image.Width(), image.Height());
    }
};
