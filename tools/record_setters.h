#pragma once
// The one-field setters other parts of the program call by a record's first int field or its first flag
// byte: one typed setter per record, each naming the field it sets.

#include <cstdint>

#include "canvas/base/grid_settings.h"
#include "document/animation.h"
#include "tools/base/snap.h"

// The view grid's unit (its first int field).
inline void SetFirstInt(TGridSettings& grid, int value) { grid.unit = value; }
// The animation's enabled flag (its first flag byte), cut to one byte: any non-zero byte enables it.
inline void SetByte8(CAnimation& animation, int value) { animation.SetEnabled(uint8_t(value) != 0); }
