#include "core/image/pixel_helpers.h"

#include "core/util/random.h"

namespace koru {

// Drawn from the program's per-thread generator, so SeedRandom makes it repeatable.
uint32_t RandomOpaqueColor()
{
    const uint32_t r = uint32_t(RandomInt()) & 0xFF;
    const uint32_t g = uint32_t(RandomInt()) & 0xFF;
    const uint32_t b = uint32_t(RandomInt()) & 0xFF;
    return 0xFF000000u | r << 16 | g << 8 | b;
}

}  // namespace koru
