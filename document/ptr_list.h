#pragma once
// The owning lists live in the core, where the 3D stage of a material uses them too.
#include "core/util/ptr_list.h"
