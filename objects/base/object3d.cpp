/*
 * Turns the parameters of a stage object into vertices and faces and places the result in the
 * world. The setters store a kind with its parameters and call RebuildMesh, which runs a vertex
 * builder and the matching face builder. These two are a pair: the face builders hold fixed
 * indices into the order in which the vertices were added, so neither can change alone. A free
 * mesh has no parameters to build from and carries its own lists, with a scale per axis that
 * ModelMatrix applies.
 */
#include "objects/base/object3d.h"

#include <algorithm>
#include <cmath>

#include "objects/base/renderer3d.h"

// ---- Vertices ----

void C3DVertexList::Clear()
{
    m_vertices.clear();
    m_longest = m_shortest = m_flat = -1;
}

void C3DVertexList::Assign(const C3DVertexList& source)
{
    m_vertices = source.m_vertices;
    // The axes are derived again from the copied vertices, so they are right even if the source's
    // were out of date.
    UpdateAxes();
}

void C3DVertexList::GetBounds(double& x0, double& x1, double& y0, double& y1, double& z0, double& z1) const
{
    x0 = x1 = y0 = y1 = z0 = z1 = 0.0;
    if (m_vertices.empty())
        return;
    x0 = x1 = m_vertices[0].x;
    y0 = y1 = m_vertices[0].y;
    z0 = z1 = m_vertices[0].z;
    for (const T3DVertex& v : m_vertices) {
        x0 = std::min(x0, v.x), x1 = std::max(x1, v.x);
        y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
        z0 = std::min(z0, v.z), z1 = std::max(z1, v.z);
    }
}

void C3DVertexList::UpdateAxes()
{
    m_longest = m_shortest = m_flat = -1;
    if (m_vertices.empty())
        return;
    double x0, x1, y0, y1, z0, z1;
    GetBounds(x0, x1, y0, y1, z0, z1);
    const double ex = std::fabs(x1 - x0), ey = std::fabs(y1 - y0), ez = std::fabs(z1 - z0);
    // The strict comparisons leave -1 on a tie: a 100 x 100 x 100 box has neither a longest nor a
    // shortest axis, while a 200 x 0 x 200 plane has no longest one and y as the shortest.
    if (ex > ey && ex > ez)
        m_longest = 0;
    else if (ey > ex && ey > ez)
        m_longest = 1;
    else if (ez > ex && ez > ey)
        m_longest = 2;
    if (ex < ey && ex < ez)
        m_shortest = 0;
    else if (ey < ex && ey < ez)
        m_shortest = 1;
    else if (ez < ex && ez < ey)
        m_shortest = 2;
    // Each test may overwrite the one before, so a single point, flat in all three, ends with 2.
    if (ex == 0.0)
        m_flat = 0;
    if (ey == 0.0)
        m_flat = 1;
    if (ez == 0.0)
        m_flat = 2;
}

void C3DVertexList::MakeBox(double w, double h, double d)
{
    // Centred on x and z but standing on y = 0, so turns go about the middle of the base.
    const double a = w / 2.0, c = d / 2.0;
    MakeBoxFromBounds(-a, a, 0.0, h, -c, c);
}

void C3DVertexList::MakeBoxFromBounds(double x0, double x1, double y0, double y1, double z0, double z1)
{
    // Vertices 0 to 3 go round the top and 4 to 7 round the bottom, vertex k + 4 straight below k.
    // MakeBoxFaces relies on this.
    Clear();
    AddVertex(x0, y1, z1);
    AddVertex(x1, y1, z1);
    AddVertex(x1, y1, z0);
    AddVertex(x0, y1, z0);
    AddVertex(x0, y0, z1);
    AddVertex(x1, y0, z1);
    AddVertex(x1, y0, z0);
    AddVertex(x0, y0, z0);
    UpdateAxes();
}

void C3DVertexList::MakePlaneGrid(double w, double d, int nx, int nz)
{
    // Row by row with x running fastest, (nx + 1) x (nz + 1) vertices in all. Both counts must be
    // at least 1, since w / 0 * 0 is not a number; SetPlane sees to that.
    Clear();
    for (int i = 0; i <= nz; ++i)
        for (int j = 0; j <= nx; ++j)
            AddVertex(w / nx * j - w / 2.0, 0.0, d / nz * i - d / 2.0);
    UpdateAxes();
}

