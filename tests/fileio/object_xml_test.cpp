/*
 * Tests WriteObjectsXml and ReadObjectsXml, which turn the objects of a vector layer into S
 * elements and back. The round trips fill a source layer, write it with or without a chunk file
 * for bitmaps, send the XML through text and read it into a separate target layer. The other tests
 * give the reader hand-written XML to pin down its caps, clamps, dropped values and defaults.
 * Reading appends to the layer, so within one test the object indices go on counting from one read
 * to the next.
 */
#include "fileio/object_xml.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <QTemporaryDir>

#include <functional>
#include <string>
#include <vector>

#include "core/util/file_stream.h"
#include "core/util/xml_attributes.h"
#include "document/document.h"
#include "document/layer.h"
#include "fileio/pac_chunk.h"
#include "objects/base/material.h"

namespace {

// Maps a null element and a missing attribute to the same marker, which differs from an attribute
// that is present but empty. It also keeps std::string from being built from a null pointer.
std::string ObjectXmlAttr(const TiXmlElement* e, const char* name)
{
    const char* v = e ? e->Attribute(name) : nullptr;
    return v ? v : "<absent>";
}

// Holds two layers of the same document: source is what gets written, target is what gets read.
class ObjectXmlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        source.Create(kLayerVector, 64, 64, &doc);
        target.Create(kLayerVector, 64, 64, &doc);
    }

    // Appends a new object to the layer's list and returns it for filling in. Tests go on using
    // such a reference after further calls, so the list must not move its objects when it grows.
    CMaterial& Add(CLayer& layer)
    {
        int index = -1;
        CMaterial* m = layer.GetObjectList().AppendNewMaterial(index);
        EXPECT_NE(m, nullptr);
        return *m;
    }
    // Looks up an object of the target by its position over all reads so far. Check the count
    // first, since the result is dereferenced directly.
    CMaterial& Object(int i) { return *target.GetObjectList().GetAt(i); }

    // Writes the source's objects (with chunks unless told not to) and reads them into the target.
    TiXmlElement WriteAndRead(bool withChunks = true)
    {
        TiXmlElement layer("Layer");
        const QString path = dir.path() + "/objects.pac";
        CFileStream out;
        // Stays null without chunks, which tells the writer to leave out the bitmap data.
        CFileStream* writer = nullptr;
        if (withChunks) {
            EXPECT_TRUE(OpenChunkWriter(out, path));
            writer = &out;
        }
        EXPECT_TRUE(WriteObjectsXml(source, &layer, writer, "layer0vector"));
        // The chunk file has to be finished and closed before the reader opens it below.
        if (withChunks) {
            EXPECT_TRUE(CloseChunkWriter(out));
        }
        // Through the text, as a file would hold it.
        TiXmlPrinter printer;
        layer.Accept(&printer);
        TiXmlDocument parsed;
        EXPECT_TRUE(ParseXmlText(parsed, printer.CStr()));
        CPacReader reader;
        if (withChunks) {
            EXPECT_TRUE(reader.Open(path));
        }
        // The prefix must equal the one given to the writer, because a chunk is found by prefix
        // and element index, as in layer0vector8.
        EXPECT_TRUE(ReadObjectsXml(target, parsed.RootElement(), withChunks ? &reader : nullptr, "layer0vector",
                                   nullptr));
        // This is the element as the writer built it, not the parsed copy, so tests can look at
        // the written attributes. Keep the returned value alive while using pointers into it.
        return layer;
    }

    // Reads hand-written XML into the target without a chunk file. A failed parse ends only this
    // helper, so callers notice it through a wrong object count or index.
    void ReadText(const std::string& xml)
    {
        TiXmlDocument parsed;
        ASSERT_TRUE(ParseXmlText(parsed, xml));
        ReadObjectsXml(target, parsed.RootElement(), nullptr, "layer0vector", nullptr);
    }

    QTemporaryDir dir;
    // Order matters: the document is built from the context, and the layers, declared last, are
    // destroyed before the document they were created for.
    TDocumentContext context;
    CDocument doc{context};
    CLayer source;
    CLayer target;
};

}  // namespace

