// Screentone pattern sets and tone tests.

#include "render/base/halftone_patterns.h"

#include <algorithm>
#include <bitset>
#include <cassert>
#include <cmath>
#include <cstring>
#include <new>

using namespace koru;

namespace {

// Cells above this side are refused: the disc series alone would take seconds and hundreds of MiB.
constexpr int kMaxCell = 1024;

// Set pixels of a 1-bit image, row padding left out.
int CountSetPixels(const CImage1& img)
{
    const int w = img.Width(), full = w >> 3, rest = w & 7;
    int n = 0;
    for (int y = 0; y < img.Height(); ++y) {
        const uint8_t* row = img.RowAddress(y);
        for (int i = 0; i < full; ++i)
            n += int(std::bitset<8>(row[i]).count());
        // Pixel x sits in bit x & 7, so the low rest bits are the row's last pixels: width 19
        // gives two full bytes and mask 7 for pixels 16 to 18.
        if (rest)
            n += int(std::bitset<8>(row[full] & ((1u << rest) - 1)).count());
    }
    return n;
}

// Every pixel flipped; row padding stays clear.
void Invert(CImage1& img)
{
    const int w = img.Width(), full = w >> 3, rest = w & 7;
    for (int y = 0; y < img.Height(); ++y) {
        uint8_t* row = img.RowAddress(y);
        for (int i = 0; i < full; ++i)
            row[i] = uint8_t(~row[i]);
        if (rest)
            row[full] = uint8_t(~row[full] & ((1u << rest) - 1));
    }
}

bool MakeBlank(CImage1& img, int n)
{
    if (!img.Resize(n, n) || img.Width() != n || img.Height() != n)
        return false;
    // Build draws its 1,024 discs into one reused image, and a disc only sets pixels, so the
    // previous one must be wiped here.
    img.Fill(0);
    return true;
}

// The fill order of an n x n cell: each next pixel the clear one nearest to (farthest from) the cell
// centre, the first in row-major order on ties.
std::vector<int> FillOrder(int n, bool farthestFirst)
{
    // Distances run from pixel centres to the cell centre. For n = 4 the four middle pixels get
    // 0.5 and the corners 4.5.
    const double c = n / 2.0;
    std::vector<double> d(size_t(n) * n);
    for (int row = 0; row < n; ++row)
        for (int col = 0; col < n; ++col)
            d[size_t(row) * n + col] = (col + 0.5 - c) * (col + 0.5 - c) + (row + 0.5 - c) * (row + 0.5 - c);
    std::vector<int> order(d.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    // The squared distances are exact in double, so symmetric pixels tie exactly and the stable
    // sort leaves them in row-major order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return farthestFirst ? d[size_t(a)] > d[size_t(b)] : d[size_t(a)] < d[size_t(b)];
    });
    return order;
}

// Pattern i of a series: the first trunc(i / 128 x n^2) pixels of the fill order set.
bool OrderedPattern(CImage1& img, int n, const std::vector<int>& order, int i)
{
    if (!MakeBlank(img, n))
        return false;
    // With n = 8, pattern 64 sets 32 pixels and pattern 127 sets 63. Callers pass i below 128, so
    // count stays under n * n and the order is not overrun.
    const int count = int(double(i) / 128.0 * double(n) * double(n));
    for (int k = 0; k < count; ++k)
        img.SetPixel(order[size_t(k)] % n, order[size_t(k)] / n, 1);
    return true;
}

// Disc image i of the 1,024 of an n x n cell.
bool DiscPattern(CImage1& img, int n, int i)
{
    if (!MakeBlank(img, n))
        return false;
    TDabParams8 params;
    params.colour = 1;
    params.gridSize = 20;
    // The radius runs from 0 to 1.1 times half the cell's diagonal; for n = 20 that is 15.6
    // against a half diagonal of 14.1, so the largest disc covers the corners too.
    const double r = double(i) / 1023.0 * 0.5 * std::sqrt(2.0) * 1.1 * n;
    // The centre lies off the cell's middle, so mirrored pixels differ in distance and coverage
    // grows in finer steps. A disc that draws nothing leaves a valid blank cell, so the result is
    // not checked.
    DrawDiscAA1(params, img, TDisc{n / 2.0 + 0.25, n / 2.0 + 1.0 / 6.0, r});
    return true;
}