void C3DVertexList::MakeRoof(double w, double h, double d, double m)
{
    Clear();
    // m moves the ridge from the +z edge (0) to the -z edge (1): with d = 200, m = 0.25 puts it at
    // z = 50. The ridge is vertices 0 and 1, the -z eave 2 and 3, the +z eave 4 and 5.
    const double a = w / 2.0, ridge = (0.5 - m) * d;
    AddVertex(-a, h, ridge);
    AddVertex(a, h, ridge);
    AddVertex(-a, 0.0, -d / 2.0);
    AddVertex(a, 0.0, -d / 2.0);
    AddVertex(-a, 0.0, d / 2.0);
    AddVertex(a, 0.0, d / 2.0);
    UpdateAxes();
}

void C3DVertexList::MakeStairway(double w, double stepHeight, double stepDepth, int n)
{
    Clear();
    const double e = w / 2.0;
    // Each step adds eight vertices, four for the riser and four for the tread, repeating the edge
    // they share. With steps 20 high and 30 deep, step 1 has its riser at z = 30 from y = 20 to 40
    // and its tread at y = 40 from z = 30 to 60. Unlike the other shapes, z starts at 0 instead of
    // being centred.
    for (int i = 0; i < n; ++i) {
        const double top = (i + 1) * stepHeight, base = i * stepHeight;
        const double z0 = i * stepDepth, z1 = (i + 1) * stepDepth;
        AddVertex(-e, top, z0);
        AddVertex(e, top, z0);
        AddVertex(e, base, z0);
        AddVertex(-e, base, z0);
        AddVertex(-e, top, z1);
        AddVertex(e, top, z1);
        AddVertex(e, top, z0);
        AddVertex(-e, top, z0);
    }
    UpdateAxes();
}

// ---- Faces ----

void C3DFaceList::MakeBoxFaces()
{
    Clear();
    // Neighbouring faces run along their common edge in opposite directions, which keeps all six
    // wound the same way seen from outside.
    AddQuad(0, 1, 2, 3);
    AddQuad(1, 5, 6, 2);
    AddQuad(3, 2, 6, 7);
    AddQuad(3, 7, 4, 0);
    AddQuad(1, 0, 4, 5);
    AddQuad(4, 7, 6, 5);
}

void C3DFaceList::MakePlaneFaces(int nx, int nz)
{
    Clear();
    for (int i = 0; i < nz; ++i)
        for (int j = 0; j < nx; ++j) {
            // A row holds nx + 1 vertices, one more than its cells. With nx = 3, cell i = 1, j = 2
            // starts at s = 6 and takes 6, 7, 11, 10.
            const int s = i * (nx + 1) + j;
            AddQuad(s, s + 1, s + nx + 2, s + nx + 1);
        }
}

void C3DFaceList::MakeRoofFaces()
{
    Clear();
    AddQuad(0, 1, 3, 2);
    AddQuad(2, 3, 5, 4);
    AddQuad(1, 0, 4, 5);
    AddTriangle(0, 2, 4);
    AddTriangle(1, 5, 3);
}

void C3DFaceList::MakeStairwayFaces(int n)
{
    Clear();
    for (int i = 0; i < n; ++i) {
        AddQuad(8 * i, 8 * i + 1, 8 * i + 2, 8 * i + 3);
        AddQuad(8 * i + 4, 8 * i + 5, 8 * i + 6, 8 * i + 7);
    }
}

// ---- The object ----

void C3DObject::Assign(const C3DObject* source)
{
    // Without the self test, a free mesh assigned to itself would be emptied by RebuildMesh before
    // its lists were copied.
    if (!source || source == this)
        return;
    kind = source->kind;
    camera = source->camera;
    defaultCamera = source->defaultCamera;
    boxSize = source->boxSize;
    plane = source->plane;
    roof = source->roof;
    stairway = source->stairway;
    mesh = source->mesh;
    name = source->name;
    position = source->position;
    ry = source->ry;
    rx = source->rx;
    rz = source->rz;
    billboard = source->billboard;
    divLong = source->divLong;
    divShort = source->divShort;
    colour = source->colour;
    visible = source->visible;
    // The parameters must be in place first, and a free mesh's lists can be copied only
    // afterwards, because RebuildMesh clears both.
    RebuildMesh();
    if (kind == kKindMesh) {
        vertices.Assign(source->vertices);
        faces.Assign(source->faces);
    }
}

