#include "filters/base/edit_curve.h"

#include <algorithm>
#include <cmath>

namespace {

double Clamp01(double v)
{
    // NaN becomes 0.
    return v > 0.0 ? (v < 1.0 ? v : 1.0) : 0.0;
}

}  // namespace

void CEditCurve::Reset()
{
    m_points = {{0.0, 0.0}, {1.0, 1.0}};
    Refresh();
}

void CEditCurve::SetPoints(const std::vector<TPoint>& points)
{
    if (points.size() < 2) {
        Reset();
        return;
    }
    m_points.clear();
    m_points.reserve(points.size());
    for (const TPoint& p : points)
        m_points.emplace_back(Clamp01(p.first), Clamp01(p.second));
    Refresh();
}

void CEditCurve::Invert()
{
    for (TPoint& p : m_points)
        p.second = 1.0 - p.second;
    Refresh();
}

void CEditCurve::Refresh()
{
    m_identity = m_points.size() == 2 && m_points[0] == TPoint(0.0, 0.0) && m_points[1] == TPoint(1.0, 1.0);

    if (m_identity) {
        m_knots = m_points;
        m_slopes.assign(2, 1.0);
        m_evaluated.clear();
        return;
    }
    // Knots sorted by x; of several points at one x the last given wins.
    m_knots = m_points;
    std::stable_sort(m_knots.begin(), m_knots.end(),
                     [](const TPoint& a, const TPoint& b) { return a.first < b.first; });
    std::vector<TPoint> unique;
    for (const TPoint& p : m_knots) {
        if (!unique.empty() && unique.back().first == p.first)
            unique.back() = p;
        else
            unique.push_back(p);
    }
    m_knots.swap(unique);

    // Fritsch-Carlson tangents: the secant mean, zero at local extremes, limited so that no segment
    // overshoots its end values.
    const size_t n = m_knots.size();
    m_slopes.assign(n, 0.0);
    if (n >= 2) {
        std::vector<double> secant(n - 1);
        for (size_t i = 0; i + 1 < n; ++i)
            secant[i] = (m_knots[i + 1].second - m_knots[i].second) / (m_knots[i + 1].first - m_knots[i].first);
        m_slopes[0] = secant[0];
        m_slopes[n - 1] = secant[n - 2];
        for (size_t i = 1; i + 1 < n; ++i)
            m_slopes[i] = (secant[i - 1] * secant[i] <= 0.0) ? 0.0 : (secant[i - 1] + secant[i]) / 2.0;
        for (size_t i = 0; i + 1 < n; ++i) {
            if (secant[i] == 0.0) {
                m_slopes[i] = m_slopes[i + 1] = 0.0;
                continue;
            }
            const double a = m_slopes[i] / secant[i];
            const double b = m_slopes[i + 1] / secant[i];
            const double s = a * a + b * b;
            if (s > 9.0) {
                const double t = 3.0 / std::sqrt(s);
                m_slopes[i] = t * a * secant[i];
                m_slopes[i + 1] = t * b * secant[i];
            }
        }
    }

    m_evaluated.clear();
}

const std::vector<CEditCurve::TPoint>& CEditCurve::Evaluated() const
{
    if (m_evaluated.empty()) {
        m_evaluated.resize(kEvaluatedCount);
        for (int i = 0; i < kEvaluatedCount; ++i) {
            const double x = double(i) / (kEvaluatedCount - 1);
            m_evaluated[i] = {x, Evaluate(x)};
        }
    }
    return m_evaluated;
}

double CEditCurve::Evaluate(double x) const
{
    const size_t n = m_knots.size();
    if (n == 0)
        return x;
    if (n == 1 || x <= m_knots.front().first)
        return m_knots.front().second;
    if (x >= m_knots.back().first)
        return m_knots.back().second;
    const auto it = std::upper_bound(m_knots.begin(), m_knots.end(), x,
                                     [](double v, const TPoint& p) { return v < p.first; });
    const size_t i = size_t(it - m_knots.begin()) - 1;
    const double x0 = m_knots[i].first, x1 = m_knots[i + 1].first;
    const double y0 = m_knots[i].second, y1 = m_knots[i + 1].second;
    const double h = x1 - x0;
    const double t = (x - x0) / h;
    const double t2 = t * t, t3 = t2 * t;
    const double h00 = 2 * t3 - 3 * t2 + 1, h10 = t3 - 2 * t2 + t;
    const double h01 = -2 * t3 + 3 * t2, h11 = t3 - t2;
    return h00 * y0 + h10 * h * m_slopes[i] + h01 * y1 + h11 * h * m_slopes[i + 1];
}

void CEditCurve::BuildTable65536(std::vector<double>& table) const
{
    table.resize(kTableSize);
    if (m_identity) {
        for (int i = 0; i < kTableSize; ++i)
            table[i] = i;
        return;
    }
    const TPoint& first = m_knots.front();
    const TPoint& last = m_knots.back();
    const int firstX = int(first.first * 65535.0);
    const int lastX = int(last.first * 65535.0);
    const double firstY = std::trunc(first.second * 65535.0);
    const double lastY = std::trunc(last.second * 65535.0);
    for (int i = 0; i < kTableSize; ++i) {
        double v;
        if (i <= firstX)
            v = firstY;
        else if (i >= lastX)
            v = lastY;
        else
            v = Evaluate(i / 65535.0) * 65535.0;
        table[i] = std::clamp(v, 0.0, 65535.0);
    }
}
