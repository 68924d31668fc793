/*
 * Keeps the state of an HSV picker and repaints it into images. A layout for a widget size builds
 * the hue bar or the hue ring, and the saturation/value square is then filled for the current hue.
 * Mouse and colour input change the hue row or angle and the position in the square, then call
 * refresh, and render puts the prepared images together in the view. The picked colour is read
 * back from the square itself, so the markers go on copies or on the finished frame. Until a
 * layout has succeeded, input moves no marker and render fills the view with the background.
 */
#include "ui/panels/color_swatch_grid.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/blend/blend_context.h"
#include "core/blend/blend_mode.h"
#include "core/image/pixel_helpers.h"
#include "core/raster/disc_plain.h"
#include "core/util/color_convert.h"
#include "core/util/numeric.h"

namespace {

constexpr double kPickerTwoPi = 6.283185307179586;

// The 8-bit mix of the colour bytes toward b by e; the alpha byte is a's.
inline uint32_t PickerMix(uint32_t a, uint32_t b, uint32_t e)
{
    uint32_t out = a & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        // Adding 1 and folding the high byte back in divides by 255 without a division. For 255
        // toward 0 by 128, t is 32386, 126 + 32386 is 32512, and the shift gives 127. The ends are
        // exact: e = 0 returns a's byte, e = 255 returns b's.
        const uint32_t t = ((a >> shift) & 0xFFu) * (255u - e) + ((b >> shift) & 0xFFu) * e + 1u;
        out |= ((((t >> 8) + t) >> 8) & 0xFFu) << shift;
    }
    return out;
}

uint32_t PickerHueColour(double degrees)
{
    // HsvToRgb fills the bytes blue first, so red is taken from index 2 when the pixel is packed.
    uint8_t bgr[4] = {0, 0, 0, 0xFF};
    HsvToRgb(float(degrees), 1.0f, 1.0f, bgr);
    return 0xFF000000u | uint32_t(bgr[2]) << 16 | uint32_t(bgr[1]) << 8 | bgr[0];
}

// An angle of atan2 taken into 0..2 pi.
inline double PickerAngle(double a) { return a < 0.0 ? a + kPickerTwoPi : a; }

// Squared distance over the three colour bytes, at most 3 * 255 * 255 = 195075. Alpha plays no
// part, and no root is needed because the results are just compared.
inline int64_t PickerDistance(uint32_t p, uint32_t c)
{
    const int db = int(p & 0xFF) - int(c & 0xFF);
    const int dg = int((p >> 8) & 0xFF) - int((c >> 8) & 0xFF);
    const int dr = int((p >> 16) & 0xFF) - int((c >> 16) & 0xFF);
    return int64_t(db) * db + int64_t(dg) * dg + int64_t(dr) * dr;
}

inline int PickerClamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

void BuildSatValSquare(koru::CImage32& image, uint32_t hueColour)
{
    const int w = image.Width();
    const int h = image.Height();
    if (w < 1 || h < 1)
        return;
    hueColour |= 0xFF000000u;
    // The blend of each inner column, the same in every row.
    std::vector<uint32_t> columnBlend(size_t(w), 0u);
    // Dividing by w rather than w - 1 is enough here, because the two outer columns are written
    // separately with the exact end colours. In a square 256 wide, column 128 gets 127.
    for (int x = 1; x < w - 1; ++x)
        columnBlend[size_t(x)] = uint32_t((255 * x) / w);
    for (int y = 0; y < h; ++y) {
        uint32_t* row = image.RowAddress(y);
        // A y above 0 implies h > 1, so the division by h - 1 cannot be by zero.
        const uint32_t e = y > 0 ? uint32_t(double(y) / double(h - 1) * 255.0) : 0u;
        uint32_t left = y > 0 ? PickerMix(0xFFFFFFFFu, 0xFF000000u, e) : 0xFFFFFFFFu;
        uint32_t right = y > 0 ? PickerMix(hueColour, 0xFF000000u, e) : hueColour;
        if (y == h - 1)
            left = right = 0xFF000000u;
        // In an image one row high, row 0 is also the last row and has just been made black. This
        // puts white back at the left end, so it must follow the test above.
        if (y == 0 && h == 1)
            left = 0xFFFFFFFFu;
        row[0] = left;
        for (int x = 1; x < w - 1; ++x)
            row[x] = PickerMix(left, right, columnBlend[size_t(x)]);
        // With a single column, row[0] already holds the left colour and must not be overwritten
        // by the right one.
        if (w > 1)
            row[w - 1] = right;
    }
}

