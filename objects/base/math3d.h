#pragma once
// Vectors and 4 x 4 matrices of the 3D stage, in doubles. Points are row vectors multiplied on the left
// (p' = p x M), so the translation sits in the last row; every matrix built here keeps the last column
// (0, 0, 0, 1) and nothing divides by w. Lengths are centimetres, angles radians.

struct TVector3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    TVector3() = default;
    TVector3(double vx, double vy, double vz) : x(vx), y(vy), z(vz) {}

    void Set(double vx, double vy, double vz) { x = vx, y = vy, z = vz; }
    void Add(const TVector3& v) { x += v.x, y += v.y, z += v.z; }
    void Sub(const TVector3& v) { x -= v.x, y -= v.y, z -= v.z; }
    void Scale(double f) { x *= f, y *= f, z *= f; }
    double Length() const;
    // Scales to the length; a zero vector stays as it is.
    void SetLength(double len);
    // y' = y cos t + z sin t, z' = -y sin t + z cos t.
    void RotateX(double t);
    // x' = x cos t - z sin t, z' = x sin t + z cos t.
    void RotateY(double t);
    bool IsZero() const { return x == 0.0 && y == 0.0 && z == 0.0; }

    bool operator==(const TVector3& o) const { return x == o.x && y == o.y && z == o.z; }
};

inline TVector3 operator+(const TVector3& a, const TVector3& b) { return TVector3(a.x + b.x, a.y + b.y, a.z + b.z); }
inline TVector3 operator-(const TVector3& a, const TVector3& b) { return TVector3(a.x - b.x, a.y - b.y, a.z - b.z); }
inline TVector3 operator*(const TVector3& a, double f) { return TVector3(a.x * f, a.y * f, a.z * f); }

TVector3 Cross(const TVector3& a, const TVector3& b);
// Cross(B - A, C - B): its z tells on which side of A -> B the point C turns.
TVector3 TriangleTurn(const TVector3& a, const TVector3& b, const TVector3& c);

struct TMatrix4 {
    double m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};  // m[row][column]

    // c[i][j] = sum over k of a[i][k] b[k][j]: a is applied first.
    static TMatrix4 Multiply(const TMatrix4& a, const TMatrix4& b);
    static TVector3 TransformPoint(const TMatrix4& mat, const TVector3& p);
    static TMatrix4 MakeTranslation(double tx, double ty, double tz);
    static TMatrix4 MakeRotationX(double t);
    static TMatrix4 MakeRotationY(double t);
    // About the unit axis (x, y, z).
    static TMatrix4 MakeAxisRotation(double x, double y, double z, double t);
    static TMatrix4 MakeScale(double sx, double sy, double sz);
    // Every point dropped straight onto y = 0.
    static TMatrix4 MakeFlattenY();

    TVector3 Transform(const TVector3& p) const { return TransformPoint(*this, p); }
};

inline TMatrix4 operator*(const TMatrix4& a, const TMatrix4& b) { return TMatrix4::Multiply(a, b); }

// Rx(rx) x Ry(ry) x R(a, rz) x T(position), a being the z axis turned by the first two: an object turned
// about x, then y, then its own turned z axis, then moved.
TMatrix4 MakeObjectMatrix(const TVector3& position, double rx, double ry, double rz);
// The same with diag(sx, sy, sz) in front.
TMatrix4 MakeMeshMatrix(const TVector3& position, double rx, double ry, double rz, double sx, double sy, double sz);
