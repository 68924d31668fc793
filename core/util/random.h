#pragma once
// Random numbers of the brush engine. The generator is the classic linear congruential one
// (values 0..32767), with its own state on every thread, so sequences repeat on every platform.

#include <cstdint>
#include <vector>

constexpr int kRandomMax = 32767;

// Next value in 0..kRandomMax.
int RandomInt();
// The same generator on a state the caller keeps (a state of 1 gives the sequence of an unseeded thread).
int RandomIntFrom(uint32_t& state);
// Restarts the calling thread's sequence; a thread that never seeds starts as if seeded with 1.
void SeedRandom(uint32_t seed);
// RandomInt() / 32767.0, in 0..1 both included.
double Random01();
// About normal with that mean and sigma (sum of 48 uniform draws).
double RandomGaussian(double mean, double sigma);
// Index chosen by r among weights in proportion to them (r modulo the 64-bit total); 0 for an empty list
// or a zero total. Signed weights count negatives as 0.
int PickWeightedIndex(const std::vector<uint32_t>& weights, uint32_t r);
int PickWeightedIndex(const std::vector<int32_t>& weights, uint32_t r);
// Repeatable pseudo-random value of key and seed in 0..2^31-1 (MurmurHash3, x86 32-bit form).
uint32_t HashInt64(int64_t key, uint32_t seed);