void DrawPickerMarker(koru::CImage32& image, int x, int y, double scale)
{
    // The pixel is read before the discs go down, since they cover it. It then decides the ring's
    // grey and fills the middle.
    uint32_t p = 0;
    if (x >= 0 && y >= 0 && x < image.Width() && y < image.Height())
        image.GetPixel(&p, x, y);
    uint32_t ring = 0xFFD0D0D0u;
    const uint32_t luma = koru::GetLuma32(&p);
    // From luma 160 to 255 the ring goes from 0xD0 down to 0x80. Luma 200 gives a blend of 40 *
    // 255 / 95 = 107 and a grey of 174.
    if (luma >= 160)
        ring = PickerMix(ring, 0xFF808080u, (luma - 160) * 255 / 95);
    // The discs go from large to small, each covering the middle of the one before. That leaves a
    // grey ring 1 wide and a white ring 2 wide, times the scale.
    DrawDiscAA32(image, x, y, 7.0 * scale, ring, 255);
    DrawDiscAA32(image, x, y, 6.0 * scale, 0xFFFFFFFFu, 255);
    DrawDiscAA32(image, x, y, 4.0 * scale, p, 255);
}

void CColorSwatchGrid::resize(int w, int h, double s)
{
    m_scale = s;
    if (w < 1 || h < 1)
        return;
    m_view.Resize(w, h);
    const int b = int(20.0 * s);
    // The gap of 4 pixels between square and bar does not scale. At w = 200 and s = 1 the square
    // is 176 wide and the bar starts at 180. The width test below applies in wheel mode too.
    const int q = w - b - 4;
    if (q < 1)
        return;
    m_barWidth = b;
    if (m_mode == kModeBar) {
        m_squareRect = TRect(0, 0, q, h);
        m_hueRect = TRect(w - b, 0, b, h);
        m_square.Resize(q, h);
        m_squareView.Resize(q, h);
        m_hueBar.Resize(b, h);
        m_hueBarView.Resize(b, h);
        for (int y = 0; y < h; ++y) {
            // Hue falls from 360 in the top row. In a bar 180 high, row 45 has hue 270. setColor
            // inverts this formula, so the two must change together.
            const uint32_t c = PickerHueColour(360.0 - 360.0 * y / h);
            uint32_t* row = m_hueBar.RowAddress(y);
            std::fill(row, row + b, c);
        }
        m_hueRow = PickerClamp(m_hueRow, 0, h - 1);
    }
    else {
        const int m = std::min(w, h);
        const int half = m / 2;
        // The ring is a tenth of the side but at least 18 pixels: 30 for a side of 300, 18 for a
        // side of 100.
        const int t = std::max(18, m / 10);
        m_ringSize = m;
        m_ringThickness = t;
        m_ringMask.Resize(m, m);
        m_ringMask.Fill(0);
        TDabParams8 disc;
        disc.colour = 255;
        // A full disc with a smaller disc of value 0 drawn over it leaves the ring, with both
        // edges antialiased in the mask.
        DrawDiscAA8(disc, m_ringMask, TDisc{double(half), double(half), double(half)});
        disc.colour = 0;
        DrawDiscAA8(disc, m_ringMask, TDisc{double(half), double(half), double(half - t)});
        // 1.43 is slightly more than the square root of 2, so the square's corners stay inside the
        // ring. For m = 300 the inner radius is 120, k is 167 and a corner lies about 118 from the
        // centre. A wheel too small for that still gets one pixel.
        const int k = std::max(1, int((half - t) / 1.43 * 2.0));
        m_square.Resize(k, k);
        m_squareView.Resize(k, k);
        m_ringImage.Resize(m, m);
        m_ringImage.Fill(0);
        for (int y = 0; y < m; ++y) {
            const uint8_t* mask = m_ringMask.RowAddress(y);
            uint32_t* row = m_ringImage.RowAddress(y);
            for (int x = 0; x < m; ++x) {
                if (!mask[x])
                    continue;
                // Rows count downward, so the angle grows clockwise on screen: right of the centre
                // is 0 degrees, straight below it is 90.
                const double hue = PickerAngle(Atan2Safe(y - half, x - half)) * 360.0 / kPickerTwoPi;
                // The mask value becomes the alpha, so the ring's soft edges blend with the
                // background in render.
                row[x] = (PickerHueColour(hue) & 0xFFFFFFu) | uint32_t(mask[x]) << 24;
            }
        }
        m_squareRect = TRect(half - k / 2, half - k / 2, k, k);
    }
    // A smaller layout may leave the old position outside the square. Both sides are at least 1
    // here, so the range is valid.
    m_posX = PickerClamp(m_posX, 0, m_squareRect.w - 1);
    m_posY = PickerClamp(m_posY, 0, m_squareRect.h - 1);
    // Must be set before refresh or reset, because refresh returns at once without it. A hue and
    // position set by the user survive a new size; otherwise the start state is restored.
    m_laidOut = true;
    if (m_userSet)
        refresh(true);
    else
        reset();
}

