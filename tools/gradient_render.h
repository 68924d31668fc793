#pragma once
// The custom gradient renderers: the current gradient's colour table drawn into a 32-bit or 64-bit tiled
// image over an area, one 128 x 128 tile per parallel task. A pixel is drawn where the selection mask
// (canvas coordinates, the area's pixel plus the offset) is not 0, or everywhere without a mask; at full
// opacity, alpha-locked when the shape protects alpha, else source-over.

#include "core/image/rect.h"
#include "core/tile/tiled_image.h"
#include "core/util/progress.h"
#include "tools/base/gradient_lut.h"
#include "tools/gradient_shape.h"

class CTonePattern;

// False, nothing drawn, for a drag without length or a table that is empty or of the other width; false
// too when the progress callback stopped the run (tiles already drawn stay drawn). Tiles are created on
// the calling thread before the tasks start; the tasks only read the table.
bool GradientFillLut32(koru::CImageTile32& target, const koru::CImageTile8* selection, const TRect& area, int ox,
                       int oy, const TGradientShape& shape, const CGradientLut& table, TProgressFunc progress);
bool GradientFillLut64(koru::CImageTile64& target, const koru::CImageTile8* selection, const TRect& area, int ox,
                       int oy, const TGradientShape& shape, const CGradientLut& table, TProgressFunc progress);

// ---- Two-colour renderers ----
// colour 1 and colour 2 are ARGB (32-bit), 16-bit-channel ARGB (64-bit) or grey values (8, 16 and 1 bit);
// mode 0 mixes colour 1 towards colour 2 by the amount, mode 1 fades colour 1 out along the drag and
// mode 2 fades it in. A selection value scales the opacity (the 1-bit fill takes values of 128 and more).
// With protectAlpha the area shrinks to the target's used tiles. False for a drag without length, or when
// the progress callback stopped the fill; a conic shape draws nothing and gives true. The serial and
// tile-parallel members of a format give the same pixels.
bool GradientFill32(koru::CImageTile32& target, const koru::CImageTile8* selection, const TRect& area, int ox,
                    int oy, const TGradientShape& shape, uint32_t colour1, uint32_t colour2, int mode,
                    TProgressFunc progress);
bool GradientFillParallel32(koru::CImageTile32& target, const koru::CImageTile8* selection, const TRect& area,
                            int ox, int oy, const TGradientShape& shape, uint32_t colour1, uint32_t colour2,
                            int mode, TProgressFunc progress);
bool GradientFill64(koru::CImageTile64& target, const koru::CImageTile8* selection, const TRect& area, int ox,
                    int oy, const TGradientShape& shape, uint64_t colour1, uint64_t colour2, int mode,
                    TProgressFunc progress);
bool GradientFillParallel64(koru::CImageTile64& target, const koru::CImageTile8* selection, const TRect& area,
                            int ox, int oy, const TGradientShape& shape, uint64_t colour1, uint64_t colour2,
                            int mode, TProgressFunc progress);
bool GradientFill8(koru::CImageTile8& target, const koru::CImageTile8* selection, const TRect& area, int ox, int oy,
                   const TGradientShape& shape, uint8_t grey1, uint8_t grey2, int mode, TProgressFunc progress);
bool GradientFillParallel8(koru::CImageTile8& target, const koru::CImageTile8* selection, const TRect& area, int ox,
                           int oy, const TGradientShape& shape, uint8_t grey1, uint8_t grey2, int mode,
                           TProgressFunc progress);
bool GradientFill16(koru::CImageTile16& target, const koru::CImageTile8* selection, const TRect& area, int ox,
                    int oy, const TGradientShape& shape, uint16_t grey1, uint16_t grey2, int mode,
                    TProgressFunc progress);
bool GradientFillParallel16(koru::CImageTile16& target, const koru::CImageTile8* selection, const TRect& area,
                            int ox, int oy, const TGradientShape& shape, uint16_t grey1, uint16_t grey2, int mode,
                            TProgressFunc progress);
// Tone dots: mode 0 sets each pixel to the dot of the mixed grey level (it may clear dots); modes 1 and 2
// only add the dots of colour 1's faded level. Serial only; the area is not cut.
bool GradientFill1(koru::CImageTile1& target, const koru::CImageTile8* selection, const TRect& area, int ox, int oy,
                   const TGradientShape& shape, uint8_t grey1, uint8_t grey2, int mode, const CTonePattern& tone,
                   TProgressFunc progress);
