/*
 * Collects a stroke's input points, smooths them as they arrive, interpolates between them and
 * reshapes their pressures once the stroke is complete. AddStabilised clamps each sample, averages
 * it over a window of recent ones and appends the result to the points that the queries, the
 * sampling and Correct work on. Correct needs the whole stroke, because it uses the total length
 * and the mean pressure, and it overwrites the pressures, so a second call builds on the result of
 * the first. Clear belongs between strokes, since the window otherwise carries over.
 */
#include "brush/base/stroke_list.h"
#include "core/util/numeric.h"

#include <algorithm>
#include <cmath>

#include "core/util/random.h"
#include "tools/base/polygon_geometry.h"

namespace {


double Distance(const TStrokePoint& a, const TStrokePoint& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

// ---- Points ----

void TStrokePoint::Clamp()
{
    pressure = ClampSampleValue(pressure, 0.0, 1.0);
    extra = ClampSampleValue(extra, 0.0, 1.0);
    azimuth = ClampSampleValue(azimuth, 0.0, 1.0);
    speed = ClampSampleValue(speed, 0.0, 1.0);
    // The lower end is -1 and not 0, so that the eraser mark survives the clamp.
    altitude = ClampSampleValue(altitude, -1.0, 1.0);
}

void TStrokePoint::TiltToAzimuthAltitude(int xTilt, int yTilt, double& azimuth, double& altitude)
{
    const double sx = std::sin(xTilt * kPi / 180.0), sy = std::sin(yTilt * kPi / 180.0);
    double a = std::atan2(sy, sx) / (2.0 * kPi);  // atan2(0, 0) is 0
    if (a < 0.0)
        a += 1.0;
    // Turns the zero direction by a quarter and wraps back below 1: tilts (0, -30) give -0.25,
    // then 0.75, then 1.0, which becomes 0. A pen with no tilt gets 0.25.
    a += 0.25;
    if (a >= 1.0)
        a -= 1.0;
    azimuth = a;
    const double sum = sx * sx + sy * sy;
    // Two steep tilts can give a root above 1, where acos has no value, hence the cut. Tilts (30,
    // 0) give r = 0.5, an angle of 60 degrees and an altitude of 0.67.
    const double r = sum > 0.0 ? std::min(1.0, std::sqrt(sum)) : 0.0;
    altitude = std::min(1.0, std::acos(r) / (kPi / 2.0));
}

// ---- Stabiliser ----

bool CStrokeList::AddStabilised(TStrokePoint& point, TStrokePoint& out)
{
    // A sample out of range (or not a number) would spread through the window and the curve.
    point.Clamp();
    const size_t n = windowLength > 0 ? size_t(windowLength) : 0;
    if (n > 0) {
        // The first sample is repeated until the window holds n entries, so the stroke starts at
        // rest on it. Later samples are pushed once each, still raw, before point is averaged.
        do
            m_window.push_back(point);
        while (m_window.size() < n);
        // The window settles at n + 1 entries. With n = 3 and x values 0, 8, 8 the means are 0,
        // then (0 + 0 + 0 + 8) / 4 = 2, then (0 + 0 + 8 + 8) / 4 = 4.
        if (m_window.size() > n + 1)
            m_window.erase(m_window.begin(), m_window.end() - std::ptrdiff_t(n + 1));
        double sx = 0.0, sy = 0.0, sp = 0.0;
        for (const TStrokePoint& w : m_window) {
            sx += w.x;
            sy += w.y;
            sp += w.pressure;
        }
        const double count = double(m_window.size());
        if (m_smoothPosition) {
            point.x = sx / count;
            point.y = sy / count;
        }
        if (m_smoothPressure)
            point.pressure = sp / count;
    }
    m_points.push_back(point);
    out = point;
    return true;
}

void CStrokeList::Add(const TStrokePoint& point)
{
    // AddStabilised changes its argument, so the caller's point is protected by a copy.
    TStrokePoint copy = point, out;
    AddStabilised(copy, out);
}

void CStrokeList::Clear()
{
    // Left in place, the old samples would pull the first points of the next stroke towards the
    // end of this one.
    m_window.clear();
    m_points.clear();
}

// ---- Queries and sampling ----

double CStrokeList::Length() const
{
    double length = 0.0;
    for (size_t k = 1; k < m_points.size(); ++k)
        length += Distance(m_points[k - 1], m_points[k]);
    return length;
}

int CStrokeList::NearestPoint(double x, double y) const
{
    int best = -1;
    double bestD = 0.0;
    for (size_t k = 0; k < m_points.size(); ++k) {
        const double dx = m_points[k].x - x, dy = m_points[k].y - y;
        // Squared distances order the same way as real ones, so no root is needed.
        const double d = dx * dx + dy * dy;
        if (best < 0 || d < bestD) {
            best = int(k);
            bestD = d;
        }
    }
    return best;
}

bool CStrokeList::SampleAt(int i, double t, TStrokePoint& out, double* segmentLength) const
{
    const int last = Count() - 1;
    // With no points, out is left as the caller passed it, although the result is still true.
    if (last < 0) {
        if (segmentLength)
            *segmentLength = 0.0;
        return true;
    }
    // Clamping the index repeats the end points: at i = 0 both p0 and p1 are point 0, and from the
    // last point on p1 and p2 coincide, so the last point comes back for any t.
    auto at = [&](int k) -> const TStrokePoint& { return m_points[size_t(std::clamp(k, 0, last))]; };
    const TStrokePoint& p0 = at(i - 1);
    const TStrokePoint& p1 = at(i);
    const TStrokePoint& p2 = at(i + 1);
    const TStrokePoint& p3 = at(i + 2);
    // From the last point on there is no segment: the curve would overshoot by its incoming tangent.
    if (curveInterp && i < last) {
        out.x = CatmullRom1D(p0.x, p1.x, p2.x, p3.x, t);
        out.y = CatmullRom1D(p0.y, p1.y, p2.y, p3.y, t);
        out.pressure = CatmullRom1D(p0.pressure, p1.pressure, p2.pressure, p3.pressure, t);
    } else {
        out.x = p1.x + (p2.x - p1.x) * t;
        out.y = p1.y + (p2.y - p1.y) * t;
        out.pressure = p1.pressure + (p2.pressure - p1.pressure) * t;
    }
    out.altitude = p1.altitude + (p2.altitude - p1.altitude) * t;
    out.speed = p1.speed + (p2.speed - p1.speed) * t;
    // Times come from one clock and grow; a time running backwards interpolates down instead of wrapping.
    if (p2.time >= p1.time)
        out.time = p1.time + uint64_t(double(p2.time - p1.time) * t);
    else
        out.time = p1.time - uint64_t(double(p1.time - p2.time) * t);
    // This is the straight distance, also when the curve is in use.
    if (segmentLength)
        *segmentLength = Distance(p1, p2);
    return true;
}

void CStrokeList::AssignFrom(const CStrokeList& other)
{
    // The stabiliser window, the smoothing flags and the brush of this list stay as they are.
    m_points = other.m_points;
    windowLength = other.windowLength;
    curveInterp = other.curveInterp;
}

// ---- Pressure rework ----

void CStrokeList::Correct(const TPressurePreset& preset)
{
    const size_t n = m_points.size();
    // cumulative[k]: path length from point 0 to point k.
    std::vector<double> cumulative(n, 0.0);
    for (size_t k = 1; k < n; ++k)
        cumulative[k] = cumulative[k - 1] + Distance(m_points[k - 1], m_points[k]);
    const double length = n ? cumulative[n - 1] : 0.0;
    // Covers an empty list, a single point and points all in one place. Their pressures stay
    // unchanged, and the divisions by length and n below are not reached.
    if (length == 0.0)
        return;

    double sum = 0.0;
    for (const TStrokePoint& p : m_points)
        sum += p.pressure;
    // The mean is taken before scaling, so the factor does not influence its own choice. The
    // preset's enabled flag is not read here; that decision is the caller's.
    const double mul = sum / double(n) >= 0.75 ? preset.ppFingerMul : preset.ppStylusMul;
    double peak = 0.0;
    for (TStrokePoint& p : m_points) {
        p.pressure *= mul;
        peak = std::max(peak, p.pressure);
    }

    // The fade replaces the pressures, keeping only their peak. Five points at equal distances get
    // positions 0, 0, 0.25, 0.5 and 0.75; linear fades of 0.5 and a peak of 1 then give 0, 0, 0.5,
    // 1 and 0.5.
    if ((preset.ppFadeInLen != 0.0 || preset.ppFadeOutLen != 0.0) && n >= 5) {
        // A point's position lags one segment behind it.
        for (size_t k = 0; k < n; ++k) {
            const double position = k < 2 ? 0.0 : cumulative[k - 1] / length;
            m_points[k].pressure = preset.FadeProfile(position, peak);
        }
    }

    if (preset.ppInkPoolInLen != 0.0 || preset.ppInkPoolOutLen != 0.0) {
        const double inLen = preset.ppInkPoolInLen * length;
        const double outLen = preset.ppInkPoolOutLen * length;
        // Both numbers are drawn even if only one pool has a length, and the first belongs to the
        // entry pool.
        const double r1 = RandomInt() / double(kRandomMax);
        const double r2 = RandomInt() / double(kRandomMax);
        const double inAdd = r1 * preset.ppInkPoolInRandom + preset.ppInkPoolInAdd;
        const double outAdd = r2 * preset.ppInkPoolOutRandom + preset.ppInkPoolOutAdd;
        auto shape = [&preset](double g) { return preset.ppInkFunc == 1 ? (3.0 - 2.0 * g) * g * g : g; };
        for (size_t k = 0; k < n; ++k) {
            // The addition is full at the stroke's end and falls to 0 at the pool's edge: linear,
            // with inLen 20 and inAdd 0.4, s = 5 adds 0.3. A pool of length 0 matches no point, so
            // it is never divided by.
            const double s = cumulative[k];
            if (s < inLen)
                m_points[k].pressure += (1.0 - shape(s / inLen)) * inAdd;
            if (s > length - outLen)
                m_points[k].pressure += (1.0 - shape((length - s) / outLen)) * outAdd;
        }
    }

    double top = 0.0;
    for (const TStrokePoint& p : m_points)
        top = std::max(top, p.pressure);
    // Dividing all points keeps their proportions where a cut at 1 would flatten the peaks: 0.6
    // and 1.2 become 0.5 and 1.
    if (top > 1.0) {
        for (TStrokePoint& p : m_points)
            p.pressure /= top;
    }
}

void CStrokeList::SampleDirectionPair(int i, double t, TStrokePoint& first, TStrokePoint& second) const
{
    SampleAt(i, t, first);
    double t2 = t + 0.01;
    int i2 = i;
    // For t = 0.995 the second sample lies at 0.005 of the next segment. From the last point on,
    // both samples fall on the same place and give no direction.
    if (t2 >= 1.0) {
        ++i2;
        t2 -= 1.0;
    }
    SampleAt(i2, t2, second);
    // The curve can swing past the pressures of its points, so the range is restored here;
    // SampleAt itself does not do it.
    first.pressure = ClampSampleValue(first.pressure, 0.0, 1.0);
    second.pressure = ClampSampleValue(second.pressure, 0.0, 1.0);
}