// The stored colour and the user-set flag are left as they are.
void CColorSwatchGrid::reset()
{
    m_dragSquare = m_dragHue = false;
    m_hueRow = 0;
    m_hueAngle = 0.0;
    m_posX = 0;
    m_posY = std::max(0, m_squareRect.h - 1);
    refresh(true);
}

uint32_t CColorSwatchGrid::HueBarColour(int row) const
{
    // Column 0 stands for its whole row, which has one colour. A row outside the bar, or an empty
    // bar, gives opaque red.
    if (m_hueBar.Width() < 1 || row < 0 || row >= m_hueBar.Height())
        return 0xFFFF0000u;
    return *m_hueBar.PixelAt(0, row);
}

// The angle passes through whole pixels on the ring's outer radius, so the hue moves in pixel
// steps. With a ring of 300, an angle of 0.5 (28.65 degrees) lands on (131, 71) and gives about
// 28.46.
double CColorSwatchGrid::wheelHue() const
{
    const int half = m_ringSize / 2;
    const int x = int(std::cos(m_hueAngle) * half);
    const int y = int(std::sin(m_hueAngle) * half);
    return PickerAngle(Atan2Safe(y, x)) * 360.0 / kPickerTwoPi;
}

uint32_t CColorSwatchGrid::WheelHueColour() const { return PickerHueColour(wheelHue()); }

void CColorSwatchGrid::ringMarkerPosition(int* x, int* y) const
{
    const int half = m_ringSize / 2;
    // Half the thickness in from the outer edge, the middle of the ring: radius 135 for a ring of
    // 300 with thickness 30.
    const int r = half - (m_ringThickness >> 1);
    *x = half + int(std::cos(m_hueAngle) * r);
    *y = half + int(std::sin(m_hueAngle) * r);
}

void CColorSwatchGrid::refresh(bool rebuildHue)
{
    if (!m_laidOut)
        return;
    if (m_mode == kModeBar) {
        if (rebuildHue || m_dragHue)
            BuildSatValSquare(m_square, HueBarColour(m_hueRow));
        // The marker goes on a copy, since mouseMove reads the picked colour from m_square. In
        // wheel mode render draws both markers instead.
        m_squareView.Copy(m_square);
        DrawPickerMarker(m_squareView, m_posX, m_posY, m_scale);
        m_hueBarView.Copy(m_hueBar);
        DrawPickerMarker(m_hueBarView, m_barWidth / 2, m_hueRow, m_scale);
    }
    else {
        if (rebuildHue || m_dragHue)
            BuildSatValSquare(m_square, WheelHueColour());
        m_squareView.Copy(m_square);
    }
}

void CColorSwatchGrid::render(uint32_t background)
{
    if (!m_laidOut || m_mode == kModeBar) {
        m_view.Fill(background);
        if (m_laidOut) {
            m_view.CopyImage(m_squareRect.x, m_squareRect.y, m_squareView);
            m_view.CopyImage(m_hueRect.x, m_hueRect.y, m_hueBarView);
        }
        return;
    }
    // The discs of the markers need contiguous pixels: the wheel is put together in a frame first.
    m_frame.Resize(m_view.Width(), m_view.Height());
    m_frame.Fill(background);
    TBlendContext32 ctx = InitBlendParams32(kOpNormalLocked);
    ctx.opacity = 255;
    m_frame.Blt(&ctx, 0, 0, m_ringImage);
    m_frame.CopyImage(m_squareRect.x, m_squareRect.y, m_squareView);
    int rx = 0, ry = 0;
    ringMarkerPosition(&rx, &ry);
    DrawPickerMarker(m_frame, rx, ry, m_scale);
    // Drawn in the frame, this marker may reach past the square's edge; in bar mode it is confined
    // to the square's own image.
    DrawPickerMarker(m_frame, m_squareRect.x + m_posX, m_squareRect.y + m_posY, m_scale);
    m_view.CopyImage(0, 0, m_frame);
}

