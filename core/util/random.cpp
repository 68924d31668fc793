/*
 * Draws pseudo-random numbers, picks list indices by weight and hashes 64-bit keys. The uniform
 * and Gaussian draws without a state argument advance one state per thread, so an extra draw
 * shifts every later one on that thread. The weighted pick and the hash depend on their arguments
 * alone.
 */
#include "core/util/random.h"

#include <cstddef>
#include <initializer_list>

namespace {

thread_local uint32_t t_randomState = 1;

inline uint32_t Rotl32(uint32_t x, int r)
{
    return (x << r) | (x >> (32 - r));
}

inline uint32_t MixBlock(uint32_t k)
{
    k *= 0xCC9E2D51u;
    k = Rotl32(k, 15);
    return k * 0x1B873593u;
}

}  // namespace

int RandomIntFrom(uint32_t& state)
{
    // Unsigned arithmetic wraps modulo 2^32. From state 1 the new state is 2745024, whose upper
    // half gives 41.
    state = state * 214013u + 2531011u;
    return int((state >> 16) & 0x7FFFu);
}

int RandomInt()
{
    return RandomIntFrom(t_randomState);
}

void SeedRandom(uint32_t seed)
{
    t_randomState = seed;
}

double Random01()
{
    return RandomInt() / 32767.0;
}

double RandomGaussian(double mean, double sigma)
{
    double s = 0;
    // Each draw has variance of about 1/12, so 48 sum to 4, a deviation of 2; hence the factor 0.5
    // below. The result stays within 12 sigma of the mean.
    for (int i = 0; i < 48; ++i)
        s += RandomInt() / 32767.0 - 0.5;
    return s * sigma * 0.5 + mean;
}

namespace {

template <class T>
int PickWeighted(const std::vector<T>& weights, uint32_t r)
{
    auto weight = [](T w) { return w > 0 ? uint64_t(w) : uint64_t(0); };
    uint64_t total = 0;
    for (T w : weights)
        total += weight(w);
    if (total == 0)
        return 0;
    // Weights 2, 0, 3 with r = 7 give t = 2, which skips index 0 (2 < 2 fails) and the zero
    // weight, and picks index 2 (2 < 5).
    const uint64_t t = uint64_t(r) % total;
    uint64_t start = 0;
    for (size_t i = 0; i < weights.size(); ++i) {
        if (t < start + weight(weights[i]))
            return int(i);
        start += weight(weights[i]);
    }
    return 0;
}

}  // namespace

int PickWeightedIndex(const std::vector<uint32_t>& weights, uint32_t r) { return PickWeighted(weights, r); }
int PickWeightedIndex(const std::vector<int32_t>& weights, uint32_t r) { return PickWeighted(weights, r); }

uint32_t HashInt64(int64_t key, uint32_t seed)
{
    const uint64_t u = uint64_t(key);
    uint32_t h = seed;
    for (uint32_t block : {uint32_t(u), uint32_t(u >> 32)}) {
        h ^= MixBlock(block);
        h = Rotl32(h, 13);
        h = h * 5 + 0xE6546B64u;
    }
    // The key's length in bytes, which MurmurHash3 mixes in before the final scramble.
    h ^= 8u;
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h & 0x7FFFFFFFu;
}