// Bit (x, y) of a pattern; x and y lie inside it.
inline uint8_t PatternBit(const CImage1& img, int x, int y)
{
    return (img.Pixels()[size_t(y) * size_t(img.Stride()) + size_t(x >> 3)] >> (x & 7)) & 1;
}

}  // namespace

// ---- CToneSet ----

void CToneSet::Init()
{
    // The 8 x 8 Bayer matrix by doubling (0 2 / 3 1): M2n = (4M 4M+2 / 4M+3 4M+1).
    int m[8][8] = {{0}};
    // Each pass reads an entry before overwriting it, so the doubling works in place. The first
    // row grows from 0 2 to 0 8 2 10, and after three passes the ranks 0 to 63 occur once each.
    for (int size = 1; size < 8; size *= 2)
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const int v = 4 * m[y][x];
                m[y][x] = v;
                m[y][x + size] = v + 2;
                m[y + size][x] = v + 3;
                m[y + size][x + size] = v + 1;
            }
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            m_bayer8[y * 8 + x] = m[y][x];
    Free();
    m_cellWidth = m_cellHeight = 1;
    m_kind = 0;
}

void CToneSet::Free()
{
    delete[] m_workPatterns;
    delete[] m_tonePatterns;
    // The null pointers make a second Free harmless and send DotAt to its plain threshold at 128.
    m_workPatterns = m_tonePatterns = nullptr;
}

const CImage1* CToneSet::GetPattern(int level) const
{
    // A negative level becomes a huge unsigned value, so one comparison rejects both ends of the
    // range.
    return m_tonePatterns && unsigned(level) < unsigned(kLevels) ? &m_tonePatterns[level] : nullptr;
}