// Writes nine objects of different kinds, compares them after reading, and then looks at the
// attributes the writer chose.
TEST_F(ObjectXmlTest, EveryKindRoundTrips)
{
    CMaterial& rect = Add(source);
    rect.SetRect(1, 2, 30, 40);
    rect.Params().round = true;
    rect.Params().roundRate = 0.25;
    // The alpha of 0x80 is there to be lost: the colour is written as the six digits 123456 and
    // comes back with alpha 0xFF.
    rect.Params().colour = 0x80123456u;
    rect.Params().aa = true;
    rect.Params().name = QStringLiteral("Rechteck ä");
    rect.Params().alpha = 100;
    rect.SetRotation(0.5);
    CMaterial& poly = Add(source);
    poly.SetPolygon({{1.5, 2}, {3, 4}, {5.125, 6}}, false, 1.0);
    poly.Params().oddEven = true;
    CMaterial& ellipse = Add(source);
    ellipse.SetEllipse(-5, 6, 7, 8);
    ellipse.Params().visible = false;
    Add(source).SetFrame({{0, 0}, {10, 0}, {10, 10}}, 3);
    // Negative extents on purpose. A start of 10, 10 with extents -4, -6 becomes a rectangle at 6,
    // 4 with size 4 x 6.
    Add(source).SetFrameRect(10, 10, -4, -6, 2);
    Add(source).SetStroke({{1, 2, 0.5}, {3, 4, 1}}, 7, 2.5);
    Add(source).SetLine({{0, 1}, {2, 3}}, false, 0.5, 4);
    CMaterial& comic = Add(source);
    comic.SetComicPageGuide(QStringLiteral("page"));
    comic.Params().page.innerWidth = 18.2;
    comic.Params().page.open = true;
    comic.Params().page.openOffset = 1.5;
    CMaterial& img = Add(source);
    koru::CImageTile32 pixels;
    ASSERT_TRUE(pixels.Resize(5, 3));
    // Marks the last column and row of the 5 x 3 tile, so a wrong size or row length on reading
    // would miss it.
    pixels.SetPixel(4, 2, 0xFF00FF00u);
    ASSERT_TRUE(img.SetBitmap32(pixels, CMaterial::kKindImage));
    img.SetPosition(9, 11);
    img.Params().dpi = 350;
    img.Params().zoomx = 0.5;
    img.Params().repeaty = 3;

    const TiXmlElement layer = WriteAndRead();
    // Asserted because the checks below take objects by index without a test for null.
    ASSERT_EQ(target.GetObjectList().GetCount(), 9);

    const TMaterialParams& r = Object(0).Params();
    EXPECT_EQ(r.kind, CMaterial::kKindRect);
    EXPECT_EQ(Object(0).GetRect(), TRect(1, 2, 30, 40));
    EXPECT_EQ(Object(0).GetRotation(), 0.5);  // written back, not only read
    EXPECT_TRUE(r.round);
    EXPECT_EQ(r.roundRate, 0.25);
    EXPECT_EQ(r.colour, 0xFF123456u);  // read back opaque
    EXPECT_TRUE(r.aa);
    EXPECT_EQ(r.name, QStringLiteral("Rechteck ä"));
    EXPECT_EQ(r.alpha, 100);
    // The reader must attach new objects to the document of the layer it fills.
    EXPECT_EQ(Object(0).GetOwner(), &doc);

    EXPECT_EQ(Object(1).GetPoints(), (std::vector<TPointD>{{1.5, 2}, {3, 4}, {5.125, 6}}));
    EXPECT_TRUE(Object(1).Params().oddEven);
    EXPECT_FALSE(Object(1).Params().round);
    EXPECT_EQ(Object(2).GetRect(), TRect(-5, 6, 7, 8));
    EXPECT_FALSE(Object(2).Params().visible);
    EXPECT_EQ(Object(3).GetKind(), CMaterial::kKindFrame);
    EXPECT_EQ(Object(3).Params().width, 3);
    EXPECT_EQ(Object(4).GetRect(), TRect(6, 4, 4, 6));  // normalised when set
    EXPECT_EQ(Object(4).Params().width, 2);
    EXPECT_EQ(Object(5).GetKind(), CMaterial::kKindStroke);
    EXPECT_EQ(Object(5).GetTriples(), (std::vector<TMaterialTriple>{{1, 2, 0.5}, {3, 4, 1}}));
    EXPECT_EQ(Object(5).Params().width, 7);
    EXPECT_EQ(Object(5).Params().m, 2.5);
    EXPECT_EQ(Object(6).GetKind(), CMaterial::kKindLine);
    EXPECT_EQ(Object(6).Params().roundRate, 0.5);
    EXPECT_EQ(Object(7).GetKind(), CMaterial::kKindComic);
    // Compares the whole page structure, so fields left at their defaults must survive as well.
    EXPECT_EQ(Object(7).Params().page, comic.Params().page);
    EXPECT_EQ(Object(7).Params().name, QStringLiteral("page"));

    CMaterial& image = Object(8);
    ASSERT_EQ(image.GetKind(), CMaterial::kKindImage);
    ASSERT_EQ(image.GetBitmapDepth(), 32);
    // The position comes from SetPosition and the size from the 5 x 3 bitmap.
    EXPECT_EQ(image.GetRect(), TRect(9, 11, 5, 3));
    uint32_t p = 0;
    image.GetBitmap32().GetPixel(&p, 4, 2);
    EXPECT_EQ(p, 0xFF00FF00u);
    EXPECT_EQ(image.Params().dpi, 350);
    EXPECT_EQ(image.Params().zoomx, 0.5);
    EXPECT_EQ(image.Params().repeaty, 3);

    // The written forms.
    const TiXmlElement* s = layer.FirstChildElement("S");
    EXPECT_EQ(ObjectXmlAttr(s, "c"), "123456");
    EXPECT_EQ(ObjectXmlAttr(s, "roundRate"), "0.25");
    s = s->NextSiblingElement("S");
    EXPECT_EQ(ObjectXmlAttr(s, "c"), "<absent>");  // opaque black
    EXPECT_EQ(ObjectXmlAttr(s, "p"), "1.5,2,3,4,5.125,6");
    EXPECT_EQ(ObjectXmlAttr(s, "oddEven"), "true");
    EXPECT_EQ(ObjectXmlAttr(s, "round"), "<absent>");
    // From the polygon at 1 these steps lead to the rectangular frame at 4, and the single step
    // after them to the stroke at 5. An S without a type is read back as a stroke.
    for (int i = 0; i < 3; ++i)
        s = s->NextSiblingElement("S");
    s = s->NextSiblingElement("S");
    EXPECT_EQ(ObjectXmlAttr(s, "type"), "<absent>");  // the stroke
    EXPECT_EQ(ObjectXmlAttr(s, "m"), "2.5");
    EXPECT_EQ(ObjectXmlAttr(s, "p"), "1,2,0.5,3,4,1");
    // Goes from the stroke at 5 past the line and the comic page to the image at 8.
    for (int i = 0; i < 3; ++i)
        s = s->NextSiblingElement("S");
    // The chunk name is the prefix followed by the element index, here 8. Objects without a bitmap
    // count too.
    EXPECT_EQ(ObjectXmlAttr(s, "bin"), "layer0vector8");
    EXPECT_EQ(ObjectXmlAttr(s, "bpp"), "32");
}

