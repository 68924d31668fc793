#include "fileio/object_xml.h"

#include <tinyxml.h>

#include <boost/tokenizer.hpp>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "core/util/bit_stream.h"
#include "core/util/text_helpers.h"
#include "core/util/xml_attributes.h"
#include "document/layer.h"
#include "fileio/pac_chunk.h"
#include "fileio/xml_values.h"
#include "objects/base/material.h"

namespace {

constexpr int kMaxMaterials = 1024;
constexpr int kMinCount = 1;    // steps and divisions
constexpr int kMaxCount = 256;

// ---- Writing ----

// Geometry: whole values as integers, else at most three decimals.
void SetGeom(TiXmlElement* e, const char* name, double value) { SetXmlText(e, name, RealToXmlString(value)); }
void SetRgb(TiXmlElement* e, const char* name, uint32_t argb)
{
    SetXmlText(e, name, IntToHexString(int32_t(argb & 0x00FFFFFFu), 6));
}

void SetBox(TiXmlElement* e, const TRect& r)
{
    SetGeom(e, "x", r.x);
    SetGeom(e, "y", r.y);
    SetGeom(e, "w", r.w);
    SetGeom(e, "h", r.h);
}

void SetPointList(TiXmlElement* e, const std::vector<TPointD>& points)
{
    std::string text;
    for (const TPointD& p : points) {
        if (!text.empty())
            text += ',';
        text += RealToXmlString(p.x);
        text += ',';
        text += RealToXmlString(p.y);
    }
    SetXmlText(e, "p", text);
}

void SetPoint3List(TiXmlElement* e, const std::vector<TMaterialTriple>& points)
{
    std::string text;
    for (const TMaterialTriple& p : points) {
        if (!text.empty())
            text += ',';
        text += RealToXmlString(p.x);
        text += ',';
        text += RealToXmlString(p.y);
        text += ',';
        text += RealToXmlString(p.value);
    }
    SetXmlText(e, "p", text);
}

void SetCameraValues(TiXmlElement* e, const T3DCamera& c)
{
    SetXmlReal(e, "ax", c.ax);
    SetXmlReal(e, "ay", c.ay);
    SetXmlReal(e, "az", c.az);
    SetXmlReal(e, "distance", c.distance);
    SetXmlReal(e, "rx", c.rx);
    SetXmlReal(e, "ry", c.ry);
    SetXmlReal(e, "rz", c.rz);
    SetXmlReal(e, "angle", c.angle);
}

void Write3DObject(TiXmlElement* e, const C3DObject& o)
{
    switch (o.kind) {
    case C3DObject::kKindCamera:
        SetXmlText(e, "type", "camera");
        SetCameraValues(e, o.camera);
        SetXmlBool(e, "defaultCamera", o.defaultCamera);
        break;
    case C3DObject::kKindBox:
        SetXmlText(e, "type", "box");
        SetXmlReal(e, "x", o.boxSize.x);
        SetXmlReal(e, "y", o.boxSize.y);
        SetXmlReal(e, "z", o.boxSize.z);
        break;
    case C3DObject::kKindPlane:
        SetXmlText(e, "type", "plane_xz");
        SetXmlReal(e, "x", o.plane.x);
        SetXmlReal(e, "z", o.plane.z);
        SetXmlBool(e, "stage", o.plane.stage);
        break;
    case C3DObject::kKindRoof:
        SetXmlText(e, "type", "roof");
        SetXmlReal(e, "x", o.roof.x);
        SetXmlReal(e, "y", o.roof.y);
        SetXmlReal(e, "z", o.roof.z);
        SetXmlReal(e, "m", o.roof.m);
        break;
    case C3DObject::kKindStairway:
        SetXmlText(e, "type", "stairway");
        SetXmlReal(e, "x", o.stairway.x);
        SetXmlReal(e, "y", o.stairway.y);
        SetXmlReal(e, "z", o.stairway.z);
        SetXmlInt(e, "n", o.stairway.n);
        break;
    case C3DObject::kKindMesh:
        SetXmlText(e, "type", "obj");
        SetXmlReal(e, "x", o.mesh.size[0]);
        SetXmlReal(e, "y", o.mesh.size[1]);
        SetXmlReal(e, "z", o.mesh.size[2]);
        break;
    default:
        break;
    }
    if (o.kind != C3DObject::kKindCamera) {
        SetXmlReal(e, "px", o.position.x);
        SetXmlReal(e, "py", o.position.y);
        SetXmlReal(e, "pz", o.position.z);
        SetXmlReal(e, "rx", o.rx);
        SetXmlReal(e, "ry", o.ry);
        SetXmlReal(e, "rz", o.rz);
        SetXmlInt(e, "divlong", o.divLong);
        SetXmlInt(e, "divshort", o.divShort);
    }
    SetXmlAttributeW(e, "name", o.name);
    SetXmlBool(e, "visible", o.visible);
    SetRgb(e, "color", o.colour);
    SetXmlBool(e, "billboard", o.billboard);
    if (o.kind == C3DObject::kKindMesh) {
        TiXmlElement vertices("Vertices");
        for (int i = 0; i < o.vertices.Count(); ++i) {
            const T3DVertex* v = o.vertices.Get(i);
            TiXmlElement vertex("Vertex");
            SetXmlReal(&vertex, "x", v->x);
            SetXmlReal(&vertex, "y", v->y);
            SetXmlReal(&vertex, "z", v->z);
            vertices.InsertEndChild(vertex);
        }
        e->InsertEndChild(vertices);
        TiXmlElement mesh("Mesh");
        for (int i = 0; i < o.faces.Count(); ++i) {
            const T3DFace* f = o.faces.Get(i);
            TiXmlElement face("Face");
            SetXmlInt(&face, "num", f->num);
            SetXmlInt(&face, "idx0", f->idx[0]);
            SetXmlInt(&face, "idx1", f->idx[1]);
            SetXmlInt(&face, "idx2", f->idx[2]);
            if (f->num == 4)
                SetXmlInt(&face, "idx3", f->idx[3]);
            mesh.InsertEndChild(face);
        }
        e->InsertEndChild(mesh);
    }
}

void WriteStage(TiXmlElement* e, const CMaterial& m)
{
    const C3DObjectList& objects = m.Get3DObjects();
    const C3DRenderer& view = m.Get3DRenderer();
    SetXmlText(e, "type", "3d");
    SetBox(e, m.GetRect());
    SetXmlBool(e, "culling", view.culling);
    SetXmlBool(e, "shadowing", view.shadowing);
    TiXmlElement counts("ObjectCount");
    SetXmlInt(&counts, "camera", objects.counters[C3DObjectList::kCountCamera]);
    SetXmlInt(&counts, "box", objects.counters[C3DObjectList::kCountBox]);
    SetXmlInt(&counts, "plane", objects.counters[C3DObjectList::kCountPlane]);
    SetXmlInt(&counts, "roof", objects.counters[C3DObjectList::kCountRoof]);
    SetXmlInt(&counts, "stairway", objects.counters[C3DObjectList::kCountStairway]);
    e->InsertEndChild(counts);
    TiXmlElement camera("Camera");
    SetCameraValues(&camera, view.GetCamera());
    e->InsertEndChild(camera);
    TiXmlElement list("Objects");
    for (int i = 0; i < objects.GetCount(); ++i) {
        TiXmlElement object("Object");
        Write3DObject(&object, *objects.GetAt(i));
        list.InsertEndChild(object);
    }
    e->InsertEndChild(list);
}

// The bitmap of the object's depth as a zlib chunk of its row payload.
bool WriteBitmapChunk(const CMaterial& m, CFileStream& stream, const std::string& name)
{
    CBitStream payload(1 << 20);
    payload.Reserve(1 << 20);
    bool ok = true;
    switch (m.GetBitmapDepth()) {
    case 32: ok = m.GetBitmap32().WriteRowPayload(payload); break;
    case 8: ok = m.GetBitmap8().WriteRowPayload(payload); break;
    case 1: ok = m.GetBitmap1().WriteRowPayload(payload); break;
    default: break;
    }
    if (!ok || payload.IsFailed())
        return false;
    return WritePacChunk(stream, payload.GetData(), payload.GetLength(), name.c_str(), kPacZlib);
}

void SetBitmapSize(TiXmlElement* e, const CMaterial& m)
{
    SetGeom(e, "width", m.GetBitmapWidth());
    SetGeom(e, "height", m.GetBitmapHeight());
    SetGeom(e, "bpp", m.GetBitmapDepth());
}

// ---- Reading ----

// A real cut toward zero into the 32-bit range.
int TruncToInt(double v)
{
    constexpr double kMax = double(std::numeric_limits<int>::max());
    constexpr double kMin = double(std::numeric_limits<int>::min());
    return v >= kMax ? std::numeric_limits<int>::max() : v <= kMin ? std::numeric_limits<int>::min() : int(v);
}

int ClampCount(int v) { return v < kMinCount ? kMinCount : v > kMaxCount ? kMaxCount : v; }

// Empty or missing reads 0; text that is not a number keeps the previous value.
double Num(const TiXmlElement* e, const char* name, double previous)
{
    const std::string text = GetXmlAttribute(e, name);
    if (text.empty())
        return 0.0;
    double v = previous;
    bool ok = true;
    const double parsed = ParseDouble(text, &ok);
    return ok ? parsed : v;
}
int NumInt(const TiXmlElement* e, const char* name, int previous)
{
    return TruncToInt(Num(e, name, double(previous)));
}

bool Present(const TiXmlElement* e, const char* name) { return e->Attribute(name) != nullptr; }

// Only when present; a text that is not a number keeps the value.
void NumIfPresent(const TiXmlElement* e, const char* name, double& value)
{
    if (Present(e, name))
        value = Num(e, name, value);
}

bool IsTrue(const TiXmlElement* e, const char* name) { return GetXmlAttribute(e, name) == "true"; }

uint32_t OpaqueHex(const TiXmlElement* e, const char* name)
{
    return HexStringToInt(GetXmlAttribute(e, name)) | 0xFF000000u;
}

// The numbers of a "p" list: split at commas, empty pieces dropped. False when a piece is not a number.
bool ReadNumberList(const TiXmlElement* e, std::vector<double>& values)
{
    const std::string text = GetXmlAttribute(e, "p");
    using TTokens = boost::tokenizer<boost::char_separator<char>>;
    const boost::char_separator<char> comma(",");
    const TTokens tokens(text, comma);
    for (const std::string& piece : tokens) {
        double v = 0.0;
        if (!TryParseDouble(piece, &v))
            return false;
        values.push_back(std::isfinite(v) ? v : 0.0);
    }
    return true;
}

// Pairs; an incomplete last point is dropped, a list with a bad number reads as no points.
std::vector<TPointD> ReadPoints(const TiXmlElement* e)
{
    std::vector<double> v;
    std::vector<TPointD> points;
    if (!ReadNumberList(e, v))
        return points;
    points.reserve(v.size() / 2);
    for (size_t i = 0; i + 1 < v.size(); i += 2)
        points.emplace_back(v[i], v[i + 1]);
    return points;
}

std::vector<TMaterialTriple> ReadPoints3(const TiXmlElement* e)
{
    std::vector<double> v;
    std::vector<TMaterialTriple> points;
    if (!ReadNumberList(e, v))
        return points;
    points.reserve(v.size() / 3);
    for (size_t i = 0; i + 2 < v.size(); i += 3)
        points.push_back(TMaterialTriple{v[i], v[i + 1], v[i + 2]});
    return points;
}

// The values present; the others keep what the camera held.
void ReadCameraValues(const TiXmlElement* e, T3DCamera& c)
{
    NumIfPresent(e, "ax", c.ax);
    NumIfPresent(e, "ay", c.ay);
    NumIfPresent(e, "az", c.az);
    NumIfPresent(e, "distance", c.distance);
    NumIfPresent(e, "rx", c.rx);
    NumIfPresent(e, "ry", c.ry);
    NumIfPresent(e, "rz", c.rz);
    NumIfPresent(e, "angle", c.angle);
}

// The faces of a mesh whose indices all name vertices read before them.
void ReadMesh(const TiXmlElement* e, C3DObject& o)
{
    C3DVertexList vertices;
    if (const TiXmlElement* list = GetXmlFirstChild(e, "Vertices"))
        for (const TiXmlElement* v = list->FirstChildElement("Vertex"); v; v = v->NextSiblingElement("Vertex"))
            vertices.AddVertex(Num(v, "x", 0.0), Num(v, "y", 0.0), Num(v, "z", 0.0));
    C3DFaceList faces;
    static const char* const kIdx[4] = {"idx0", "idx1", "idx2", "idx3"};
    if (const TiXmlElement* mesh = GetXmlFirstChild(e, "Mesh"))
        for (const TiXmlElement* f = mesh->FirstChildElement("Face"); f; f = f->NextSiblingElement("Face")) {
            const int num = NumInt(f, "num", 0);
            if (num != 3 && num != 4)
                continue;
            int idx[4] = {0, 0, 0, 0};
            bool inside = true;
            for (int k = 0; k < num; ++k) {
                idx[k] = NumInt(f, kIdx[k], -1);
                inside = inside && vertices.Get(idx[k]) != nullptr;
            }
            if (!inside)
                continue;
            if (num == 3)
                faces.AddTriangle(idx[0], idx[1], idx[2]);
            else
                faces.AddQuad(idx[0], idx[1], idx[2], idx[3]);
        }
    o.SetMesh(vertices, faces, Num(e, "x", o.mesh.size[0]), Num(e, "y", o.mesh.size[1]), Num(e, "z", o.mesh.size[2]));
}

void Read3DObject(const TiXmlElement* e, C3DObject& o)
{
    const uint32_t colour = Present(e, "color") ? OpaqueHex(e, "color") : 0xFF000000u;
    o.SetColour(colour);
    o.name = GetXmlAttributeW(e, "name");
    if (Present(e, "visible"))
        o.visible = IsTrue(e, "visible");
    if (Present(e, "billboard"))
        o.billboard = IsTrue(e, "billboard");
    const std::string type = GetXmlAttribute(e, "type");
    if (type == "camera") {
        // Through a renderer that serves as a camera only.
        C3DRenderer view;
        view.InitCamera();
        T3DCamera c = view.GetCamera();
        ReadCameraValues(e, c);
        view.SetCamera(c);
        o.SetCameraFromView(view);
        o.defaultCamera = IsTrue(e, "defaultCamera");
        return;
    }
    if (type == "box") {
        o.SetBox(Num(e, "x", 0.0), Num(e, "y", 0.0), Num(e, "z", 0.0));
    } else if (type == "roof") {
        o.SetRoof(Num(e, "x", 0.0), Num(e, "y", 0.0), Num(e, "z", 0.0), Num(e, "m", 0.0));
    } else if (type == "stairway") {
        o.SetStairway(Num(e, "x", 0.0), Num(e, "y", 0.0), Num(e, "z", 0.0), ClampCount(NumInt(e, "n", 1)));
    } else if (type == "plane_xz") {
        o.SetPlane(Num(e, "x", 0.0), Num(e, "z", 0.0), 1, 1);
        if (Present(e, "stage"))
            o.plane.stage = IsTrue(e, "stage");
    } else if (type == "obj") {
        ReadMesh(e, o);
    }
    o.position.x = Num(e, "px", o.position.x);
    o.position.y = Num(e, "py", o.position.y);
    o.position.z = Num(e, "pz", o.position.z);
    o.rx = Num(e, "rx", o.rx);
    o.ry = Num(e, "ry", o.ry);
    o.rz = Num(e, "rz", o.rz);
    o.divLong = ClampCount(NumInt(e, "divlong", o.divLong));
    o.divShort = ClampCount(NumInt(e, "divshort", o.divShort));
    o.SetColour(colour);
}

void ReadStage(const TiXmlElement* e, CMaterial& m)
{
    m.SetStage3D(GetXmlAttributeW(e, "name"));
    TRect& box = m.GetRect();
    box.x = NumInt(e, "x", box.x);
    box.y = NumInt(e, "y", box.y);
    // The render size and the shadowing keep the fresh stage's 640 x 480 and "on" when missing.
    if (!GetXmlAttribute(e, "w").empty())
        box.w = NumInt(e, "w", box.w);
    if (!GetXmlAttribute(e, "h").empty())
        box.h = NumInt(e, "h", box.h);
    C3DObjectList& objects = m.Get3DObjects();
    C3DRenderer& view = m.Get3DRenderer();
    view.SetCulling(IsTrue(e, "culling"));
    if (Present(e, "shadowing"))
        view.SetShadowing(IsTrue(e, "shadowing"));
    if (const TiXmlElement* counts = GetXmlFirstChild(e, "ObjectCount")) {
        static const char* const kNames[C3DObjectList::kCounterCount] = {"camera", "box", "plane", "roof",
                                                                         "stairway"};
        for (int i = 0; i < C3DObjectList::kCounterCount; ++i)
            objects.counters[i] = NumInt(counts, kNames[i], objects.counters[i]);
    }
    if (const TiXmlElement* camera = GetXmlFirstChild(e, "Camera")) {
        T3DCamera c = view.GetCamera();
        ReadCameraValues(camera, c);
        view.SetCamera(c);
    }
    if (const TiXmlElement* list = GetXmlFirstChild(e, "Objects"))
        for (const TiXmlElement* o = list->FirstChildElement("Object"); o; o = o->NextSiblingElement("Object")) {
            int index = -1;
            if (C3DObject* object = objects.AppendNew3DObject(index))
                Read3DObject(o, *object);
        }
    m.Render3D();
    objects.LeaveCamera();
}

// Reads the chunk's row payload into a new bitmap of the depth named by "bpp". False when the chunk is
// missing, damaged or empty, or the depth or size is not one a bitmap can have.
bool ReadBitmapChunk(CPacReader& reader, const std::string& name, const std::string& bpp, int w, int h, int kind,
                     CMaterial& m)
{
    TPacChunkHeader header;
    void* data = nullptr;
    if (!ReadPacChunk(reader, name.c_str(), header, data))
        return false;
    bool ok = false;
    if (data && header.unpackedSize > 0) {
        const int depth = bpp == "32" ? 32 : bpp == "8" ? 8 : bpp == "1" ? 1 : 0;
        if (depth != 0 && m.NewBitmap(depth, w, h, kind)) {
            const size_t size = header.unpackedSize;
            if (depth == 32)
                m.GetBitmap32().ReadRowPayload(data, size);
            else if (depth == 8)
                m.GetBitmap8().ReadRowPayload(data, size);
            else
                m.GetBitmap1().ReadRowPayload(data, size);
            m.RefreshBitmap();
            ok = true;
        }
    }
    std::free(data);
    return ok;
}

void ReadImageObject(const TiXmlElement* e, CMaterial& m, CPacReader* reader, const std::string& chunkName)
{
    TMaterialParams& p = m.Params();
    const int x = NumInt(e, "x", 0);
    const int y = NumInt(e, "y", 0);
    const int w = NumInt(e, "width", 0);
    const int h = NumInt(e, "height", 0);
    if (reader)
        ReadBitmapChunk(*reader, chunkName, GetXmlAttribute(e, "bpp"), w, h, CMaterial::kKindImage, m);
    m.SetPosition(x, y);
    p.zoomx = Num(e, "zoomx", p.zoomx);
    p.zoomy = Num(e, "zoomy", p.zoomy);
    p.dpi = NumInt(e, "dpi", p.dpi);
    if (Present(e, "repeatx"))
        p.repeatx = NumInt(e, "repeatx", p.repeatx);
    if (Present(e, "repeaty"))
        p.repeaty = NumInt(e, "repeaty", p.repeaty);
}

void ReadTextObject(const TiXmlElement* e, CMaterial& m, CPacReader* reader, const std::string& chunkName)
{
    m.SetTextKind(QString());
    CTextObject& text = m.GetText();
    ReadTextXml(e, text);
    m.SetName(text.GetFirstLine());
    TRect& box = m.GetRect();
    int x = box.x, y = box.y;
    if (Present(e, "ofsx"))
        x = NumInt(e, "ofsx", x);
    if (Present(e, "ofsy"))
        y = NumInt(e, "ofsy", y);
    m.SetPosition(x, y);
    if (reader && Present(e, "bpp")) {
        if (ReadBitmapChunk(*reader, chunkName, GetXmlAttribute(e, "bpp"), NumInt(e, "width", 0),
                            NumInt(e, "height", 0), CMaterial::kKindText, m))
            m.SetPosition(x, y);
        else
            m.RasterizeText();
    } else {
        m.RasterizeText();
    }
}

void ReadObject(const TiXmlElement* e, CMaterial& m, CPacReader* reader, const std::string& chunkName)
{
    TMaterialParams& p = m.Params();
    p.colour = Present(e, "c") ? OpaqueHex(e, "c") : 0xFF000000u;
    if (Present(e, "rot"))
        m.SetRotation(Num(e, "rot", m.GetRotation()));
    p.aa = IsTrue(e, "aa");
    p.name = GetXmlAttributeW(e, "name");
    if (Present(e, "visible"))
        p.visible = IsTrue(e, "visible");
    if (Present(e, "alpha")) {
        int32_t alpha = 0;
        if (TryParseInt(GetXmlAttribute(e, "alpha"), &alpha))
            p.alpha = uint8_t(alpha < 0 ? 0 : alpha > 255 ? 255 : alpha);
    }
    const bool hasRound = Present(e, "round");
    const bool round = IsTrue(e, "round");
    const bool hasRate = Present(e, "roundRate");
    const std::string type = GetXmlAttribute(e, "type");
    auto applyRounding = [&]() {
        if (hasRound && round)
            p.round = true;
        if (hasRate)
            p.roundRate = Num(e, "roundRate", p.roundRate);
    };

    if (type.empty()) {
        m.SetStroke(ReadPoints3(e), NumInt(e, "r", p.width), Num(e, "m", p.m));
    } else if (type == "rect" || type == "ellipse" || type == "frect") {
        const TRect& b = m.GetRect();
        const int x = NumInt(e, "x", b.x), y = NumInt(e, "y", b.y);
        const int w = NumInt(e, "w", b.w), h = NumInt(e, "h", b.h);
        if (type == "rect")
            m.SetRect(x, y, w, h);
        else if (type == "ellipse")
            m.SetEllipse(x, y, w, h);
        else
            m.SetFrameRect(x, y, w, h, NumInt(e, "r", p.width));
        applyRounding();
    } else if (type == "poly") {
        m.SetPolygon(ReadPoints(e), false, 1.0);
        applyRounding();
        if (Present(e, "oddEven"))
            p.oddEven = IsTrue(e, "oddEven");
    } else if (type == "frame") {
        m.SetFrame(ReadPoints(e), NumInt(e, "r", p.width));
    } else if (type == "line") {
        m.SetLine(ReadPoints(e), false, 0.5, NumInt(e, "r", p.width));
    } else if (type == "img") {
        ReadImageObject(e, m, reader, chunkName);
    } else if (type == "text") {
        ReadTextObject(e, m, reader, chunkName);
    } else if (type == "comic") {
        m.SetComicPageGuide(GetXmlAttributeW(e, "name"));
        ReadComicPageGuideXml(e, p.page);
    } else if (type == "3d") {
        ReadStage(e, m);
    }
}

const char* AlignName(int align) { return align == 1 ? "center" : align == 2 ? "bottom" : "top"; }

}  // namespace

