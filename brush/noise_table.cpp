#include "brush/noise_table.h"

#include "core/util/random.h"

namespace {

uint8_t g_noise[kNoiseTableSide * kNoiseTableSide];

template <class TNext>
void Fill(TNext next)
{
    for (int i = 0; i < kNoiseTableSide * kNoiseTableSide; ++i)
        g_noise[i] = uint8_t(next());
}

// At start-up from a generator of its own (the sequence of an unseeded thread), leaving every thread's
// sequence alone.
struct TStartupFill {
    TStartupFill()
    {
        uint32_t state = 1;
        Fill([&] { return RandomIntFrom(state); });
    }
} g_startupFill;

}  // namespace

uint8_t NoiseThreshold(int x, int y)
{
    return g_noise[(y & (kNoiseTableSide - 1)) * kNoiseTableSide + (x & (kNoiseTableSide - 1))];
}

void InitNoiseTable()
{
    Fill([] { return RandomInt(); });
}

const uint8_t* NoiseTableData() { return g_noise; }
