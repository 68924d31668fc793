#include "core/image/pixel_helpers.h"

namespace koru {
namespace {

// The classic C runtime generator: values 0..32767, one state per thread, starting from seed 1.
thread_local uint32_t t_randomState = 1;

uint32_t NextRandom()
{
    t_randomState = t_randomState * 214013u + 2531011u;
    return (t_randomState >> 16) & 0x7FFFu;
}

}  // namespace

uint32_t RandomOpaqueColor()
{
    const uint32_t r = NextRandom() & 0xFF;
    const uint32_t g = NextRandom() & 0xFF;
    const uint32_t b = NextRandom() & 0xFF;
    return 0xFF000000u | r << 16 | g << 8 | b;
}

}  // namespace koru