bool WriteObjectsXml(const CLayer& layer, TiXmlElement* layerElement, CFileStream* chunkWriter,
                     const std::string& binPrefix)
{
    if (!layerElement)
        return false;
    bool ok = true;
    const CSelectableList<CMaterial>& objects = layer.GetObjectList();
    for (int i = 0; i < objects.GetCount(); ++i) {
        const CMaterial* m = objects.GetAt(i);
        if (!m)
            continue;
        const TMaterialParams& p = m->Params();
        TiXmlElement s("S");
        if (p.colour != 0xFF000000u)
            SetRgb(&s, "c", p.colour);
        SetXmlBool(&s, "aa", p.aa);
        SetXmlAttributeW(&s, "name", p.name);
        SetXmlBool(&s, "visible", p.visible);
        SetGeom(&s, "alpha", p.alpha);
        if (m->IsRectBased() && m->GetRotation() != 0.0)
            SetXmlReal(&s, "rot", m->GetRotation());
        const std::string chunkName = binPrefix + std::to_string(i);
        switch (p.kind) {
        case CMaterial::kKindStroke:
            SetGeom(&s, "r", p.width);
            if (p.m != 0.0)
                SetXmlReal(&s, "m", p.m);
            if (p.alpha != 255)
                SetXmlInt(&s, "a", p.alpha);
            SetPoint3List(&s, m->GetTriples());
            break;
        case CMaterial::kKindRect:
        case CMaterial::kKindEllipse:
        case CMaterial::kKindFrameRect:
            SetXmlText(&s, "type", p.kind == CMaterial::kKindRect ? "rect" : p.kind == CMaterial::kKindEllipse ? "ellipse"
                                                                                                          : "frect");
            if (p.kind == CMaterial::kKindFrameRect)
                SetGeom(&s, "r", p.width);
            SetBox(&s, m->GetRect());
            if (p.kind == CMaterial::kKindRect && p.round) {
                SetXmlBool(&s, "round", true);
                SetXmlReal(&s, "roundRate", p.roundRate);
            }
            break;
        case CMaterial::kKindPolygon:
            SetXmlText(&s, "type", "poly");
            if (p.round) {
                SetXmlBool(&s, "round", true);
                SetXmlReal(&s, "roundRate", p.roundRate);
            }
            SetXmlBool(&s, "oddEven", p.oddEven);
            SetPointList(&s, m->GetPoints());
            break;
        case CMaterial::kKindFrame:
        case CMaterial::kKindLine:
            SetXmlText(&s, "type", p.kind == CMaterial::kKindFrame ? "frame" : "line");
            SetGeom(&s, "r", p.width);
            SetPointList(&s, m->GetPoints());
            break;
        case CMaterial::kKindImage:
            SetXmlText(&s, "type", "img");
            SetGeom(&s, "x", m->GetRect().x);
            SetGeom(&s, "y", m->GetRect().y);
            SetBitmapSize(&s, *m);
            SetGeom(&s, "dpi", p.dpi);
            SetGeom(&s, "zoomx", p.zoomx);
            SetGeom(&s, "zoomy", p.zoomy);
            SetGeom(&s, "repeatx", p.repeatx);
            SetGeom(&s, "repeaty", p.repeaty);
            if (chunkWriter) {
                SetXmlText(&s, "bin", chunkName);
                ok = WriteBitmapChunk(*m, *chunkWriter, chunkName) && ok;
            }
            break;
        case CMaterial::kKindText:
            WriteTextXml(&s, m->GetText());
            SetXmlInt(&s, "ofsx", m->GetRect().x);
            SetXmlInt(&s, "ofsy", m->GetRect().y);
            SetBitmapSize(&s, *m);
            if (chunkWriter) {
                SetXmlText(&s, "bin", chunkName);
                ok = WriteBitmapChunk(*m, *chunkWriter, chunkName) && ok;
            }
            break;
        case CMaterial::kKindComic:
            SetXmlText(&s, "type", "comic");
            WriteComicPageGuideXml(&s, p.page);
            break;
        case CMaterial::kKind3D:
            WriteStage(&s, *m);
            break;
        default:
            break;
        }
        layerElement->InsertEndChild(s);
    }
    return ok;
}