// Sends a text object through XML without chunks, then tests ReadTextXml alone on single
// attributes.
TEST_F(ObjectXmlTest, TextWithSeveralLines)
{
    CMaterial& text = Add(source);
    text.SetTextKind(QString());
    CTextObject& t = text.GetText();
    t.font = QStringLiteral("Serif");
    // The empty line in the middle has to keep its place. Dropping it would move the third line
    // up.
    t.lines = QStringList{QStringLiteral("first"), QString(), QStringLiteral("third")};
    t.unit = CTextObject::kUnitPixel;
    t.align = CTextObject::kAlignBottom;
    t.size = 12.5;
    t.lineSpacing = 1.5;
    t.bold = t.column = true;
    t.edgeWidth = 2;
    // Its alpha of 0x40 is not written, so the colour reads back as 0xFFFF0000.
    t.edgeColour = 0x40FF0000u;
    t.angle = 0.3;
    text.SetName(QStringLiteral("ignored"));
    text.SetPosition(7, -3);

    const TiXmlElement layer = WriteAndRead(false);
    const TiXmlElement* s = layer.FirstChildElement("S");
    EXPECT_EQ(ObjectXmlAttr(s, "type"), "text");
    EXPECT_EQ(ObjectXmlAttr(s, "unit"), "pixel");
    EXPECT_EQ(ObjectXmlAttr(s, "align"), "bottom");
    EXPECT_EQ(ObjectXmlAttr(s, "edgeColor"), "FF0000");
    // The second edge was left at its default, and the writer omits it.
    EXPECT_EQ(ObjectXmlAttr(s, "edgePixel2"), "<absent>");
    EXPECT_EQ(ObjectXmlAttr(s, "bin"), "<absent>");  // no chunk writer
    ASSERT_EQ(target.GetObjectList().GetCount(), 1);
    const CTextObject& back = Object(0).GetText();
    EXPECT_EQ(back.lines, t.lines);
    EXPECT_EQ(back.font, t.font);
    EXPECT_EQ(back.unit, CTextObject::kUnitPixel);
    EXPECT_EQ(back.align, CTextObject::kAlignBottom);
    EXPECT_EQ(back.size, 12.5);
    EXPECT_EQ(back.lineSpacing, 1.5);
    // Italic was never set, so this also shows that the style flags are not mixed up with each
    // other.
    EXPECT_TRUE(back.bold && back.column && !back.italic);
    EXPECT_EQ(back.edgeWidth, 2);
    EXPECT_EQ(back.edgeColour, 0xFFFF0000u);
    EXPECT_EQ(back.angle, 0.3);
    EXPECT_EQ(Object(0).Params().name, QStringLiteral("first"));  // the first line, not "name"
    EXPECT_EQ(Object(0).GetRect().x, 7);
    EXPECT_EQ(Object(0).GetRect().y, -3);

    // The text reader on its own: align words, the numbers stop at the first bad one, and edge widths are
    // bounded (negative as 0, at most the image side limit).
    const struct {
        const char* attrs;
        int align;
        double size, charSpacing, lineSpacing;
        // Default to 0, so rows about other attributes can leave them out.
        int edgeWidth = 0, edgeWidth2 = 0;
    } cases[] = {
        {"align=\"right\"", 2, 10, 0, 0},
        {"align=\"top\"", 1, 10, 0, 0},  // leaves the alignment as it was
        {"cs=\"8\" cm=\"x\" lm=\"3\"", 1, 8, 0, 0},
        {"cs=\"8\" cm=\"2\"", 1, 8, 2, 0},  // lm absent reads 0
        {"edgePixel=\"-4\" edgePixel2=\"1e12\"", 1, 10, 0, 0, 0, 32760},
        {"edgePixel=\"7\" edgePixel2=\"-2147483648\"", 1, 10, 0, 0, 7, 0},
    };
    for (const auto& c : cases) {
        CTextObject r;
        // Alignment and line spacing are preset so that a value left alone can be told from one
        // that was read. The numbers are taken in the order cs, cm, lm: with cs 8 and cm x the
        // size becomes 8, reading stops, and lm 3 is not used.
        r.align = 1;
        r.lineSpacing = 9;
        TiXmlDocument d;
        ASSERT_TRUE(ParseXmlText(d, std::string("<S ") + c.attrs + "/>"));
        ReadTextXml(d.RootElement(), r);
        EXPECT_EQ(r.align, c.align) << c.attrs;
        EXPECT_EQ(r.size, c.size) << c.attrs;
        EXPECT_EQ(r.charSpacing, c.charSpacing) << c.attrs;
        // In the row with the bad cm the preset 9 stays, so the 0 in its table row does not apply.
        // In the others a missing lm overwrites the 9 with 0.
        EXPECT_EQ(r.lineSpacing, std::string(c.attrs).find("cm=\"x\"") != std::string::npos ? 9 : c.lineSpacing)
            << c.attrs;
        EXPECT_EQ(r.edgeWidth, c.edgeWidth) << c.attrs;
        EXPECT_EQ(r.edgeWidth2, c.edgeWidth2) << c.attrs;
    }
}

