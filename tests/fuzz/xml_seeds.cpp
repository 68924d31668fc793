// Writes the seeds of the unified stroke and object part harnesses with our own writers:
//   xml_seeds <corpus folder>     (fills <folder>/unified_stroke_xml and object_xml)
// fuzz-link: fileio brush brush_base document objects_base

#include <tinyxml.h>

#include <QDir>
#include <QFile>

#include <cstdio>
#include <string>

#include "brush/base/brush_info.h"
#include "document/document.h"
#include "document/layer.h"
#include "fileio/brush_xml.h"
#include "fileio/object_xml.h"
#include "objects/base/material.h"

namespace {

// Set by main before the seed functions run; Save builds its paths from it.
QString g_root;

// Prints the element to memory and writes it as <root>/<harness>/<name>, replacing an older file
// of that name. The folder is made on demand, and one that already exists is no error.
void Save(const QString& harness, const QString& name, const TiXmlElement& e)
{
    TiXmlPrinter printer;
    e.Accept(&printer);
    const QByteArray bytes(printer.CStr());
    QDir().mkpath(g_root + "/" + harness);
    QFile f(g_root + "/" + harness + "/" + name);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        std::fprintf(stderr, "cannot write %s\n", qPrintable(f.fileName()));
}

// Writes the first block of three preset brushes. The third is altered beforehand, so that its
// file also carries a texture, an input curve and two further tips.
void StrokeSeeds()
{
    CBrushInfo brushes[3];
    brushes[0].MakeUnifiedSMarkerMixed();
    brushes[1].MakeUnifiedSmudge();
    brushes[2].MakeUnifiedColourMix();
    // A reference, so the edits below reach the block that the loop writes at i = 2.
    TUnifiedBrushParams& b = brushes[2].blocks[0];
    b.uTextureFile = QStringLiteral("paper.png");
    b.uStrokeColor = kColorSpec;
    b.uSizeControl.enabled[kInputSpeed] = true;
    // The middle point lies off the straight line between the ends, which would pass through 0.6
    // at 0.5, so the curve cannot be reduced to its end points.
    b.uSizeControl.curves[kInputSpeed].SetPoints({{0, 0.2}, {0.5, 0.8}, {1, 1}});
    b.TipAt(1).uType = kTipPath;
    b.TipAt(1).SetSvg(kTipPathHeart);
    b.TipAt(2).uType = kTipBmp;
    b.TipAt(2).uFile = QStringLiteral("tip.png");
    const char* names[3] = {"marker_mixed", "smudge", "colour_mix_texture_tips"};
    // names and brushes share the index, so their order has to match.
    for (int i = 0; i < 3; ++i) {
        TiXmlElement e("uStroke");
        WriteUnifiedStrokeXml(&e, brushes[i].blocks[0]);
        Save("unified_stroke_xml", names[i], e);
    }
}

// Fills one vector layer with materials of different kinds and writes them all into a single seed.
void ObjectSeeds()
{
    // Locals are destroyed in reverse order: the layer goes before the document it was created
    // with, and the document before its context.
    TDocumentContext context;
    CDocument doc(context);
    CLayer layer;
    layer.Create(kLayerVector, 64, 64, &doc);
    CSelectableList<CMaterial>& list = layer.GetObjectList();
    int index = -1;
    list.AppendNewMaterial(index)->SetRect(1, 2, 30, 40);
    list.AppendNewMaterial(index)->SetPolygon({{1.5, 2}, {3, 4}, {5, 6}}, true, 0.5);
    list.AppendNewMaterial(index)->SetFrame({{0, 0}, {10, 0}, {10, 10}}, 3);
    list.AppendNewMaterial(index)->SetStroke({{1, 2, 0.5}, {3, 4, 1}}, 7, 2.5);
    CMaterial* text = list.AppendNewMaterial(index);
    text->SetTextKind(QString());
    text->GetText().lines = QStringList{QStringLiteral("one"), QStringLiteral("two")};
    text->GetText().edgeWidth = 2;
    list.AppendNewMaterial(index)->SetComicPageGuide(QStringLiteral("page"));
    CMaterial* stage = list.AppendNewMaterial(index);
    stage->SetStage3D(QStringLiteral("3D"));
    // The 3D objects are added through this reference to the stage's own list, so they are written
    // as part of the layer.
    C3DObjectList& objects = stage->Get3DObjects();
    objects.AppendNew3DObject(index)->SetCameraFromView(stage->Get3DRenderer());
    C3DVertexList vertices;
    // One triangle with two sides of length 1 in the plane z = 0; the face names its corners by
    // the order in which they are added here.
    vertices.AddVertex(0, 0, 0);
    vertices.AddVertex(1, 0, 0);
    vertices.AddVertex(0, 1, 0);
    C3DFaceList faces;
    faces.AddTriangle(0, 1, 2);
    objects.AppendNew3DObject(index)->SetMesh(vertices, faces, 1, 1, 1);
    objects.AppendNew3DObject(index)->SetStairway(1, 2, 3, 5);
    TiXmlElement e("Layer");
    WriteObjectsXml(layer, &e, nullptr, "layer0vector");
    Save("object_xml", "every_kind", e);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    g_root = QString::fromLocal8Bit(argv[1]);
    StrokeSeeds();
    ObjectSeeds();
    return 0;
}