bool ReadObjectsXml(CLayer& layer, const TiXmlElement* layerElement, CPacReader* chunkReader,
                    const std::string& binPrefix, TProgressFunc progress)
{
    const int count = CountXmlChildren(layerElement, "S");
    CSelectableList<CMaterial>& objects = layer.GetObjectList();
    int i = 0;
    for (const TiXmlElement* s = GetXmlFirstChild(layerElement, "S"); s; s = s->NextSiblingElement("S"), ++i) {
        CMaterial* m = nullptr;
        if (objects.GetCount() < kMaxMaterials) {
            int index = -1;
            m = objects.AppendNewMaterial(index);
        }
        if (m) {
            m->SetOwner(layer.GetOwner());
            ReadObject(s, *m, chunkReader, binPrefix + std::to_string(i));
            m->UpdatePreview();
            m->DrawPreview();
        }
        ReportProgressCount(progress, i, count);
    }
    layer.UpdateThumbnail();
    return true;
}

void WriteTextXml(TiXmlElement* e, const CTextObject& t)
{
    if (!e)
        return;
    SetXmlText(e, "type", "text");
    SetXmlAttributeW(e, "font", t.GetFontFace());
    SetXmlText(e, "unit", t.unit == CTextObject::kUnitPixel ? "pixel" : "pt");
    SetXmlReal(e, "cs", t.size);
    SetXmlReal(e, "lm", t.lineSpacing);
    SetXmlReal(e, "cm", t.charSpacing);
    SetXmlBool(e, "column", t.column);
    SetXmlBool(e, "bold", t.bold);
    SetXmlBool(e, "italic", t.italic);
    SetXmlBool(e, "strike", t.strike);
    SetXmlBool(e, "under", t.underline);
    SetXmlText(e, "align", AlignName(t.align));
    SetXmlReal(e, "rotRad", t.angle);
    if (t.edgeWidth > 0) {
        SetXmlInt(e, "edgePixel", t.edgeWidth);
        SetRgb(e, "edgeColor", t.edgeColour);
    }
    if (t.edgeWidth2 > 0) {
        SetXmlInt(e, "edgePixel2", t.edgeWidth2);
        SetRgb(e, "edgeColor2", t.edgeColour2);
    }
    for (int i = 0; i < t.GetLineCount(); ++i) {
        TiXmlElement child("Line");
        SetXmlAttributeW(&child, "text", t.GetLine(i));
        e->InsertEndChild(child);
    }
}

