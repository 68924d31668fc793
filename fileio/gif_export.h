#pragma once
// What the animated GIF commands hand to the encoder: frame delays and RGBA bytes, and the conversion of an
// APNG file to an animated GIF.

#include <QString>

#include <cstdint>
#include <vector>

#include "core/image/image.h"

// Hundredths of a second for a picture held `held` animation frames at frameRate frames per second:
// held x (1 / frameRate x 100) in double precision, truncated (3 held frames at 3 fps give 99). A frame
// rate below 1 counts as 1; the result is cut to 0..65535.
int GetGifDelayOfHeldFrames(int held, int frameRate);
// Hundredths of a second for an APNG delay (numerator / denominator x 100, truncated, cut to 0..65535);
// -1 for a denominator of 0: such frames are left out of the conversion.
int GetGifDelayOfApngFrame(int numerator, int denominator);
// The 0xAARRGGBB pixels as R, G, B, A bytes, rows top to bottom; false when memory runs out.
bool PackGifRgba(const koru::CImage32& image, std::vector<uint8_t>& rgba);

// Steps through the APNG's frames with the chunk reader into an endlessly looping GIF of depth 8 with
// delta coding and no dithering, written by the save rule (an existing file keeps every byte on failure).
// Frames whose delay denominator is 0 are left out. False, with the reason in error when given, when the
// file cannot be read, the reader refuses it, it holds no frame to write, or the GIF cannot be written.
bool ConvertApngToGif(const QString& apngPath, const QString& gifPath, QString* error = nullptr);