bool CToneSet::Build(int kind, double lines, int dpi)
{
    // The kind is stored and the old patterns are dropped before the arguments are checked, so a
    // refused build leaves an empty set that reports the new kind.
    m_kind = kind;
    Free();
    // Written as a negation so that a NaN line count is refused as well.
    if (kind < 1 || kind > 3 || !(lines > 0.0) || dpi <= 0)
        return false;
    const double period = double(dpi) / lines;
    // Round dots sit on every second cell of a checkerboard, so neighbouring dots are a cell
    // diagonal apart and the side is the period over the square root of 2. At 600 dpi and 60 lines
    // the period is 10: side 7 for dots, 10 for lines.
    const double cellSize = std::round(kind == 1 ? period / std::sqrt(2.0) : period);
    // Tested as a double, before the conversion to int, which could not hold a huge or infinite
    // size.
    if (!(cellSize <= kMaxCell))
        return false;
    const int n = std::max(2, int(cellSize));
    m_workPatterns = new (std::nothrow) CImage1[kLevels];
    m_tonePatterns = new (std::nothrow) CImage1[kLevels];
    if (!m_workPatterns || !m_tonePatterns) {
        Free();
        return false;
    }
    bool ok = true;
    const int area = n * n;
    // Cells up to 15 x 15 grow pixel by pixel. Patterns 0 to 127 fill one colour of the
    // checkerboard from the middle; 128 to 255 start blank again and fill the other colour from
    // the corners inward.
    if (kind == 1 && area < 256) {
        const std::vector<int> nearest = FillOrder(n, false), farthest = FillOrder(n, true);
        for (int i = 0; i < 128; ++i) {
            ok &= OrderedPattern(m_workPatterns[i], n, nearest, i);
            ok &= OrderedPattern(m_workPatterns[128 + i], n, farthest, i);
        }
        for (int i = 0; i < kLevels; ++i)
            m_tonePatterns[i] = m_workPatterns[i];
    } else if (kind == 1) {
        // The coverage of every disc first, then each level's nearest disc drawn again.
        double coverage[1024];
        CImage1 disc;
        for (int i = 0; i < 1024 && ok; ++i) {
            ok &= DiscPattern(disc, n, i);
            coverage[i] = double(CountSetPixels(disc)) / double(area);
        }
        for (int i = 0; i < 128 && ok; ++i) {
            const double target = i / 127.0;
            int best = 0;
            // The strict comparison keeps the smallest disc among equally near ones, so level 0
            // stays blank.
            for (int k = 1; k < 1024; ++k)
                if (std::fabs(coverage[k] - target) < std::fabs(coverage[best] - target))
                    best = k;
            ok &= DiscPattern(m_workPatterns[i], n, best);
        }
        for (int i = 0; i < kLevels && ok; ++i) {
            if (i < 128) {
                m_tonePatterns[i] = m_workPatterns[i];
            } else {
                // The dark half mirrors the light half: level 128 inverts the full pattern 127 and
                // starts blank, level 255 inverts the blank pattern 0 and is full.
                m_tonePatterns[i] = m_workPatterns[255 - i];
                Invert(m_tonePatterns[i]);
            }
        }
    } else {
        // Lines: the first pixels in row order (kind 2) or column order (kind 3), more with each level.
        for (int i = 0; i < kLevels && ok; ++i) {
            CImage1& img = m_tonePatterns[i];
            ok &= MakeBlank(img, n);
            if (!ok)
                break;
            int count = 0;
            if (i == 255)
                count = area;
            else if (i > 0)
                while (count < area && 100 * i / 256 >= 100 * count / area)
                    ++count;
            for (int a = 0; a < count; ++a) {
                if (kind == 2)
                    img.SetPixel(a % n, a / n, 1);
                else
                    img.SetPixel(a / n, a % n, 1);
            }
        }
    }
    // The pattern assignments above report no failure, so a copy that did not get its pixels is
    // caught by its size.
    for (int i = 0; i < kLevels && ok; ++i)
        ok = m_tonePatterns[i].Width() == n && m_tonePatterns[i].Height() == n;
    if (!ok) {
        Free();
        return false;
    }
    m_cellWidth = m_tonePatterns[0].Width();
    m_cellHeight = m_tonePatterns[0].Height();

    // Runs of consecutive levels whose patterns set the same number of pixels.
    int counts[kLevels];
    for (int k = 0; k < kLevels; ++k)
        counts[k] = CountSetPixels(m_tonePatterns[k]);
    int first = 0;
    while (first < kLevels) {
        int next = first + 1;
        while (next < kLevels && counts[next] == counts[first])
            ++next;
        // The last run has no successor and uses 255. The division below stays valid because a run
        // of several levels starts below 255.
        const int stored = next < kLevels ? next : 255;
        for (int k = first; k < next; ++k) {
            m_levelFirst[k] = first;
            m_levelNext[k] = stored;
            // The blend is the level's position in its run in 64ths: for levels 128 to 130 it is
            // 0, 21 and 42. A run of one level gets -1.
            m_levelBlend[k] = next - first > 1 ? (k - first) * 64 / (stored - first) : -1;
        }
        first = next;
    }
    return true;
}

uint8_t CToneSet::DotAt(int x, int y, int level) const
{
    assert(x >= 0 && y >= 0);
    // The two end levels are settled before any lookup, which also keeps the level within the
    // table bounds below.
    if (level <= 0)
        return 0;
    if (level >= 255)
        return 1;
    if (!m_tonePatterns)
        return level >= 128 ? 1 : 0;
    const int cx = x / m_cellWidth, cy = y / m_cellHeight;
    int px = x % m_cellWidth, py = y % m_cellHeight;
    // Negative coordinates are not defined; in release builds they still read inside the patterns.
    px += px < 0 ? m_cellWidth : 0;
    py += py < 0 ? m_cellHeight : 0;
    const int b = m_levelBlend[level];
    if (m_kind == 1) {
        // Odd cells stay white until level 128 and even cells are solid from there on, so only one
        // colour of the checkerboard reads a pattern at a given level.
        if ((cx + cy) & 1) {
            if (level < 128)
                return 0;
        } else if (level >= 128) {
            return 1;
        }
        if (b <= 0)
            return PatternBit(m_tonePatterns[level], px, py);
        // Renumbers the active cells by column and diagonal so that 8 columns by 8 diagonals of
        // them meet all 64 Bayer ranks once. Indexing by cx and cy directly would reach only part
        // of the ranks.
        const int l = cx + (cx + cy) / 2;
        const int q = m_bayer8[(l & 7) + 8 * ((cy - l) & 7)];
        const int next = m_levelNext[level];
        // Pattern 128 is blank and meant for the other cells, and pattern 255 may lack some
        // pixels, so cells that switch to either go solid instead of reading it.
        if (next == 128 || next == 255) {
            if (b >= q)
                return 1;
            return PatternBit(m_tonePatterns[m_levelFirst[level]], px, py);
        }
        return PatternBit(m_tonePatterns[b < q ? m_levelFirst[level] : next], px, py);
    }
    if (b <= 0)
        return PatternBit(m_tonePatterns[level], px, py);
    // For line screens all cells take part. A blend of 21 gives the next pattern to the cells of
    // rank 0 to 21, 22 out of 64.
    const int q = m_bayer8[(cx & 7) + 8 * (cy & 7)];
    return PatternBit(m_tonePatterns[b < q ? m_levelFirst[level] : m_levelNext[level]], px, py);
}