// Round-trips a 3D stage with a camera, a mesh, a staircase, a floor and a roof, then reads two
// hand-written stages for camera defaults and the object cap.
TEST_F(ObjectXmlTest, StageWithMeshAndCamera)
{
    CMaterial& m = Add(source);
    m.SetStage3D(QStringLiteral("stage"));
    m.GetRect() = TRect(5, 6, 320, 240);
    C3DObjectList& list = m.Get3DObjects();
    C3DRenderer& view = m.Get3DRenderer();
    view.culling = true;
    list.counters[C3DObjectList::kCountBox] = 3;
    view.distance = 450;
    view.roll = 0.25;
    int index = -1;
    C3DObject* cam = list.AppendNew3DObject(index);
    // The camera object takes its values from a view, so the target x of 10 has to come back as ax
    // 10.
    C3DRenderer camView;
    camView.target.x = 10;
    cam->SetCameraFromView(camView);
    cam->defaultCamera = true;
    C3DObject* mesh = list.AppendNew3DObject(index);
    // A unit square in the plane z = 0. Its lack of depth is what tests the scaling along z
    // further down.
    C3DVertexList vertices;
    vertices.AddVertex(0, 0, 0);
    vertices.AddVertex(1, 0, 0);
    vertices.AddVertex(1, 1, 0);
    vertices.AddVertex(0, 1, 0);
    C3DFaceList faces;
    faces.AddTriangle(0, 1, 2);
    // Overlaps the triangle, which does no harm here: what counts is that faces with three and
    // with four corners both survive.
    faces.AddQuad(0, 1, 2, 3);
    mesh->SetMesh(vertices, faces, 10, 20, 30);
    mesh->position.x = 4;
    mesh->ry = 0.5;
    mesh->divLong = 8;
    mesh->SetColour(0x12345678u);
    C3DObject* stairs = list.AppendNew3DObject(index);
    stairs->SetStairway(1, 2, 3, 12);
    stairs->billboard = true;
    stairs->name = QStringLiteral("steps");
    C3DObject* plane = list.AppendNew3DObject(index);
    plane->SetPlane(364, 273, 1, 1);
    plane->plane.stage = true;
    C3DObject* roof = list.AppendNew3DObject(index);
    roof->SetRoof(4, 5, 6, 0.75);
    roof->visible = false;
    // The position is not restored on reading: the last object appended becomes the current one,
    // as checked below.
    list.SetCurrentIndex(0);  // a camera

    WriteAndRead();
    ASSERT_EQ(target.GetObjectList().GetCount(), 1);
    CMaterial& back = Object(0);
    ASSERT_EQ(back.GetKind(), CMaterial::kKind3D);
    EXPECT_EQ(back.Params().name, QStringLiteral("stage"));
    EXPECT_EQ(back.GetRect(), TRect(5, 6, 320, 240));
    const C3DObjectList& s = back.Get3DObjects();
    const C3DRenderer& v = back.Get3DRenderer();
    EXPECT_TRUE(v.culling);
    // Never set above, so this is the default, which is on.
    EXPECT_TRUE(v.shadowing);
    EXPECT_EQ(s.counters[C3DObjectList::kCountBox], 3);
    EXPECT_EQ(v.distance, 450);
    EXPECT_EQ(v.roll, 0.25);
    // The renderer must point to the list of its own stage and not to that of the source object.
    EXPECT_EQ(back.Get3DRenderer().GetObjectList(), &s);
    ASSERT_EQ(s.GetCount(), 5);
    EXPECT_EQ(s.GetCurrentIndex(), 4);  // the last appended
    EXPECT_EQ(s.GetAt(0)->kind, C3DObject::kKindCamera);
    EXPECT_EQ(s.GetAt(0)->camera.ax, 10);
    EXPECT_TRUE(s.GetAt(0)->defaultCamera);
    const C3DObject& meshBack = *s.GetAt(1);
    EXPECT_EQ(meshBack.kind, C3DObject::kKindMesh);
    EXPECT_EQ(meshBack.vertices.Count(), 4);
    ASSERT_EQ(meshBack.faces.Count(), 2);
    // The quad has to keep its corner count and its fourth index, which a reader made for
    // triangles would lose.
    EXPECT_EQ(meshBack.faces.Get(1)->num, 4);
    EXPECT_EQ(meshBack.faces.Get(1)->idx[3], 3);
    EXPECT_EQ(meshBack.mesh.size[2], 30);
    // The scale is the wanted size divided by the extent of the vertices: 20 / 1 = 20 along y.
    // Along z the extent is 0, so the scale is 1 instead of a division by zero, while the size of
    // 30 is kept.
    EXPECT_EQ(meshBack.mesh.scale[1], 20);
    EXPECT_EQ(meshBack.mesh.scale[2], 1) << "no extent along z";
    EXPECT_EQ(meshBack.position.x, 4);
    EXPECT_EQ(meshBack.ry, 0.5);
    EXPECT_EQ(meshBack.divLong, 8);
    // The alpha of 0x12 is replaced by 0xFF, as with the colours of flat objects.
    EXPECT_EQ(meshBack.colour, 0xFF345678u);
    EXPECT_EQ(s.GetAt(2)->stairway.n, 12);
    // The faces are made from the step count, two for each of the 12 steps.
    EXPECT_EQ(s.GetAt(2)->faces.Count(), 24);
    EXPECT_TRUE(s.GetAt(2)->billboard);
    EXPECT_EQ(s.GetAt(2)->name, QStringLiteral("steps"));
    EXPECT_TRUE(s.GetAt(3)->IsStageFloor());
    EXPECT_EQ(s.GetAt(3)->plane.z, 273);
    EXPECT_EQ(s.GetAt(4)->roof.m, 0.75);
    EXPECT_FALSE(s.GetAt(4)->visible);

    // A stage "Camera" without "rz" keeps the stage's, a camera "Object" without it gets 0.
    ReadText("<Layer><S type=\"3d\"><Camera ax=\"1\"/><Objects><Object type=\"box\"/>"
             "<Object type=\"camera\" rx=\"0.5\"/></Objects></S></Layer>");
    // Index 1, because the target still holds the stage from the round trip.
    const C3DObjectList& s2 = Object(1).Get3DObjects();
    const C3DRenderer& v2 = Object(1).Get3DRenderer();
    EXPECT_EQ(v2.roll, 0.0);
    EXPECT_EQ(v2.target.x, 1.0);
    // An angle of minus pi / 6, or -30 degrees, which the reader uses when a stage camera has no
    // rx.
    EXPECT_NEAR(v2.pitch, -0.5235987755982988, 1e-15);
    EXPECT_EQ(s2.GetAt(1)->camera.rz, 0.0);
    EXPECT_EQ(s2.GetAt(1)->camera.rx, 0.5);
    // The box is at 0 and the camera at 1. The last one appended would be current, but it is a
    // camera, so index 0 is chosen and is the only one of the two selected.
    EXPECT_EQ(s2.GetCurrentIndex(), 0);  // a camera as current object gives way to the first
    EXPECT_TRUE(s2.IsSelected(0));
    EXPECT_FALSE(s2.IsSelected(1));

    // A stage holds at most 1,024 objects; the rest are not read.
    std::string many = "<Layer><S type=\"3d\"><Objects>";
    for (int i = 0; i < 1030; ++i)
        many += "<Object type=\"box\" px=\"" + std::to_string(i) + "\"/>";
    ReadText(many + "</Objects></S></Layer>");
    const C3DObjectList& s3 = Object(2).Get3DObjects();
    ASSERT_EQ(s3.GetCount(), 1024);
    // The px values equal the element index, so this shows that the first 1,024 were kept in order
    // and the last six dropped.
    EXPECT_EQ(s3.GetAt(1023)->position.x, 1023);
}

// Checks the limit on objects in a layer and what becomes of an image written and read without
// chunks.
TEST_F(ObjectXmlTest, ListCapsAndChunkNamesFollowTheElementIndex)
{
    std::string xml = "<Layer>";
    for (int i = 0; i < 1030; ++i)
        xml += "<S type=\"rect\" x=\"" + std::to_string(i) + "\"/>";
    xml += "</Layer>";
    ReadText(xml);
    // Of the 1,030 elements the first 1,024 are kept. Each carries its index as x, which the next
    // check uses.
    ASSERT_EQ(target.GetObjectList().GetCount(), 1024);
    EXPECT_EQ(Object(1023).GetRect().x, 1023);

    // Objects before an image: its chunk is named by its element index; without chunks images stay empty.
    Add(source).SetRect(0, 0, 1, 1);
    CMaterial& img = Add(source);
    koru::CImageTile8 pixels;
    ASSERT_TRUE(pixels.Resize(2, 2));
    ASSERT_TRUE(img.SetBitmap8(pixels, CMaterial::kKindImage));
    // A separate layer, since the target is already full and would take no more objects.
    CLayer fresh;
    fresh.Create(kLayerVector, 64, 64, &doc);
    TiXmlElement layer("Layer");
    EXPECT_TRUE(WriteObjectsXml(source, &layer, nullptr, "p"));
    // Reads the element straight from memory without going through text, using the same prefix as
    // the writer.
    EXPECT_TRUE(ReadObjectsXml(fresh, &layer, nullptr, "p", nullptr));
    ASSERT_EQ(fresh.GetObjectList().GetCount(), 2);
    // The image still takes up its place in the list, but without pixels its kind is left at 0.
    EXPECT_EQ(fresh.GetObjectList().GetAt(1)->GetKind(), 0);
    EXPECT_EQ(fresh.GetObjectList().GetAt(1)->GetBitmapDepth(), 0);
}

