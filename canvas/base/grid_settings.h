#pragma once
// The canvas grid: its unit, the spacing of each unit, and the one-pixel grid shown when zoomed in. Every
// setter clamps, so a value from the grid dialog or the settings file is never taken as it stands.

#include <cstdint>

struct TGridSettings {
    enum : int32_t { kUnitPixels = 0, kUnitCm = 1, kUnitMm = 2, kUnitDivisions = 3 };

    int32_t unit = kUnitCm;
    bool visible = true;
    int32_t pixelX = 100, pixelY = 100;  // 5..1000
    double cmX = 1.0, cmY = 1.0;         // 0.1..100
    double mmX = 10.0, mmY = 10.0;       // 1..1000
    int32_t divX = 2, divY = 2;          // 1..100
    int32_t sub = 1;                     // 1..10; stored and saved, not drawn
    bool pixelGrid = true;               // a one-pixel grid when zoomed in far enough
    int32_t majorInterval = 8;           // every 8th pixel-grid line stronger, every 64th stronger still
    double pixelGridZoom = 6.0;          // the pixel grid shows from this zoom up

    bool IsVisible() const { return visible; }
    bool IsPixelGridOn() const { return pixelGrid; }
    double GetPixelGridZoom() const { return pixelGridZoom; }
    bool IsDivisionUnit() const { return unit == kUnitDivisions; }

    void SetCmX(double v) { cmX = ClampD(v, 0.1, 100.0); }
    void SetCmY(double v) { cmY = ClampD(v, 0.1, 100.0); }
    void SetMmX(double v) { mmX = ClampD(v, 1.0, 1000.0); }
    void SetMmY(double v) { mmY = ClampD(v, 1.0, 1000.0); }
    void SetPixelX(int v) { pixelX = ClampI(v, 5, 1000); }
    void SetPixelY(int v) { pixelY = ClampI(v, 5, 1000); }
    void SetDivX(int v) { divX = ClampI(v, 1, 100); }
    void SetDivY(int v) { divY = ClampI(v, 1, 100); }
    void SetSub(int v) { sub = ClampI(v, 1, 10); }

    // The unit setters under the main window's names: mode and both sizes, clamped.
    void SetPixel(int x, int y) { SetPixelGrid(x, y); }
    void SetCentimetre(double x, double y) { SetCmGrid(x, y); }
    void SetMillimetre(double x, double y) { SetMmGrid(x, y); }
    void SetDivision(int x, int y) { SetDivisionGrid(x, y); }
    void SetSubdivisions(int count) { SetSub(count); }
    void SetCm(double x, double y) { SetCmGrid(x, y); }
    void SetMm(double x, double y) { SetMmGrid(x, y); }
    void SetUnit(int value) { unit = value; }
    void SetPixelGrid(int x, int y)
    {
        unit = kUnitPixels;
        SetPixelX(x);
        SetPixelY(y);
    }
    void SetCmGrid(double x, double y)
    {
        unit = kUnitCm;
        SetCmX(x);
        SetCmY(y);
    }
    void SetMmGrid(double x, double y)
    {
        unit = kUnitMm;
        SetMmX(x);
        SetMmY(y);
    }
    void SetDivisionGrid(int x, int y)
    {
        unit = kUnitDivisions;
        SetDivX(x);
        SetDivY(y);
    }

    // Both centimetre spacings exactly 1 and one centimetre at dpi, times scale, at least 100 pixels: the
    // centimetre grid then adds tenth lines.
    bool ShowsCmTenths(double scale, int dpi) const;

private:
    // A NaN becomes the low end.
    static double ClampD(double v, double lo, double hi) { return v >= lo ? (v <= hi ? v : hi) : lo; }
    static int32_t ClampI(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }
};