bool CColorSwatchGrid::InSquare(int x, int y) const { return m_laidOut && m_squareRect.Contains(x, y); }

void CColorSwatchGrid::mousePress(int x, int y)
{
    // Set even for a press that hits nothing, so a later resize keeps the position instead of
    // resetting it.
    m_userSet = true;
    if (InSquare(x, y))
        m_dragSquare = true;
    if (m_laidOut) {
        if (m_mode == kModeBar) {
            if (m_hueRect.Contains(x, y))
                m_dragHue = true;
        }
        else {
            const int half = m_ringSize / 2;
            const double dx = x - half, dy = y - half;
            const int d = int(std::sqrt(dx * dx + dy * dy));
            // The distance is cut to a whole number first. For half = 150 and thickness 30,
            // distances 122 to 150 count as the ring.
            if (half - m_ringThickness + 1 < d && d < half + 1)
                m_dragHue = true;
        }
    }
    mouseMove(x, y);
}

void CColorSwatchGrid::mouseMove(int x, int y)
{
    if (!m_laidOut)
        return;
    // Clamping lets a drag that leaves the square continue along its nearest edge.
    const int cx = PickerClamp(x - m_squareRect.x, 0, m_squareRect.w - 1);
    const int cy = PickerClamp(y - m_squareRect.y, 0, m_squareRect.h - 1);
    if (m_mode == kModeBar) {
        if (m_dragSquare) {
            m_posX = cx;
            m_posY = cy;
            refresh(false);
        }
        if (m_dragHue) {
            // The square and the bar share top and height in bar mode, so the row clamped for the
            // square serves the bar as well.
            m_hueRow = cy;
            refresh(true);
        }
    }
    else {
        if (m_dragHue) {
            const int half = m_ringSize / 2;
            m_hueAngle = Atan2Safe(y - half, x - half);
            refresh(true);
        }
        if (m_dragSquare) {
            m_posX = cx;
            m_posY = cy;
            refresh(false);
        }
    }
    // Read after the refresh calls, so the pixel already has the new hue and position.
    uint32_t p = 0;
    m_square.GetPixel(&p, m_posX, m_posY);
    m_colour = p | 0xFF000000u;
}

// The scan overwrites m_square with the candidate hue, so the caller must rebuild it afterwards.
// best carries over between calls, and the strict comparison keeps the first of equal pixels; the
// outputs change on an improvement alone.
bool CColorSwatchGrid::NearestInSquare(uint32_t hueColour, uint32_t colour, int64_t* best, int* bestX, int* bestY)
{
    BuildSatValSquare(m_square, hueColour);
    const int w = m_square.Width(), h = m_square.Height();
    if (w < 1 || h < 1)
        return false;
    bool improved = false;
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = m_square.RowAddress(y);
        for (int x = 0; x < w; ++x) {
            const int64_t d = PickerDistance(row[x], colour);
            if (d < *best) {
                *best = d;
                *bestX = x;
                *bestY = y;
                improved = true;
            }
        }
    }
    return improved;
}

void CColorSwatchGrid::setColor(uint32_t colour)
{
    m_userSet = true;
    m_colour = colour;
    float h = 0.0f, s = 0.0f, v = 0.0f;
    RgbToHsv(colour, h, s, v);
    if (!m_laidOut)
        return;
    int64_t best = INT64_MAX;
    int bx = m_posX, by = m_posY;
    if (m_mode == kModeBar) {
        const int rows = m_hueBar.Height();
        if (rows < 1)
            return;
        // Inverse of the bar's hue formula, give or take a row: hue 270 in 180 rows gives 44,
        // while the bar has it in row 45. The search two rows either way covers the rounding.
        const int r0 = rows - int(h / 360.0 * rows) - 1;
        int bestRow = m_hueRow;
        for (int r = r0 - 2; r <= r0 + 2; ++r) {
            // Hue is circular, so rows past an end wrap to the other one: row -2 of 180 becomes
            // 178.
            const int row = ((r % rows) + rows) % rows;
            if (NearestInSquare(HueBarColour(row), colour, &best, &bx, &by))
                bestRow = row;
        }
        m_hueRow = bestRow;
    }
    else {
        m_hueAngle = h / 360.0 * kPickerTwoPi;
        NearestInSquare(WheelHueColour(), colour, &best, &bx, &by);
    }
    m_posX = bx;
    m_posY = by;
    // The rebuild is required: m_square still holds the last hue tried, which need not be the best
    // one.
    refresh(true);
}