// ---- CTonePattern ----

CTonePattern::CTonePattern()
{
    // The member initialisers have already run, so this builds the default screen of 60 lines at
    // 600 dpi.
    SetToneMode(0);
}

CTonePattern::~CTonePattern()
{
    m_toneSet.Free();
}

void CTonePattern::SetToneMode(int mode)
{
    m_mode = mode;
    switch (mode) {
    case 0:
        // A failed build is not reported; ToneDotAt then gets the set's threshold at 128.
        m_toneSet.Build(1, m_lines, m_dpi);
        break;
    case 2:
        m_cellSize = 4;
        m_matrix = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};
        break;
    case 3:
    case 4:
        m_cellSize = 4;
        m_matrix.assign(16, 0);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                m_matrix[size_t(x + 4 * y)] = mode == 3 ? x + 4 * y : 4 * x + y;
        break;
    default:
        break;
    }
}

bool CTonePattern::ToneDotAt(int x, int y, int level) const
{
    if (m_mode == 0)
        return m_toneSet.DotAt(x, y, level) != 0;
    if (m_mode == 1)
        return level >= 128;
    const int n = m_cellSize;
    // Modes without a matrix of their own use the one left by an earlier mode; if there is none
    // yet, nothing is ink.
    if (n <= 0 || m_matrix.size() < size_t(n) * n)
        return false;
    const int mx = ((x % n) + n) % n, my = ((y % n) + n) % n;
    // The 4 x 4 entries 0 to 15 become thresholds 0 to 240. Level 128 inks entries 0 to 7, half
    // the cell; level 0 inks none and level 255 all.
    const int threshold = std::min(255, n * n * m_matrix[size_t(mx + n * my)]);
    return level > threshold;
}

// ---- DrawDiscAA1 ----

bool DrawDiscAA1(const TDabParams8& params, CImage1& image, const TDisc& disc)
{
    TRect rect;
    if (!ClipDiscBounds(disc, image.Width(), image.Height(), &rect))
        return false;
    const TDiscGrid g(params.gridSize, params.stepX, params.stepY);
    const TDiscFixed f(disc, g.n);
    // An even colour gives bit 0, so the disc then clears pixels instead of setting them.
    const uint8_t bit = params.colour & 1;
    for (int j = rect.y; j < rect.y + rect.h; ++j) {
        const int64_t top8 = 8 * int64_t(j) - f.y8;
        const int64_t sy0 = int64_t(g.n) * j - f.yn;
        for (int i = rect.x; i < rect.x + rect.w; ++i) {
            // Small discs skip the corner shortcut and take the sub-sampled coverage for all their
            // pixels.
            if (!f.small) {
                const int k = DiscCorners8(f, 8 * int64_t(i) - f.x8, top8);
                if (k == 0)
                    continue;
                if (k == 4) {
                    image.SetPixelUnchecked(i, j, bit);
                    continue;
                }
            }
            if (DiscSubCoverage(g, int64_t(g.n) * i - f.xn, sy0, f.rnSq) >= 128)
                image.SetPixelUnchecked(i, j, bit);
        }
    }
    return true;
}