// Feeds malformed values, unusable bitmaps and overly deep nesting to the reader. Bad values
// inside an object are not an error: reading still returns true, and the object takes the fallback
// for each of them.
TEST_F(ObjectXmlTest, DamagedInputsGiveTheDocumentedResults)
{
    // Some values traced: x 1e300 saturates at INT32_MAX, nan reads as 0 and alpha 300 becomes
    // 255. The list 1,,2,3 leaves the pieces 1, 2 and 3, hence one point with the 3 left over, and
    // 1,2,3,4,5 gives one triple. A radius of 2.9 is cut to 2.
    const struct {
        const char* xml;
        // Returns a single verdict over several fields, so on failure the printed XML is the only
        // hint as to which row broke.
        std::function<bool(const CMaterial&)> check;
    } cases[] = {
        // Numbers that do not parse keep the previous value; empty or missing ones read 0.
        {"<S type=\"rect\" x=\"abc\" y=\"5\" w=\"\" h=\"1e3\" alpha=\"x\"/>",
         [](const CMaterial& m) { return m.GetRect() == TRect(0, 5, 0, 1000) && m.Params().alpha == 255; }},
        {"<S type=\"rect\" x=\"1e300\" y=\"-1e300\" w=\"nan\"/>",
         [](const CMaterial& m) { return m.GetRect().x == INT32_MAX && m.GetRect().y == INT32_MIN && m.GetRect().w == 0; }},
        {"<S alpha=\"300\"/>", [](const CMaterial& m) { return m.Params().alpha == 255 && m.GetKind() == 9; }},
        // Point lists: empty pieces dropped, an incomplete last point dropped, a bad number gives none.
        {"<S type=\"poly\" p=\"1,,2,3\"/>",
         [](const CMaterial& m) { return m.GetPoints() == std::vector<TPointD>{{1, 2}}; }},
        {"<S p=\"1,2,3,4,5\" r=\"2.9\"/>",
         [](const CMaterial& m) { return m.GetTriples().size() == 1 && m.Params().width == 2; }},
        {"<S type=\"line\" p=\"1,2,x,4\"/>", [](const CMaterial& m) { return m.GetPoints().empty(); }},
        {"<S/>", [](const CMaterial& m) { return m.GetKind() == 9 && m.GetTriples().empty() && m.Params().width == 0; }},
        {"<S type=\"star\" name=\"n\"/>", [](const CMaterial& m) { return m.GetKind() == 0 && m.Params().name == "n"; }},
        // Counts clamped to 1..256, faces outside the vertices dropped (a missing index reads 0), unknown
        // types read as the base kind.
        {"<S type=\"3d\"><Objects><Object type=\"stairway\" n=\"100000\" divlong=\"0\" divshort=\"-5\"/>"
         "<Object type=\"obj\"><Vertices><Vertex/><Vertex/><Vertex/></Vertices><Mesh><Face num=\"3\" idx0=\"0\" "
         "idx1=\"1\" idx2=\"3\"/><Face num=\"3\" idx0=\"2\" idx1=\"1\" idx2=\"0\"/><Face num=\"4\" idx0=\"0\" "
         "idx1=\"1\" idx2=\"2\"/><Face num=\"5\"/><Face num=\"3\" idx0=\"-1\" idx1=\"0\" idx2=\"0\"/></Mesh>"
         "</Object><Object type=\"teapot\" divlong=\"999\"/></Objects></S>",
         [](const CMaterial& m) {
             // The stairway count of 100000 becomes 256, and its divisions 0 and -5 both become 1.
             // With three vertices the valid indices are 0 to 2: the face using 3, the one using
             // -1 and the one with five corners are dropped. The quad without idx3 stays, as that
             // index reads as 0, so two faces remain and the reversed triangle comes first.
             const C3DObjectList& s = m.Get3DObjects();
             return s.GetCount() == 3 && s.GetAt(0)->stairway.n == 256 && s.GetAt(0)->divLong == 1 &&
                    s.GetAt(0)->divShort == 1 && s.GetAt(1)->faces.Count() == 2 &&
                    s.GetAt(1)->faces.Get(0)->idx[0] == 2 && s.GetAt(2)->kind == 0 && s.GetAt(2)->divLong == 256;
         }},
        {"<S type=\"comic\" innerWidth=\"wide\" cutSize=\"\" open=\"TRUE\"/>",
         [](const CMaterial& m) {
             // The unreadable width keeps its default of 21.2, while the empty cutSize and the
             // missing outerWidth read as 0. Only lower-case true counts, so TRUE leaves the page
             // closed.
             const TComicPageParams& g = m.Params().page;
             return g.innerWidth == 21.2 && g.cutSize == 0 && !g.open && g.outerWidth == 0;
         }},
    };
    for (const auto& c : cases) {
        // A new layer for each row, so its object is at index 0.
        CLayer layer;
        layer.Create(kLayerVector, 64, 64, &doc);
        TiXmlDocument parsed;
        ASSERT_TRUE(ParseXmlText(parsed, std::string("<Layer>") + c.xml + "</Layer>")) << c.xml;
        EXPECT_TRUE(ReadObjectsXml(layer, parsed.RootElement(), nullptr, "x", nullptr));
        ASSERT_EQ(layer.GetObjectList().GetCount(), 1) << c.xml;
        EXPECT_TRUE(c.check(*layer.GetObjectList().GetAt(0))) << c.xml;
    }

    // Bitmaps whose chunk is missing, of a side outside 1..65,536 or of another depth load nothing.
    const QString path = dir.path() + "/bad.pac";
    CFileStream out;
    ASSERT_TRUE(OpenChunkWriter(out, path));
    const char payload[8] = {};
    // Chunks exist for indices 1 and 2 only. The image at index 0 therefore has no data, while the
    // other two fail on their own attributes: a width of 70000 and a depth of 16.
    ASSERT_TRUE(WritePacChunk(out, payload, 8, "b1", kPacZlib));
    ASSERT_TRUE(WritePacChunk(out, payload, 8, "b2", kPacZlib));
    ASSERT_TRUE(CloseChunkWriter(out));
    CPacReader reader;
    ASSERT_TRUE(reader.Open(path));
    TiXmlDocument parsed;
    ASSERT_TRUE(ParseXmlText(parsed, "<Layer><S type=\"img\" width=\"5\" height=\"5\" bpp=\"32\"/>"
                                     "<S type=\"img\" width=\"70000\" height=\"1\" bpp=\"8\"/>"
                                     "<S type=\"img\" width=\"4\" height=\"4\" bpp=\"16\"/>"
                                     "<S type=\"text\" width=\"0\" height=\"4\" bpp=\"1\"><Line text=\"hi\"/></S>"
                                     "</Layer>"));
    CLayer layer;
    layer.Create(kLayerVector, 64, 64, &doc);
    EXPECT_TRUE(ReadObjectsXml(layer, parsed.RootElement(), &reader, "b", nullptr));
    // Elements whose bitmap could not be loaded still count as objects, so later chunk names keep
    // matching their index.
    ASSERT_EQ(layer.GetObjectList().GetCount(), 4);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(layer.GetObjectList().GetAt(i)->GetKind(), 0) << i;
        EXPECT_EQ(layer.GetObjectList().GetAt(i)->GetBitmapDepth(), 0) << i;
    }
    EXPECT_EQ(layer.GetObjectList().GetAt(3)->GetKind(), CMaterial::kKindText);  // rendered anew
    EXPECT_EQ(layer.GetObjectList().GetAt(3)->Params().name, QStringLiteral("hi"));

    // Nesting deeper than 256 does not parse.
    std::string deep;
    for (int i = 0; i < 300; ++i)
        deep += "<S>";
    TiXmlDocument refused;
    EXPECT_FALSE(ParseXmlText(refused, deep));
    // A refused text must not leave a partly built tree behind.
    EXPECT_EQ(refused.RootElement(), nullptr);
}

