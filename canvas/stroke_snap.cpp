// Snapping stroke points to the straight-line rulers.

#include <cmath>

#include "canvas/stroke_tool.h"
#include "tools/base/snap.h"

void CStrokeTool::SetGridContext(const TGridSettings* grid, double zoom, int canvasWidth, int canvasHeight, int dpi)
{
    m_grid = grid;
    m_zoom = zoom;
    m_canvasWidth = canvasWidth;
    m_canvasHeight = canvasHeight;
    m_dpi = dpi;
}

void CStrokeTool::FlipTowards(double dx, double dy, double& angle)
{
    const double length = std::hypot(dx, dy);
    if (length != 0.0) {
        dx /= length;
        dy /= length;
    }
    if (dx * std::cos(angle) + dy * std::sin(angle) > 0.0)
        angle += M_PI;
}

double CStrokeTool::ParallelAngle() const
{
    double theta = m_ruler->angle;
    if (m_ruler->perpendicular) {
        theta -= M_PI / 2;
        if (theta < 0.0)
            theta += 2 * M_PI;
    }
    return theta;
}

TPointD CStrokeTool::ProjectParallel(double x, double y) const
{
    if (!m_ruler)
        return TPointD(x, y);
    const TPointD p = ToCanvas(TPointD(x, y));
    const TPointD& s = m_start;
    double theta = ParallelAngle();
    const double d = std::hypot(s.x - p.x, s.y - p.y);
    FlipTowards(s.x - p.x, s.y - p.y, theta);
    return ToLayer(TPointD(s.x + d * std::cos(theta), s.y + d * std::sin(theta)));
}

TPointD CStrokeTool::ProjectGrid(double x, double y) const
{
    if (!m_ruler)
        return TPointD(x, y);
    TPointD p = ToCanvas(TPointD(x, y));
    const TPointD g = m_ruler->GridPosition(m_grid, m_zoom, m_canvasWidth, m_canvasHeight, m_dpi, m_start);
    if (m_ruler->axis == 0)
        p.y = g.y;
    else
        p.x = g.x;
    return ToLayer(p);
}

TPointD CStrokeTool::ProjectOntoRay(const TPointD& p, const TPointD& c) const
{
    const double d = std::hypot(p.x - c.x, p.y - c.y);
    const double phi = std::atan2(m_start.y - c.y, m_start.x - c.x);
    return TPointD(c.x + d * std::cos(phi), c.y + d * std::sin(phi));
}

TPointD CStrokeTool::SnapPoint(const TPointD& point) const
{
    if (!m_ruler)
        return point;
    switch (m_ruler->kind) {
    case CSnapRuler::kParallel:
        return rulerLocked ? ProjectParallel(point.x, point.y) : point;
    case CSnapRuler::kXY: {
        if (!rulerLocked)
            return point;
        TPointD p = ToCanvas(point);
        if (m_ruler->axis == 0)
            p.y = m_start.y;
        else
            p.x = m_start.x;
        return ToLayer(p);
    }
    case CSnapRuler::kVanish: {
        if (m_ruler->vanishCount < 1)
            return point;
        return ToLayer(ProjectOntoRay(ToCanvas(point), m_ruler->vanishPoints[0]));
    }
    case CSnapRuler::kRadial:
        return ToLayer(ProjectOntoRay(ToCanvas(point), TPointD(m_ruler->centreX, m_ruler->centreY)));
    case CSnapRuler::kGrid:
        return rulerLocked ? ProjectGrid(point.x, point.y) : point;
    default:
        return point;
    }
}

namespace {

template <class Fn>
void MoveEachPoint(CStrokeList& list, Fn project)
{
    for (TStrokePoint& p : list.Points()) {
        const TPointD q = project(TPointD(p.x, p.y));
        p.x = q.x;
        p.y = q.y;
    }
}

}  // namespace

void CStrokeTool::ReprojectXY(CStrokeList& list) const
{
    if (!m_ruler)
        return;
    MoveEachPoint(list, [&](TPointD p) {
        p = ToCanvas(p);
        if (m_ruler->axis == 0)
            p.y = m_start.y;
        else
            p.x = m_start.x;
        return ToLayer(p);
    });
}

void CStrokeTool::ReprojectGrid(CStrokeList& list) const
{
    MoveEachPoint(list, [&](const TPointD& p) { return ProjectGrid(p.x, p.y); });
}

void CStrokeTool::ReprojectParallel(CStrokeList& list) const
{
    MoveEachPoint(list, [&](const TPointD& p) { return ProjectParallel(p.x, p.y); });
}

bool CStrokeTool::ChooseRulerDirection(CStrokeList& list)
{
    if (list.IsEmpty() || !m_ruler)
        return false;
    const int kind = m_ruler->kind;
    if (kind != CSnapRuler::kParallel && kind != CSnapRuler::kXY && kind != CSnapRuler::kGrid)
        return false;
    const TStrokePoint& first = list.Points().front();
    const TStrokePoint& last = list.Points().back();
    double dx = last.x - first.x, dy = last.y - first.y;
    const double length = std::hypot(dx, dy);
    if (length != 0.0) {
        dx /= length;
        dy /= length;
    }
    strokeDirection = TPointD(dx, dy);
    rulerLocked = true;
    if (kind == CSnapRuler::kParallel) {
        const double a = m_ruler->angle;
        m_ruler->perpendicular = std::abs(std::sin(a) * dy + std::cos(a) * dx) < 0.5 ? 1 : 0;
        ReprojectParallel(list);
    } else {
        m_ruler->axis = std::abs(dx) > std::abs(dy) ? 0 : 1;
        if (kind == CSnapRuler::kXY)
            ReprojectXY(list);
        else
            ReprojectGrid(list);
    }
    return true;
}
