/*
 * Computes the radial fall-off of a soft round tip, singly or as a table that TTipProfile owns.
 * The table is indexed by squared distance, so a lookup needs no square root. Build replaces the
 * old table, and a move hands the pointer over so that it is freed once.
 */
#include "brush/tip_profile.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "core/raster/disc_geometry.h"

namespace {

// The profile of u^p (already raised) with its divisor, faded to 0 from 0.9 to the edge.
inline double Falloff(double u, double divisor)
{
    // The divisor is negative, so this decays from 1 at the centre. The fade factor is 1 at u =
    // 0.9, which joins the two parts without a step, and 0 at u = 1.
    const double v = std::exp(u * u / divisor);
    return u >= 0.9 ? v * (1.0 - u) * 10.0 : v;
}

// The falloff of u raised to the power first.
inline double PoweredFalloff(double u, double power, double divisor)
{
    // The fade then starts at 0.9 of the raised value: with power 2, at an original u of about
    // 0.95.
    if (power != 1.0)
        u = std::pow(u, power);
    return Falloff(u, divisor);
}

}  // namespace

double SoftTipValue(double u, double power)
{
    return PoweredFalloff(u, power, -0.1458);
}

uint64_t* MakeTipTable(double radius, uint32_t peak, uint32_t shape, double power)
{
    if (!std::isfinite(radius) || radius > kMaxDiscRadius)
        return nullptr;
    // The floor of 0.25 makes e at least 1, so the division by e is always defined.
    const double r = std::max(radius, 0.25);
    const int n = int((r + 5.0) * 4.0);
    const int e = int(r * 4.0);
    const double p = std::isfinite(power) ? std::clamp(power, 1.0, 100.0) : 1.0;
    uint64_t* table = static_cast<uint64_t*>(std::malloc(size_t(n) * sizeof(uint64_t)));
    if (!table)
        return nullptr;
    for (int i = 0; i < n; ++i) {
        const double u = std::sqrt(double(i) / double(e));
        // Radius 10 has e = 40 and n = 60: entry 10 has u = 0.5, and shape 0 with power 1 and peak
        // 255 stores 45. Entries from e on are 0 for shapes 0 and 1, but the full peak for other
        // shapes.
        const double f = shape == 0 || shape == 1 ? PoweredFalloff(u, p, shape == 0 ? -0.1458 : -0.22217778) : u;
        table[i] = uint64_t(double(peak) * std::clamp(f, 0.0, 1.0));
    }
    return table;
}

TTipProfile::TTipProfile(TTipProfile&& o) noexcept { *this = std::move(o); }

TTipProfile& TTipProfile::operator=(TTipProfile&& o) noexcept
{
    if (this != &o) {
        Reset();
        std::copy(o.user, o.user + 3, user);
        radius = o.radius;
        intRadius = o.intRadius;
        intRadiusSq = o.intRadiusSq;
        table = o.table;
        tableScale = o.tableScale;
        tableSize = o.tableSize;
        // Leaves the source without a table, so its destructor frees nothing; its radius and user
        // values stay.
        o.Clear();
    }
    return *this;
}

void TTipProfile::Clear()
{
    table = nullptr;
    tableScale = 0;
    tableSize = 0;
}

void TTipProfile::Reset()
{
    std::free(table);
    Clear();
    user[0] = user[1] = user[2] = 0;
    radius = 1.0;
    intRadius = 1;
    intRadiusSq = 1;
}

bool TTipProfile::Build(double r, uint32_t peak, uint32_t shape, double power)
{
    std::free(table);
    Clear();
    user[0] = user[1] = user[2] = 0;
    table = MakeTipTable(r, peak, shape, power);
    if (table) {
        tableScale = int32_t(4.0 * r);
        // Repeats the entry count of MakeTipTable; change both together.
        tableSize = int32_t((std::max(r, 0.25) + 5.0) * 4.0);
    }
    radius = std::isfinite(r) ? std::clamp(r, 1.0, kMaxDiscRadius) : 1.0;
    intRadius = int32_t(radius);
    // Squared in 64 bits and capped, so a large radius cannot overflow.
    intRadiusSq = int32_t(std::min<int64_t>(int64_t(intRadius) * intRadius, INT32_MAX));
    return table != nullptr;
}
