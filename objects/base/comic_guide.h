#pragma once
// The comic page guide of a document: trim (outer) and safe (inner) frame sizes, bleed and spine.

#include <string>
#include <vector>

#include "core/tile/tiled_image.h"

struct TComicGuide {
    enum : int { kUnitPixels = 0, kUnitCm = 1, kUnitInch = 2 };

    bool visible = false;
    bool present = false;      // a loaded file carried the guide
    bool spread = false;       // two-page spread
    double nuritashi = 0.3;    // bleed, cm
    double spineWidth = 0.0;   // cm
    double innerWidth = 5.0;   // lengths in the unit of their unit field
    double innerHeight = 5.0;
    double outerWidth = 10.0;
    double outerHeight = 10.0;
    int innerWidthUnit = kUnitCm;
    int innerHeightUnit = kUnitCm;
    int outerWidthUnit = kUnitCm;
    int outerHeightUnit = kUnitCm;

    // Outer size = the canvas in centimetres, inner size = that minus 3 cm (at least 0.1), all units cm.
    void SetDefaultsFromCanvas(int width, int height, int dpi);
    template <class TDocument>
    void InitFromCanvas(const TDocument& doc)
    {
        SetDefaultsFromCanvas(doc.GetWidth(), doc.GetHeight(), doc.GetDpi());
    }

    double GetInnerWidthPixels(int dpi) const;
    double GetInnerHeightPixels(int dpi) const;
    double InnerWidthPixels(int dpi) const { return GetInnerWidthPixels(dpi); }
    double InnerHeightPixels(int dpi) const { return GetInnerHeightPixels(dpi); }
    double GetOuterWidthPixels(int dpi) const;
    double GetOuterHeightPixels(int dpi) const;

    // The printers' marks of the page or spread centred in target, two pixels wide, opaque black.
    void DrawCropMarks(koru::CImageTile32& target, int dpi) const;
};

// One crop mark from (x0, y0) to (x1, y1).
struct TCropMarkLine {
    double x0, y0, x1, y1;
};
// The crop marks of the guide's page (twenty) or spread centred on (cx, cy): page lengths in pixels at the
// resolution times scale, every mark markLength long.
void BuildCropMarks(const TComicGuide& guide, int dpi, double cx, double cy, double scale, double markLength,
                    std::vector<TCropMarkLine>& out);

// A length in a guide unit converted to pixels: unit 1 cm, 2 inch, any other the value itself.
double ComicGuideLengthToPixels(double value, int unit, int dpi);

// The unit words of the guide in files: 0 "px", 2 "inch", any other code "cm"; back from the word,
// "px" 0, "inch" 2 and any other text 1.
std::string UnitToName(int unit);
int UnitFromName(const std::string& name);
inline std::string ComicGuideUnitName(int unit) { return UnitToName(unit); }
inline int ParseComicGuideUnit(const std::string& name) { return UnitFromName(name); }
