#pragma once
// Unit, angle and integer helpers. Resolutions are integers in dots per inch.

#include <cstdint>

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 6.283185307179586;

double CmToPixels(double value, int dpi);
int CmToPixelsInt(double value, int dpi);
double MmToPixels(double value, int dpi);
double InchToPixels(double value, int dpi);
int InchToPixelsInt(double value, int dpi);
// 0 when dpi is 0.
double PixelsToCm(double value, int dpi);
double PixelsToMm(double value, int dpi);
double PixelsToInch(double value, int dpi);
// For the resolution fields of bitmap headers: 72 dpi gives 2835.
int DpiToPixelsPerMeter(int dpi);

double DegToRad(double deg);
double RadToDeg(double rad);
// Angle in radians of step i of n around a circle.
double StepAngle(int i, int n);
// atan2 with x = 0 giving pi/2, -pi/2 or 0 by the sign of y.
double Atan2Safe(double y, double x);
// v scaled to length 1; the old length. A zero vector stays as it is.
double Normalize2(double v[2]);

// Rounded half away from zero and clamped: 0..255 and 0..100.
// Cut toward zero into int range; NaN gives 0.
int TruncToInt(double v);

int PercentToByte(double p);
int ByteToPercent(double b);
// a mod m in 0..m-1 also for negative a; 0 when m is 0.
uint32_t PositiveModulo(int32_t a, uint32_t m);
// At most one bit set (so also 0).
bool IsPowerOfTwo(uint32_t v);
// Both coordinates on the 128-pixel tile grid.
bool IsTileAligned(int32_t x, int32_t y);
// A row of bits padded to 32 bits: its bytes (a multiple of 4) and the padding bits.
void GetPaddedRowBytes(int32_t bits, int32_t& bytes, int32_t& padBits);
