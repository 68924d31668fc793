#pragma once
// A list of full-size 32-bit frames (an animation's, read from an APNG), owning its images.

#include "core/image/image.h"
#include "core/util/ptr_list.h"

using TImageFrameList = CPtrList<koru::CImage32>;