// Reads each listed attribute twice, once present and once removed, and compares the result with
// the expected default. To cover a new attribute, add it to one of the XML samples with a value
// other than its default and add a row to the table.
TEST_F(ObjectXmlTest, EachMissingAttributeTakesTheReaderDefault)
{
    // The values in these samples must differ from the reader's defaults, or the pass with the
    // complete element fails. That is why visible is false here and alpha is 7.
    const char* const stroke = "<S c=\"123456\" aa=\"true\" name=\"n\" visible=\"false\" alpha=\"7\" rot=\"0.5\" "
                               "r=\"3\" m=\"2\" p=\"1,2,3\"/>";
    const char* const rect = "<S type=\"rect\" x=\"1\" y=\"2\" w=\"3\" h=\"4\" round=\"true\" roundRate=\"0.25\"/>";
    const char* const poly = "<S type=\"poly\" round=\"true\" roundRate=\"0.25\" oddEven=\"true\" p=\"1,2,3,4\"/>";
    const char* const frect = "<S type=\"frect\" r=\"5\" x=\"1\" y=\"2\" w=\"3\" h=\"4\"/>";
    const char* const line = "<S type=\"line\" r=\"5\" p=\"1,2,3,4\"/>";
    const char* const img = "<S type=\"img\" dpi=\"300\" zoomx=\"2\" zoomy=\"3\" repeatx=\"4\" repeaty=\"5\"/>";
    const char* const text = "<S type=\"text\" font=\"F\" unit=\"pixel\" cs=\"12\" lm=\"3\" cm=\"2\" column=\"true\" "
                             "bold=\"true\" italic=\"true\" strike=\"true\" under=\"true\" align=\"center\" "
                             "rotRad=\"0.5\" edgePixel=\"2\" edgeColor=\"112233\" edgePixel2=\"3\" "
                             "edgeColor2=\"445566\" ofsx=\"5\" ofsy=\"6\"><Line text=\"hi\"/></S>";
    const char* const comic = "<S type=\"comic\" innerWidth=\"1\" innerHeight=\"2\" outerWidth=\"3\" outerHeight=\"4\" "
                              "cutSize=\"0.25\" open=\"true\" openOffset=\"5\"/>";
    // Shadowing is on by default, so the sample turns it off. The five counters have different
    // values, but each row is compared only with 0.
    const char* const stage =
        "<S type=\"3d\" x=\"1\" y=\"2\" w=\"30\" h=\"40\" culling=\"true\" shadowing=\"false\">"
        "<ObjectCount camera=\"1\" box=\"2\" plane=\"3\" roof=\"4\" stairway=\"5\"/>"
        "<Camera ax=\"1\" ay=\"2\" az=\"3\" distance=\"4\" rx=\"0.5\" ry=\"0.6\" rz=\"0.7\" angle=\"45\"/></S>";
    const char* const box = "<S type=\"3d\"><Objects><Object type=\"box\" x=\"1\" y=\"2\" z=\"3\" px=\"1\" py=\"2\" "
                            "pz=\"3\" rx=\"0.1\" ry=\"0.2\" rz=\"0.3\" divlong=\"4\" divshort=\"5\" name=\"b\" "
                            "visible=\"false\" color=\"00FF00\" billboard=\"true\"/></Objects></S>";
    const char* const camera = "<S type=\"3d\"><Objects><Object type=\"camera\" ax=\"1\" ay=\"2\" az=\"3\" "
                               "distance=\"4\" rx=\"0.5\" ry=\"0.6\" rz=\"0.7\" angle=\"45\" defaultCamera=\"true\"/>"
                               "</Objects></S>";
    // Three objects share one stage here. The table names them Object, Object2 and Object3 by
    // position.
    const char* const shapes = "<S type=\"3d\"><Objects><Object type=\"roof\" m=\"0.5\"/><Object type=\"stairway\" "
                               "n=\"7\"/><Object type=\"plane_xz\" stage=\"true\"/></Objects></S>";
    using TGet = std::function<double(const CMaterial&)>;
    // These short accessors keep the table rows on one line. Their declared reference return types
    // matter: with a deduced type each call would copy the whole structure.
    const auto p = [](const CMaterial& m) -> const TMaterialParams& { return m.Params(); };
    const auto s = [](const CMaterial& m) -> const C3DRenderer& { return m.Get3DRenderer(); };
    const auto l = [](const CMaterial& m) -> const C3DObjectList& { return m.Get3DObjects(); };
    // The index counts objects within the stage and not objects of the layer.
    const auto o = [](const CMaterial& m, int i) -> const C3DObject& { return *m.Get3DObjects().GetAt(i); };
    const auto& t = [](const CMaterial& m) -> const CTextObject& { return m.GetText(); };
    // A default camera supplies the expected values for most camera attributes, so those rows
    // follow its defaults. Distance and angle are given as the numbers 600 and 90.
    const T3DCamera cam;
    const struct {
        const char* xml;
        const char* element;  // "S", or the child holding the attribute
        const char* attribute;
        // Reduces every property to a double so that one table can hold them all: flags become 0
        // or 1, names and point lists their length. A 32-bit colour fits into a double exactly.
        // The lambdas refer to the local accessors above and must not outlive them.
        TGet get;
        // Expected value once the attribute is removed. It is not always 0: a missing repeatx
        // gives 1, alpha 255, and the width and height of a stage 640 and 480.
        double missing;
    } cases[] = {
        {stroke, "S", "c", [&](const CMaterial& m) { return double(p(m).colour); }, double(0xFF000000u)},
        {stroke, "S", "aa", [&](const CMaterial& m) { return double(p(m).aa); }, 0},
        {stroke, "S", "name", [&](const CMaterial& m) { return double(p(m).name.size()); }, 0},
        {stroke, "S", "visible", [&](const CMaterial& m) { return double(p(m).visible); }, 1},
        {stroke, "S", "alpha", [&](const CMaterial& m) { return double(p(m).alpha); }, 255},
        {stroke, "S", "rot", [&](const CMaterial& m) { return m.GetRotation(); }, 0},
        {stroke, "S", "r", [&](const CMaterial& m) { return double(p(m).width); }, 0},
        {stroke, "S", "m", [&](const CMaterial& m) { return p(m).m; }, 0},
        {stroke, "S", "p", [&](const CMaterial& m) { return double(m.GetTriples().size()); }, 0},
        {rect, "S", "x", [&](const CMaterial& m) { return double(m.GetRect().x); }, 0},
        {rect, "S", "y", [&](const CMaterial& m) { return double(m.GetRect().y); }, 0},
        {rect, "S", "w", [&](const CMaterial& m) { return double(m.GetRect().w); }, 0},
        {rect, "S", "h", [&](const CMaterial& m) { return double(m.GetRect().h); }, 0},
        {rect, "S", "round", [&](const CMaterial& m) { return double(p(m).round); }, 0},
        {rect, "S", "roundRate", [&](const CMaterial& m) { return p(m).roundRate; }, 1.0},
        {frect, "S", "r", [&](const CMaterial& m) { return double(p(m).width); }, 0},
        {poly, "S", "round", [&](const CMaterial& m) { return double(p(m).round); }, 0},
        {poly, "S", "roundRate", [&](const CMaterial& m) { return p(m).roundRate; }, 1.0},
        {poly, "S", "oddEven", [&](const CMaterial& m) { return double(p(m).oddEven); }, 0},
        {poly, "S", "p", [&](const CMaterial& m) { return double(m.GetPoints().size()); }, 0},
        {line, "S", "r", [&](const CMaterial& m) { return double(p(m).width); }, 0},
        {img, "S", "dpi", [&](const CMaterial& m) { return double(p(m).dpi); }, 0},
        {img, "S", "zoomx", [&](const CMaterial& m) { return p(m).zoomx; }, 0},
        {img, "S", "zoomy", [&](const CMaterial& m) { return p(m).zoomy; }, 0},
        {img, "S", "repeatx", [&](const CMaterial& m) { return double(p(m).repeatx); }, 1},
        {img, "S", "repeaty", [&](const CMaterial& m) { return double(p(m).repeaty); }, 1},
        {text, "S", "font", [&](const CMaterial& m) { return double(t(m).font.size()); }, 0},
        {text, "S", "unit", [&](const CMaterial& m) { return double(t(m).unit); }, CTextObject::kUnitPoint},
        {text, "S", "cs", [&](const CMaterial& m) { return t(m).size; }, 10.0},
        {text, "S", "lm", [&](const CMaterial& m) { return t(m).lineSpacing; }, 0},
        {text, "S", "cm", [&](const CMaterial& m) { return t(m).charSpacing; }, 0},
        {text, "S", "column", [&](const CMaterial& m) { return double(t(m).column); }, 0},
        {text, "S", "bold", [&](const CMaterial& m) { return double(t(m).bold); }, 0},
        {text, "S", "italic", [&](const CMaterial& m) { return double(t(m).italic); }, 0},
        {text, "S", "strike", [&](const CMaterial& m) { return double(t(m).strike); }, 0},
        {text, "S", "under", [&](const CMaterial& m) { return double(t(m).underline); }, 0},
        {text, "S", "align", [&](const CMaterial& m) { return double(t(m).align); }, CTextObject::kAlignTop},
        {text, "S", "rotRad", [&](const CMaterial& m) { return t(m).angle; }, 0},
        {text, "S", "edgePixel", [&](const CMaterial& m) { return double(t(m).edgeWidth); }, 0},
        {text, "S", "edgeColor", [&](const CMaterial& m) { return double(t(m).edgeColour); }, double(0xFFFFFFFFu)},
        {text, "S", "edgePixel2", [&](const CMaterial& m) { return double(t(m).edgeWidth2); }, 0},
        {text, "S", "edgeColor2", [&](const CMaterial& m) { return double(t(m).edgeColour2); }, double(0xFF000000u)},
        {text, "S", "ofsx", [&](const CMaterial& m) { return double(m.GetRect().x); }, 0},
        {text, "S", "ofsy", [&](const CMaterial& m) { return double(m.GetRect().y); }, 0},
        {comic, "S", "innerWidth", [&](const CMaterial& m) { return p(m).page.innerWidth; }, 0},
        {comic, "S", "innerHeight", [&](const CMaterial& m) { return p(m).page.innerHeight; }, 0},
        {comic, "S", "outerWidth", [&](const CMaterial& m) { return p(m).page.outerWidth; }, 0},
        {comic, "S", "outerHeight", [&](const CMaterial& m) { return p(m).page.outerHeight; }, 0},
        {comic, "S", "cutSize", [&](const CMaterial& m) { return p(m).page.cutSize; }, 0},
        {comic, "S", "open", [&](const CMaterial& m) { return double(p(m).page.open); }, 0},
        {comic, "S", "openOffset", [&](const CMaterial& m) { return p(m).page.openOffset; }, 0},
        {stage, "S", "x", [&](const CMaterial& m) { return double(m.GetRect().x); }, 0},
        {stage, "S", "y", [&](const CMaterial& m) { return double(m.GetRect().y); }, 0},
        {stage, "S", "w", [&](const CMaterial& m) { return double(m.GetRect().w); }, 640},
        {stage, "S", "h", [&](const CMaterial& m) { return double(m.GetRect().h); }, 480},
        {stage, "S", "culling", [&](const CMaterial& m) { return double(s(m).culling); }, 0},
        {stage, "S", "shadowing", [&](const CMaterial& m) { return double(s(m).shadowing); }, 1},
        {stage, "ObjectCount", "camera", [&](const CMaterial& m) { return double(l(m).counters[0]); }, 0},
        {stage, "ObjectCount", "box", [&](const CMaterial& m) { return double(l(m).counters[1]); }, 0},
        {stage, "ObjectCount", "plane", [&](const CMaterial& m) { return double(l(m).counters[2]); }, 0},
        {stage, "ObjectCount", "roof", [&](const CMaterial& m) { return double(l(m).counters[3]); }, 0},
        {stage, "ObjectCount", "stairway", [&](const CMaterial& m) { return double(l(m).counters[4]); }, 0},
        {stage, "Camera", "ax", [&](const CMaterial& m) { return s(m).target.x; }, cam.ax},
        {stage, "Camera", "ay", [&](const CMaterial& m) { return s(m).target.y; }, cam.ay},
        {stage, "Camera", "az", [&](const CMaterial& m) { return s(m).target.z; }, cam.az},
        {stage, "Camera", "distance", [&](const CMaterial& m) { return s(m).distance; }, 600},
        {stage, "Camera", "rx", [&](const CMaterial& m) { return s(m).pitch; }, cam.rx},
        {stage, "Camera", "ry", [&](const CMaterial& m) { return s(m).yaw; }, cam.ry},
        {stage, "Camera", "rz", [&](const CMaterial& m) { return s(m).roll; }, cam.rz},
        {stage, "Camera", "angle", [&](const CMaterial& m) { return s(m).fieldOfView; }, 90},
        {box, "Object", "x", [&](const CMaterial& m) { return o(m, 0).boxSize.x; }, 0},
        {box, "Object", "y", [&](const CMaterial& m) { return o(m, 0).boxSize.y; }, 0},
        {box, "Object", "z", [&](const CMaterial& m) { return o(m, 0).boxSize.z; }, 0},
        {box, "Object", "px", [&](const CMaterial& m) { return o(m, 0).position.x; }, 0},
        {box, "Object", "py", [&](const CMaterial& m) { return o(m, 0).position.y; }, 0},
        {box, "Object", "pz", [&](const CMaterial& m) { return o(m, 0).position.z; }, 0},
        {box, "Object", "rx", [&](const CMaterial& m) { return o(m, 0).rx; }, 0},
        {box, "Object", "ry", [&](const CMaterial& m) { return o(m, 0).ry; }, 0},
        {box, "Object", "rz", [&](const CMaterial& m) { return o(m, 0).rz; }, 0},
        {box, "Object", "divlong", [&](const CMaterial& m) { return double(o(m, 0).divLong); }, 1},
        {box, "Object", "divshort", [&](const CMaterial& m) { return double(o(m, 0).divShort); }, 1},
        {box, "Object", "name", [&](const CMaterial& m) { return double(o(m, 0).name.size()); }, 0},
        {box, "Object", "visible", [&](const CMaterial& m) { return double(o(m, 0).visible); }, 1},
        {box, "Object", "color", [&](const CMaterial& m) { return double(o(m, 0).colour); }, double(0xFF000000u)},
        {box, "Object", "billboard", [&](const CMaterial& m) { return double(o(m, 0).billboard); }, 0},
        {camera, "Object", "ax", [&](const CMaterial& m) { return o(m, 0).camera.ax; }, cam.ax},
        {camera, "Object", "ay", [&](const CMaterial& m) { return o(m, 0).camera.ay; }, cam.ay},
        {camera, "Object", "az", [&](const CMaterial& m) { return o(m, 0).camera.az; }, cam.az},
        {camera, "Object", "distance", [&](const CMaterial& m) { return o(m, 0).camera.distance; }, 600},
        {camera, "Object", "rx", [&](const CMaterial& m) { return o(m, 0).camera.rx; }, cam.rx},
        {camera, "Object", "ry", [&](const CMaterial& m) { return o(m, 0).camera.ry; }, cam.ry},
        {camera, "Object", "rz", [&](const CMaterial& m) { return o(m, 0).camera.rz; }, cam.rz},
        {camera, "Object", "angle", [&](const CMaterial& m) { return o(m, 0).camera.angle; }, 90},
        {camera, "Object", "defaultCamera", [&](const CMaterial& m) { return double(o(m, 0).defaultCamera); }, 0},
        {shapes, "Object", "m", [&](const CMaterial& m) { return o(m, 0).roof.m; }, 0},
        {shapes, "Object2", "n", [&](const CMaterial& m) { return double(o(m, 1).stairway.n); }, 1},
        {shapes, "Object3", "stage", [&](const CMaterial& m) { return double(o(m, 2).plane.stage); }, 0},
    };
    for (const auto& c : cases) {
        // Names the row in failure messages, since the loop covers the whole table.
        const std::string what = std::string(c.element) + " " + c.attribute + " in " + c.xml;
        for (const bool drop : {false, true}) {
            // Parsed again for each pass, because removing an attribute changes the tree.
            TiXmlDocument parsed;
            ASSERT_TRUE(ParseXmlText(parsed, std::string("<Layer>") + c.xml + "</Layer>")) << what;
            TiXmlElement* e = parsed.RootElement()->FirstChildElement("S");
            const std::string element = c.element;
            // This test has to come before the prefix test below, as ObjectCount also begins with
            // Object but is a direct child of S.
            if (element == "ObjectCount" || element == "Camera") {
                e = e->FirstChildElement(c.element);
            } else if (element.rfind("Object", 0) == 0) {
                e = e->FirstChildElement("Objects")->FirstChildElement("Object");
                // Turns the digit into a number of steps: Object has six letters and gives 0,
                // Object2 gives 1 and Object3 gives 2. Only a single digit is read.
                for (int i = element.size() > 6 ? element[6] - '1' : 0; i > 0; --i)
                    e = e->NextSiblingElement("Object");
            }
            // Catches a misspelt attribute in the table. Removing one that is not there would
            // change nothing, and the default could still match.
            ASSERT_NE(e->Attribute(c.attribute), nullptr) << what;
            if (drop)
                e->RemoveAttribute(c.attribute);
            CLayer layer;
            layer.Create(kLayerVector, 64, 64, &doc);
            EXPECT_TRUE(ReadObjectsXml(layer, parsed.RootElement(), nullptr, "x", nullptr));
            ASSERT_EQ(layer.GetObjectList().GetCount(), 1) << what;
            const double value = c.get(*layer.GetObjectList().GetAt(0));
            // Both halves are needed. The removed attribute must give the default, and the present
            // one must give something else. A reader that ignored the attribute altogether would
            // pass the first check alone.
            if (drop)
                EXPECT_EQ(value, c.missing) << what;
            else
                EXPECT_NE(value, c.missing) << what << " (the full element must not give the default)";
        }
    }
}