void C3DObject::RebuildMesh()
{
    vertices.Clear();
    faces.Clear();
    switch (kind) {
    case kKindBox:
        vertices.MakeBox(boxSize.x, boxSize.y, boxSize.z);
        faces.MakeBoxFaces();
        break;
    case kKindPlane:
        vertices.MakePlaneGrid(plane.x, plane.z, plane.nx, plane.nz);
        faces.MakePlaneFaces(plane.nx, plane.nz);
        break;
    case kKindRoof:
        vertices.MakeRoof(roof.x, roof.y, roof.z, roof.m);
        faces.MakeRoofFaces();
        break;
    case kKindStairway:
        vertices.MakeStairway(stairway.x, stairway.y, stairway.z, stairway.n);
        faces.MakeStairwayFaces(stairway.n);
        break;
    default:
        break;
    }
}

void C3DObject::SetBox(double x, double y, double z)
{
    kind = kKindBox;
    boxSize.Set(x, y, z);
    RebuildMesh();
}

void C3DObject::SetPlane(double x, double z, int nx, int nz)
{
    kind = kKindPlane;
    plane.x = x;
    plane.z = z;
    // A grid needs at least one cell each way.
    plane.nx = std::max(nx, 1);
    plane.nz = std::max(nz, 1);
    RebuildMesh();
}

void C3DObject::SetRoof(double x, double y, double z, double m)
{
    kind = kKindRoof;
    roof = T3DRoofBlock{x, y, z, m};
    RebuildMesh();
}

void C3DObject::SetStairway(double x, double y, double z, int n)
{
    kind = kKindStairway;
    // A negative count becomes 0, which gives empty lists that PlaceOnGround then leaves where
    // they are.
    stairway = T3DStairwayBlock{x, y, z, std::max(n, 0)};
    RebuildMesh();
}

void C3DObject::SetMesh(const C3DVertexList& meshVertices, const C3DFaceList& meshFaces, double sx, double sy,
                        double sz)
{
    vertices.Assign(meshVertices);
    faces.Assign(meshFaces);
    double* b = mesh.bounds;
    vertices.GetBounds(b[0], b[1], b[2], b[3], b[4], b[5]);
    kind = kKindMesh;
    mesh.size[0] = sx;
    mesh.size[1] = sy;
    mesh.size[2] = sz;
    for (int axis = 0; axis < 3; ++axis) {
        const double extent = b[2 * axis + 1] - b[2 * axis];
        // A zero extent gives an infinity or NaN here, replaced by 1 below. A y range of 0 to 50
        // shown at 100 gives 2.
        const double s = mesh.size[axis] / extent;
        // A flat axis (or a size that gives no finite factor) keeps the mesh's own scale.
        mesh.scale[axis] = extent != 0.0 && std::isfinite(s) ? s : 1.0;
    }
}

void C3DObject::SetCameraFromView(const C3DRenderer& view)
{
    kind = kKindCamera;
    camera = view.GetCamera();
    defaultCamera = false;
}

TMatrix4 C3DObject::ModelMatrix(double yaw) const
{
    if (kind == kKindMesh)
        return MakeMeshMatrix(position, rx, yaw, rz, mesh.scale[0], mesh.scale[1], mesh.scale[2]);
    return MakeObjectMatrix(position, rx, yaw, rz);
}

void C3DObject::PlaceOnGround(double groundY)
{
    // Turned and scaled but not moved, so the heights below are relative to the position. The yaw
    // acts last and about the vertical, so it does not alter them, and a billboard stays on the
    // ground whichever way it faces.
    const TMatrix4 turn = kind == kKindMesh ? MakeMeshMatrix(TVector3(), rx, ry, rz, mesh.scale[0], mesh.scale[1],
                                                             mesh.scale[2])
                                            : MakeObjectMatrix(TVector3(), rx, ry, rz);
    bool any = false;
    double lowest = 0.0;
    for (int f = 0; f < faces.Count(); ++f) {
        const T3DFace* face = faces.Get(f);
        // Only vertices that a face uses count, and the k < 4 test keeps the index inside idx
        // whatever num says.
        for (int k = 0; k < face->num && k < 4; ++k) {
            const T3DVertex* v = vertices.Get(face->idx[k]);
            if (!v)
                continue;
            const double y = turn.Transform(TVector3(v->x, v->y, v->z)).y;
            lowest = any ? std::min(lowest, y) : y;
            any = true;
        }
    }
    if (any)
        position.y = groundY - lowest;
}
