#pragma once
// Tone adjustments: brightness and contrast, levels, tone curve, posterization and negative, each a
// lookup table built once per call and run through the table frame (colour_filter.h); the 1-bit
// negative walks the bounds itself. The brightness and contrast tables are core's
// (core/image/brightness_contrast.h), which the brush tips use as well.
//
// Table entry i is the new value of a channel whose old value is i: 256 bytes, or 65,536 values for
// 16-bit channels. Every entry is cut into its range; a value that is not a number gives 0.

#include <cstdint>

#include "core/image/brightness_contrast.h"
#include "core/tile/filter_area.h"
#include "core/tile/tiled_image.h"

// The levels of one channel, the first five on the scale 0..1.
struct TLevelParams {
    double inputLow = 0.0;     // black point
    double inputMiddle = 0.5;  // the dialog's middle handle; the tables do not read it
    double inputHigh = 1.0;    // white point
    double outputLow = 0.0;
    double outputHigh = 1.0;
    double gamma = 1.0;  // the exponent applied is 1 / gamma
};

// t = i / max held to inputLow..inputHigh, then trunc((((t - low) / (high - low))^(1 / gamma) x
// (outputHigh - outputLow) + outputLow) x max). An input high not above the input low gives a step at
// the input low (output low below it, output high from it on); a gamma that is not above 0 or not finite
// counts as 1e-3.
void MakeLevelsLut8(uint8_t* table, const TLevelParams& params);
void MakeLevelsLut16(uint16_t* table, const TLevelParams& params);
// Entry i = curve[i] truncated toward zero (256 and 65,536 values on the table's own scale).
void ConvertCurveLut8(uint8_t* table, const double* curve);
void ConvertCurveLut16(uint16_t* table, const double* curve);
// n levels spread evenly over 0..max: entry = trunc(trunc(i / (max / n)) x max / (n - 1)), at most max.
// Fewer than 2 levels count as 2.
void MakePosterizeLut8(uint8_t* table, int levels);
void MakePosterizeLut16(uint16_t* table, int levels);
// Entry i = max - i.
void MakeNegativeLut8(uint8_t* table);
void MakeNegativeLut16(uint16_t* table);

// ---- Entries: the image changed in place inside the area ----
// When a 16-bit table cannot be allocated the image stays as it was.
void BrightnessContrast32(const TFilterArea& area, koru::CImageTile32& image, int brightness, int contrast);
void BrightnessContrast64(const TFilterArea& area, koru::CImageTile64& image, int brightness, int contrast);
void BrightnessContrast8(const TFilterArea& area, koru::CImageTile8& image, int brightness, int contrast);
void Levels32(const TFilterArea& area, koru::CImageTile32& image, const TLevelParams& red, const TLevelParams& green,
              const TLevelParams& blue);
void Levels64(const TFilterArea& area, koru::CImageTile64& image, const TLevelParams& red, const TLevelParams& green,
              const TLevelParams& blue);
void Levels16(const TFilterArea& area, koru::CImageTile16& image, const TLevelParams& params);
void Levels8(const TFilterArea& area, koru::CImageTile8& image, const TLevelParams& params);
// Curves of 256 values (32 and 8 bits) or 65,536 values (64 bits).
void ToneCurve32(const TFilterArea& area, koru::CImageTile32& image, const double* red, const double* green,
                 const double* blue);
void ToneCurve64(const TFilterArea& area, koru::CImageTile64& image, const double* red, const double* green,
                 const double* blue);
void ToneCurve8(const TFilterArea& area, koru::CImageTile8& image, const double* curve);
void Posterize32(const TFilterArea& area, koru::CImageTile32& image, int levels);
void Posterize64(const TFilterArea& area, koru::CImageTile64& image, int levels);
void Posterize8(const TFilterArea& area, koru::CImageTile8& image, int levels);
void Negative32(const TFilterArea& area, koru::CImageTile32& image);
void Negative64(const TFilterArea& area, koru::CImageTile64& image);
void Negative16(const TFilterArea& area, koru::CImageTile16& image);
void Negative8(const TFilterArea& area, koru::CImageTile8& image);
// Every bit of the bounds inverted; with a selection only where its coverage is 128 or more (a threshold,
// not an opacity). Progress after each row, never obeyed; the image is compacted afterwards.
void Negative1(const TFilterArea& area, koru::CImageTile1& image);