void ReadTextXml(const TiXmlElement* e, CTextObject& t)
{
    if (!e)
        return;
    t.SetFontFace(GetXmlAttributeW(e, "font"), 0);
    t.column = IsTrue(e, "column");
    t.bold = IsTrue(e, "bold");
    t.italic = IsTrue(e, "italic");
    t.strike = IsTrue(e, "strike");
    t.underline = IsTrue(e, "under");
    const std::string unit = GetXmlAttribute(e, "unit");
    if (unit == "pt")
        t.unit = CTextObject::kUnitPoint;
    else if (unit == "pixel")
        t.unit = CTextObject::kUnitPixel;
    const std::string align = GetXmlAttribute(e, "align");
    if (align == "center")
        t.align = CTextObject::kAlignCenter;
    else if (align == "bottom" || align == "right")
        t.align = CTextObject::kAlignBottom;
    if (Present(e, "edgeColor"))
        t.edgeColour = OpaqueHex(e, "edgeColor");
    if (Present(e, "edgeColor2"))
        t.edgeColour2 = OpaqueHex(e, "edgeColor2");

    // The numbers in order; the first that is not a number stops them.
    struct TNumber {
        const char* name;
        double* real;
        int32_t* integer;
        bool zeroWhenAbsent;
    };
    const TNumber numbers[] = {
        {"cs", &t.size, nullptr, false},          {"cm", &t.charSpacing, nullptr, false},
        {"lm", &t.lineSpacing, nullptr, true},    {"rotRad", &t.angle, nullptr, false},
        {"edgePixel", nullptr, &t.edgeWidth, false}, {"edgePixel2", nullptr, &t.edgeWidth2, false},
    };
    for (const TNumber& n : numbers) {
        const std::string text = GetXmlAttribute(e, n.name);
        double v = 0.0;
        if (!text.empty() && !TryParseDouble(text, &v))
            break;
        // Empty and non-finite values read as absent.
        if (text.empty() || !std::isfinite(v)) {
            if (!n.zeroWhenAbsent)
                continue;
            v = 0.0;
        }
        if (n.real)
            *n.real = v;
        else
            *n.integer = TruncToInt(v);
    }
    // Edge widths are bounded: the image grows by twice their sum on every side.
    t.edgeWidth = CTextObject::ClampEdgeWidth(t.edgeWidth);
    t.edgeWidth2 = CTextObject::ClampEdgeWidth(t.edgeWidth2);
    t.lines.clear();
    for (const TiXmlElement* line = e->FirstChildElement("Line"); line; line = line->NextSiblingElement("Line"))
        t.AppendLine(GetXmlAttributeW(line, "text"));
}

void WriteComicPageGuideXml(TiXmlElement* e, const TComicPageParams& g)
{
    if (!e)
        return;
    SetXmlReal(e, "innerWidth", g.innerWidth);
    SetXmlReal(e, "innerHeight", g.innerHeight);
    SetXmlReal(e, "outerWidth", g.outerWidth);
    SetXmlReal(e, "outerHeight", g.outerHeight);
    SetXmlReal(e, "cutSize", g.cutSize);
    SetXmlBool(e, "open", g.open);
    SetXmlReal(e, "openOffset", g.openOffset);
}

void ReadComicPageGuideXml(const TiXmlElement* e, TComicPageParams& g)
{
    if (!e)
        return;
    g.innerWidth = Num(e, "innerWidth", g.innerWidth);
    g.innerHeight = Num(e, "innerHeight", g.innerHeight);
    g.outerWidth = Num(e, "outerWidth", g.outerWidth);
    g.outerHeight = Num(e, "outerHeight", g.outerHeight);
    g.cutSize = Num(e, "cutSize", g.cutSize);
    g.open = IsTrue(e, "open");
    g.openOffset = Num(e, "openOffset", g.openOffset);
}
