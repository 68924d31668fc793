#pragma once
// Screentones: 1-bit dot patterns that turn an 8-bit tone (0 white .. 255 full ink) into printed-looking
// halftone screens.
//
// CToneSet holds the 256 cell patterns of one screen (kind 1 round dots on a 45-degree checkerboard of
// cells, 2 horizontal lines, 3 vertical lines) built for a line count and a resolution; levels whose
// patterns have the same number of set pixels switch whole cells between the neighbouring patterns in
// 8 x 8 Bayer order. CTonePattern is the tone test of the gradient and texture fills: the pattern set or
// one of four threshold rules. Coordinates are non-negative; the tests only read and may run from
// parallel tasks.

#include <cstdint>
#include <vector>

#include "core/image/image.h"
#include "core/raster/disc_geometry.h"

class CToneSet {
public:
    static constexpr int kLevels = 256;

    CToneSet() { Init(); }
    ~CToneSet() { Free(); }
    CToneSet(const CToneSet&) = delete;
    CToneSet& operator=(const CToneSet&) = delete;

    // The Bayer matrix, no patterns, 1 x 1 cells, kind 0.
    void Init();
    // Deletes the patterns; kind and cell size stay.
    void Free();
    // Builds the 256 patterns of a screen: kind 1, 2 or 3 (others build nothing and free the set), lines
    // per inch and dots per inch. False when the patterns cannot be allocated (the set is then freed).
    bool Build(int kind, double lines, int dpi);
    // Whether canvas pixel (x, y) is ink at tone level 0..255: 0 never, 255 always, else the pattern's bit.
    // x and y must not be negative (callers shift by whole screen periods); debug builds assert it.
    uint8_t DotAt(int x, int y, int level) const;

    int GetKind() const { return m_kind; }
    int GetCellWidth() const { return m_cellWidth; }
    int GetCellHeight() const { return m_cellHeight; }
    bool IsBuilt() const { return m_tonePatterns != nullptr; }
    // The pattern of a level, or null when none is built.
    const koru::CImage1* GetPattern(int level) const;
    int GetLevelFirst(int level) const { return m_levelFirst[level & 255]; }
    int GetLevelNext(int level) const { return m_levelNext[level & 255]; }
    int GetLevelBlend(int level) const { return m_levelBlend[level & 255]; }
    int GetBayer(int index) const { return m_bayer8[index & 63]; }

private:
    int32_t m_bayer8[64] = {};
    int32_t m_levelFirst[kLevels] = {};
    int32_t m_levelNext[kLevels] = {};
    int32_t m_levelBlend[kLevels] = {};
    koru::CImage1* m_workPatterns = nullptr;
    koru::CImage1* m_tonePatterns = nullptr;
    int32_t m_cellWidth = 1;
    int32_t m_cellHeight = 1;
    int32_t m_kind = 0;
};

// The halftone pattern set of an 8-bit layer.
using CHalftonePatterns = CToneSet;

// The screentone pattern set the view options hold.
class CTonePattern;
using CScreentoneSet = CTonePattern;
using CScreentone = CTonePattern;

class CTonePattern {
public:
    CTonePattern();
    ~CTonePattern();
    CTonePattern(const CTonePattern&) = delete;
    CTonePattern& operator=(const CTonePattern&) = delete;

    // 0 the pattern set (round dots at lines and dpi), 1 threshold at 128, 2 4 x 4 Bayer matrix, 3 row ramp,
    // 4 column ramp; other modes only store the mode.
    void SetToneMode(int mode);
    // Whether (x, y) is ink at tone level 0..255.
    bool ToneDotAt(int x, int y, int level) const;

    int GetMode() const { return m_mode; }
    int GetCellSize() const { return m_cellSize; }
    const CToneSet& GetToneSet() const { return m_toneSet; }
    // The screen of mode 0, used from the next SetToneMode (0).
    void SetScreen(int lines, int dpi) { m_lines = lines; m_dpi = dpi; }
    int GetLines() const { return m_lines; }
    int GetDpi() const { return m_dpi; }

private:
    int32_t m_cellSize = 0;
    int32_t m_mode = 0;
    std::vector<int32_t> m_matrix;
    CToneSet m_toneSet;
    int32_t m_lines = 60;
    int32_t m_dpi = 600;
};

// A disc drawn into a 1-bit image with colour bit 0 of params.colour, on the disc geometry of the brush
// rasterisers: for radii above 3 a pixel whose top-left corner lies inside r - 2 or whose four corners lie
// inside is set and one with no corner inside is skipped (1/8-pixel corner test); every other pixel is
// set when its sub-sampled coverage on the params' grid reaches 128/255. False when the disc draws
// nothing (disc_geometry.h) or misses the image.
bool DrawDiscAA1(const TDabParams8& params, koru::CImage1& image, const TDisc& disc);
