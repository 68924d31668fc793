#pragma once
// The soft tip profile: a radial fall-off of a soft round tip, as a function of u = distance / radius and
// as a lookup table indexed by 4 r (d / r)^2, d the distance from the centre.

#include <cstdint>

// u^p (when p is not 1) through exp(u^2 / -0.1458), faded linearly to 0 from u = 0.9 to the edge; not
// clamped.
double SoftTipValue(double u, double power);

// The malloc'd table of trunc((max(r, 0.25) + 5) x 4) entries: entry i = trunc(peak x f(sqrt(i / trunc(4r)))),
// f the narrow (shape 0) or wide (shape 1) profile clamped to 0..1, u itself for other shapes; the power
// is clamped to 1..100. Null when the radius is not finite or too large, or the allocation fails; free()
// it.
uint64_t* MakeTipTable(double radius, uint32_t peak, uint32_t shape, double power);

// A built profile table with its radius. Owns the table.
struct TTipProfile {
    int64_t user[3] = {0, 0, 0};   // values of the tile dabs; 0 after every build
    double radius = 1.0;           // at least 1
    int32_t intRadius = 1;         // radius truncated
    int32_t intRadiusSq = 1;
    uint64_t* table = nullptr;     // malloc'd; null when empty or when the allocation failed
    int32_t tableScale = 0;        // trunc(4 x the requested radius)
    int32_t tableSize = 0;         // entries of the table

    TTipProfile() = default;
    ~TTipProfile() { Reset(); }
    TTipProfile(const TTipProfile&) = delete;
    TTipProfile& operator=(const TTipProfile&) = delete;
    TTipProfile(TTipProfile&& o) noexcept;
    TTipProfile& operator=(TTipProfile&& o) noexcept;

    // Forgets the table without freeing it (its owner is then whoever took the pointer).
    void Clear();
    // Frees the table; values 0, radius 1.
    void Reset();
    // Frees the old table and builds MakeTipTable (r, peak, shape, power). False when no table was made.
    bool Build(double r, uint32_t peak, uint32_t shape, double power);
};
