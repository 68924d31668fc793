#pragma once
// A gradient fill's drag and shape, and the geometry that turns a pixel position into an amount along the
// drag: a colour-table index 0..65535 (custom fill, real arithmetic, with antialiasing), or the 8-bit or
// 16-bit mixing amount of the two-colour fill (fixed point). The geometry is the drag's TGradientAxis.

#include <cstdint>

#include "tools/base/gradient.h"
#include "tools/base/gradient_axis.h"

struct TGradientShape {
    double x0 = 100.0, y0 = 100.0;  // drag start, layer pixels
    double x1 = 200.0, y1 = 150.0;  // drag end
    int32_t type = kGradientLinear;
    int32_t spread = kGradientPad;
    bool aa = true;
    bool protectAlpha = false;

    void Set(double startX, double startY, double endX, double endY, int32_t shapeType, int32_t shapeSpread)
    {
        x0 = startX, y0 = startY, x1 = endX, y1 = endY;
        type = shapeType;
        spread = shapeSpread;
    }
    // The axis of the drag; false when start and end coincide (nothing is drawn then).
    bool PrepareGeometry(TGradientAxis& geometry) const { return geometry.Set(x0, y0, x1, y1); }

    // The table index of pixel (x, y), or of a real point, for the shape's type and spread.
    int Evaluate(const TGradientAxis& geometry, int x, int y) const { return EvaluateAt(geometry, x, y); }
    int EvaluateAt(const TGradientAxis& geometry, double x, double y) const;
    // The raw parameter before the spread, truncated toward zero (64 bits: far pixels of short drags).
    int64_t RawIndexAt(const TGradientAxis& geometry, double x, double y) const;

    // The antialiased colour of pixel (x, y) from a 65,536-entry table: the corner colours when they agree
    // within 16 per channel, else the alpha-weighted mean of 10 x 10 samples.
    uint32_t SampleAA32(const TGradientAxis& geometry, const uint32_t* table, int x, int y) const;
    uint64_t SampleAA64(const TGradientAxis& geometry, const uint64_t* table, int x, int y) const;
    // The same given the table indices of the corners (x, y), (x + 1, y), (x, y + 1) and (x + 1, y + 1).
    uint32_t SampleAA32At(const TGradientAxis& geometry, const uint32_t* table, int x, int y, int i00, int i10,
                          int i01, int i11) const;
    uint64_t SampleAA64At(const TGradientAxis& geometry, const uint64_t* table, int x, int y, int i00, int i10,
                          int i01, int i11) const;
    // The table indices of the n pixels of row y from x.
    void EvaluateRow(const TGradientAxis& geometry, int x, int y, int n, int* out) const;
};

// The spread of a raw table parameter: pad clamps to 0..65535, repeat takes the low 16 bits, reflect runs
// back down on every odd period.
int ApplyGradientSpread(int64_t t, int32_t spread);

// ---- Two-colour amounts (fixed point) ----

// The linear coefficients in 16.16 fixed point, truncated; v = x A + y B + C in 64 bits.
struct TGradientLinearFixed {
    int64_t A = 0, B = 0, C = 0;

    explicit TGradientLinearFixed(const TGradientAxis& geometry);
    int64_t ValueAt(int x, int y) const { return int64_t(x) * A + int64_t(y) * B + C; }
};

// The amount 0..255 (8-bit, 32-bit and 1-bit targets) or 0..65535 (16-bit masks, 64-bit targets) of a
// linear value v.
int GradientLinearAmount8(int64_t v, int32_t spread);
int GradientLinearAmount16(int64_t v, int32_t spread);
// The amounts of n values v, v + step, v + 2 step, ...
void GradientLinearAmounts8(int64_t v, int64_t step, int n, int32_t spread, int* out);
void GradientLinearAmounts16(int64_t v, int64_t step, int n, int32_t spread, int* out);

// The radial amount 0..maximum (255 or 65535) about the integer centre (trunc x0, trunc y0), the same
// arithmetic for the serial and the tile-parallel fills.
class CGradientRadialFixed {
public:
    CGradientRadialFixed(const TGradientAxis& geometry, int maximum);
    int AmountAt(int x, int y, int32_t spread) const;
    // The amounts of the n pixels of row y from x.
    void AmountsRow(int x, int y, int n, int32_t spread, int* out) const;

private:
    int64_t m_cx, m_cy;
    int64_t m_d2;      // trunc(d squared), at least 1
    double m_length;
    int64_t m_maximum;
};
