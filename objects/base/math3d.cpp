/*
 * Vector and matrix arithmetic for the 3D stage, with no state shared between calls. The
 * elementary builders start from the identity that a new TMatrix4 holds and overwrite just the
 * cells they need. Multiply chains them, the left factor acting first, and TransformPoint applies
 * the result to a point. MakeObjectMatrix joins two turns, a roll and a move this way, and
 * MakeMeshMatrix puts a scale before them.
 */
#include "objects/base/math3d.h"

#include <cmath>

double TVector3::Length() const { return std::sqrt(x * x + y * y + z * z); }

// A negative len also reverses the direction; the zero test avoids dividing by a zero length.
void TVector3::SetLength(double len)
{
    const double l = Length();
    if (l != 0.0)
        Scale(len / l);
}

void TVector3::RotateX(double t)
{
    const double c = std::cos(t), s = std::sin(t);
    // Both results are worked out before either is stored, because each reads the old y and z.
    // MakeRotationX(t) gives the same turn.
    const double ny = y * c + z * s;
    const double nz = -y * s + z * c;
    y = ny;
    z = nz;
}

void TVector3::RotateY(double t)
{
    const double c = std::cos(t), s = std::sin(t);
    const double nx = x * c - z * s;
    const double nz = x * s + z * c;
    x = nx;
    z = nz;
}

TVector3 Cross(const TVector3& a, const TVector3& b)
{
    return TVector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// For A (0, 0, 0), B (1, 0, 0), C (1, 1, 0) the z is 1; with C at (1, -1, 0) it is -1.
TVector3 TriangleTurn(const TVector3& a, const TVector3& b, const TVector3& c) { return Cross(b - a, c - b); }

TMatrix4 TMatrix4::Multiply(const TMatrix4& a, const TMatrix4& b)
{
    TMatrix4 c;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            c.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    return c;
}

TVector3 TMatrix4::TransformPoint(const TMatrix4& mat, const TVector3& p)
{
    const auto& m = mat.m;
    return TVector3(p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0],
                    p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1],
                    p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2]);
}

TMatrix4 TMatrix4::MakeTranslation(double tx, double ty, double tz)
{
    TMatrix4 r;
    r.m[3][0] = tx;
    r.m[3][1] = ty;
    r.m[3][2] = tz;
    return r;
}

TMatrix4 TMatrix4::MakeRotationX(double t)
{
    TMatrix4 r;
    const double c = std::cos(t), s = std::sin(t);
    r.m[1][1] = c;
    r.m[1][2] = -s;
    r.m[2][1] = s;
    r.m[2][2] = c;
    return r;
}

TMatrix4 TMatrix4::MakeRotationY(double t)
{
    TMatrix4 r;
    const double c = std::cos(t), s = std::sin(t);
    r.m[0][0] = c;
    r.m[0][2] = s;
    r.m[2][0] = -s;
    r.m[2][2] = c;
    return r;
}

TMatrix4 TMatrix4::MakeAxisRotation(double x, double y, double z, double t)
{
    TMatrix4 r;
    const double c = std::cos(t), s = std::sin(t), k = 1.0 - c;
    r.m[0][0] = k * x * x + c;
    r.m[0][1] = k * x * y - s * z;
    r.m[0][2] = k * x * z + s * y;
    r.m[1][0] = k * x * y + s * z;
    r.m[1][1] = k * y * y + c;
    r.m[1][2] = k * y * z - s * x;
    r.m[2][0] = k * x * z - s * y;
    r.m[2][1] = k * y * z + s * x;
    r.m[2][2] = k * z * z + c;
    return r;
}

TMatrix4 TMatrix4::MakeScale(double sx, double sy, double sz)
{
    TMatrix4 r;
    r.m[0][0] = sx;
    r.m[1][1] = sy;
    r.m[2][2] = sz;
    return r;
}

TMatrix4 TMatrix4::MakeFlattenY()
{
    TMatrix4 r;
    r.m[1][1] = 0.0;
    return r;
}

TMatrix4 MakeObjectMatrix(const TVector3& position, double rx, double ry, double rz)
{
    const TMatrix4 r1 = TMatrix4::MakeRotationX(rx) * TMatrix4::MakeRotationY(ry);
    // Rotations keep lengths, so a is still the unit vector that MakeAxisRotation needs. It has to
    // come from r1, before the roll and the move.
    const TVector3 a = TMatrix4::TransformPoint(r1, TVector3(0.0, 0.0, 1.0));
    const TMatrix4 r2 = r1 * TMatrix4::MakeAxisRotation(a.x, a.y, a.z, rz);
    return r2 * TMatrix4::MakeTranslation(position.x, position.y, position.z);
}

TMatrix4 MakeMeshMatrix(const TVector3& position, double rx, double ry, double rz, double sx, double sy, double sz)
{
    // Scaling before the turns stretches the mesh along its own axes; after them, unequal factors
    // would skew a turned mesh.
    return TMatrix4::MakeScale(sx, sy, sz) * MakeObjectMatrix(position, rx, ry, rz);
}
