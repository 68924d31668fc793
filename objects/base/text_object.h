#pragma once
// The text of a text layer and its position on the canvas.

#include <QString>

#include "core/image/rect.h"
#include "core/tile/tiled_image.h"

class CTextObject {
public:
    void Assign(const CTextObject& other)
    {
        text = other.text;
        angle = other.angle;
    }

    QString text;
    double angle = 0.0;  // radians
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
