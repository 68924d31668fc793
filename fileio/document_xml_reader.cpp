// The reader of the document XML: rebuilds a document from the XML part and the chunks of a packed file.
// The file is taken as hostile: sizes and counts are held to the caps, damaged chunks are listed, and a
// value that does not parse keeps its default.

#include "brush/base/brush_info.h"
#include "canvas/base/perf_counters.h"
#include "core/blend/blend_mode.h"
#include "core/util/file_system.h"
#include "core/util/text_helpers.h"
#include "core/util/xml_attributes.h"
#include "document/animation.h"
#include "document/document.h"
#include "fileio/base/color_manager.h"
#include "fileio/brush_xml.h"
#include "fileio/document_xml.h"
#include "fileio/load_options.h"
#include "fileio/packed_document.h"
#include "fileio/pac_chunk.h"
#include "fileio/xml_text.h"
#include "fileio/xml_values.h"
#include "render/base/composite_cache.h"

#include <tinyxml.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Largest accepted width or height of a layer, mask or bitmap frame. The limit is inclusive: 65536
// passes and 65537 does not.
constexpr int kMaxImageSide = 65536;
// Further "Snap" elements are ignored once this many are stored.
constexpr int kMaxSnaps = 10;

bool ValidSide(int v)
{
    return v > 0 && v <= kMaxImageSide;
}

// A chunk's payload, freed with the holder.
struct TDocumentXmlReaderChunkData {
    // Owned block, released with std::free, so whatever fills it must allocate from the C heap.
    void* data = nullptr;
    // Bytes allocated at data, carried by ReadReusing from one read to the next. Read leaves it at
    // 0 even on success.
    size_t capacity = 0;
    // Result of the last read. After a failed ReadReusing data may still point to an older block,
    // so test this or Size() and not the pointer.
    bool valid = false;
    TPacChunkHeader header;
    TDocumentXmlReaderChunkData() = default;
    // A copy would make two holders free the same block.
    TDocumentXmlReaderChunkData(const TDocumentXmlReaderChunkData&) = delete;
    TDocumentXmlReaderChunkData& operator=(const TDocumentXmlReaderChunkData&) = delete;
    ~TDocumentXmlReaderChunkData() { std::free(data); }
    bool Read(CPacReader& reader, const std::string& name)
    {
        // The old block is released and the pointer cleared before reading: an empty name skips
        // ReadPacChunk altogether, and a stale pointer would then be freed again by the
        // destructor.
        std::free(data);
        data = nullptr;
        capacity = 0;
        valid = !name.empty() && ReadPacChunk(reader, name.c_str(), header, data);
        return valid;
    }
    // Read, keeping the block of an earlier read when it is large enough.
    bool ReadReusing(CPacReader& reader, const std::string& name)
    {
        // Data and capacity go in together and both may be updated, so that one holder can serve
        // many layers without an allocation for each.
        valid = !name.empty() && ReadPacChunkReuse(reader, name.c_str(), header, data, capacity);
        return valid;
    }
    // Gives 0 after a failed read although header may still carry numbers from that or an earlier
    // chunk.
    size_t Size() const { return valid && data ? header.unpackedSize : 0; }
};

// Kind 2 is the tile payload; any other value is decoded as rows. After a failed read the decoder
// gets a length of 0, so callers test the read first.
template <class TTiles>
bool DecodeImage(TTiles& image, const TDocumentXmlReaderChunkData& chunk, int payloadKind)
{
    CPerfScope timer(kPerfDecode);
    return payloadKind == 2 ? image.ReadTilePayload(chunk.data, chunk.Size())
                            : image.ReadRowPayload(chunk.data, chunk.Size());
}

// The whole text must be a base 10 number that fits: "12x", an empty text or an overflowing value
// gives the fallback, not a partial result.
int64_t ParseInt64Or(const std::string& text, int64_t fallback)
{
    bool ok = false;
    const qlonglong v = QString::fromStdString(text).toLongLong(&ok);
    return ok ? int64_t(v) : fallback;
}

// The match is exact and case-sensitive. The result 0 means unknown: ReadXml then adds no layer,
// while a reused layer found by its id still takes the properties.
int KindFromType(const std::string& type)
{
    if (type == "64bpp")
        return kLayer64bpp;
    if (type == "32bpp")
        return kLayer32bpp;
    if (type == "8bpp")
        return kLayer8bpp;
    if (type == "1bpp")
        return kLayer1bpp;
    if (type == "vector")
        return kLayerVector;
    if (type == "folder")
        return kLayerFolder;
    if (type == "text")
        return kLayerText;
    if (type == "pen")
        return kLayerPen;
    return 0;
}

// Reads one snap according to its type. An unknown type becomes a parallel snap with angle value
// 0, so a snap is added to the list in any case.
void ReadSnap(const TiXmlElement* e, TSnap& snap)
{
    CXmlAttrReader a(e);
    snap.name = GetXmlAttributeW(e, "name");
    const std::string type = a.Text("type");
    static const char* const kTypes[] = {"para", "radial", "circle", "curve", "vanish"};
    snap.type = TSnap::kParallel;
    // The index of the matching name is stored as the type, so the names must stay in the order of
    // the TSnap constants.
    for (int i = 0; i < 5; ++i)
        if (type == kTypes[i])
            snap.type = i;
    switch (snap.type) {
    case TSnap::kParallel:
        // The test on the text tells a real "para" from an unknown type that fell back to
        // kParallel; just the former reads "rad".
        snap.rad = type == "para" ? a.Real("rad", 0.0) : 0.0;
        break;
    case TSnap::kRadial:
    case TSnap::kCircle: {
        const double x = a.Real("x", 0.0), y = a.Real("y", 0.0);
        // Converting a double outside the int range is undefined, so the range is tested first:
        // 12.7 gives 12, while 3e9 or a NaN gives 0.
        snap.x = x > -2e9 && x < 2e9 ? int(x) : 0;
        snap.y = y > -2e9 && y < 2e9 ? int(y) : 0;
        break;
    }
    case TSnap::kCurve:
        snap.ellipse = a.Bool("ellipse", false);
        for (const TiXmlElement* p = e->FirstChildElement("point"); p; p = p->NextSiblingElement("point")) {
            CXmlAttrReader pa(p);
            snap.points.push_back(TPointD{pa.Real("x", 0.0), pa.Real("y", 0.0)});
        }
        break;
    case TSnap::kVanish:
        snap.vanishCount = 0;
        // The bound of four keeps the index inside vanishPoints; further "point" children are
        // ignored.
        for (const TiXmlElement* p = e->FirstChildElement("point"); p && snap.vanishCount < 4;
             p = p->NextSiblingElement("point")) {
            CXmlAttrReader pa(p);
            snap.vanishPoints[snap.vanishCount++] = TPointD{pa.Real("x", 0.0), pa.Real("y", 0.0)};
        }
        break;
    }
}

// Applies the switches, then loads the embedded profiles from their chunks, and rebuilds the
// transforms once at the end so that they take in both.
void ReadColorProfiles(const TiXmlElement* e, CColorManager& cm, CPacReader& reader)
{
    CXmlAttrReader a(e);
    cm.SetEnabled(a.Bool("enabled", false));
    cm.SetCmykView(a.Bool("cmykView", false));
    cm.SetBlackPointCompensation(a.Bool("blackPoint", true));
    const std::string intent = a.Text("renderingIntent");
    // The index is passed on as the intent, so the order of the names matters. An unknown name
    // leaves the manager's intent as it was.
    static const char* const kIntents[] = {"perceptual", "saturation", "relative", "absolute"};
    for (int i = 0; i < 4; ++i)
        if (intent == kIntents[i])
            cm.SetIntent(i);
    for (const TiXmlElement* p = e->FirstChildElement("ICCProfile"); p; p = p->NextSiblingElement("ICCProfile")) {
        const std::string type = GetXmlAttribute(p, "type");
        const bool rgb = type == "rgb", cmyk = type == "cmyk";
        TDocumentXmlReaderChunkData chunk;
        // The type is tested first, so that no chunk is read for a profile that would not be used.
        // The size limit also comes before the conversions to int below.
        if (!(rgb || cmyk) || !chunk.Read(reader, GetXmlAttribute(p, "bin")) ||
            chunk.Size() > size_t(CColorManager::kMaxProfileBytes))
            continue;
        // A profile that does not open is skipped like a missing one.
        if (rgb)
            cm.LoadRgbProfile(chunk.data, int(chunk.Size()));
        else
            cm.LoadCmykProfile(chunk.data, int(chunk.Size()));
    }
    cm.RebuildTransforms();
}

// The presence of the element alone marks the guide as present; each attribute that is absent
// takes the default given here.
void ReadComicGuide(const TiXmlElement* e, TComicGuide& g)
{
    CXmlAttrReader a(e);
    g.present = true;
    g.visible = a.Bool("visible", false);
    g.spread = a.Bool("spread", false);
    g.nuritashi = a.Real("nuritashi", 0.3);
    g.spineWidth = a.Real("spineWidth", 0.0);
    g.outerWidth = a.Real("outerWidth", 2.0);
    g.outerHeight = a.Real("outerHeight", 2.0);
    g.innerWidth = a.Real("innerWidth", 1.0);
    g.innerHeight = a.Real("innerHeight", 1.0);
    // An absent unit means centimetres. A unit that is there goes through UnitFromName, whatever
    // its text.
    auto unit = [&](const char* name) { return a.Has(name) ? UnitFromName(a.Text(name)) : int(TComicGuide::kUnitCm); };
    g.outerWidthUnit = unit("outerWidthUnit");
    g.outerHeightUnit = unit("outerHeightUnit");
    g.innerWidthUnit = unit("innerWidthUnit");
    g.innerHeightUnit = unit("innerHeightUnit");
}

void ReadAnimation(const TiXmlElement* e, CAnimation& anim)
{
    CXmlAttrReader a(e);
    // "onionSkin" serves as the fallback for "enabled": with onionSkin true and no "enabled" the
    // animation is on, but an explicit enabled of false wins.
    bool enabled = a.Bool("onionSkin", false);
    enabled = a.Bool("enabled", enabled);
    anim.SetEnabled(enabled);
    anim.SetShowNextPrev(a.Bool("showNextPrev", true));
    anim.SetBaseLayer(a.Bool("baseLayer", false));
    anim.SetFps(a.Int("fps", 24));
}

// The layer's mask; false when its chunk was found but does not decode.
bool ReadLayerMaskXml(CLayer& layer, const TiXmlElement* element, CPacReader& reader)
{
    const TiXmlElement* e = GetXmlFirstChild(element, "LayerMask");
    // A layer without a mask element is normal, so it counts as success.
    if (!e)
        return true;
    CXmlAttrReader a(e);
    const int w = a.Int("width", 1), h = a.Int("height", 1);
    // A size out of range leaves the layer without a mask and is not reported as damage; the test
    // comes before the mask is created.
    if (!ValidSide(w) || !ValidSide(h))
        return true;
    CLayerMask* mask = layer.GetOrCreateMask(0);
    if (!mask || !mask->Resize(w, h))
        return false;
    // Unlike the layer images, a mask needs an explicit 1 or 2 here. With any other value no chunk
    // is read and the mask stays as Resize left it.
    const int payloadKind = a.Int("binType", -1);
    bool ok = true;
    TDocumentXmlReaderChunkData chunk;
    // A chunk that cannot be read leaves ok true: the return value reports just a failed resize or
    // a failed decode.
    if ((payloadKind == 1 || payloadKind == 2) && chunk.Read(reader, a.Text("bin"))) {
        ok = DecodeImage(mask->GetImage(), chunk, payloadKind);
        // Runs after a failed decode too, so that the reduced levels are built from what the image
        // now holds.
        mask->RebuildMipmaps();
    }
    mask->SetOffset(a.Int("ofsx", 0), a.Int("ofsy", 0));
    layer.Props().maskLink = a.Bool("link", true) ? 1 : 0;
    mask->SetEnabled(a.Bool("enabled", true));
    return ok;
}

// Rebuilds the frame list from the "Material" children. The counter k advances for skipped
// elements as well, because bitmap chunks are named by position: with prefix "layer2overlay" the
// third element reads "layer2overlay2", even if the second was rejected.
void ReadComicFramesXml(CLayer& layer, const TiXmlElement* element, CPacReader& reader, const std::string& prefix)
{
    CComicFrameList& frames = layer.GetFrameList();
    int k = 0;
    bool any = false;
    for (const TiXmlElement* m = element->FirstChildElement("Material"); m;
         m = m->NextSiblingElement("Material"), ++k) {
        CXmlAttrReader a(m);
        const std::string type = a.Text("type");
        TComicFrameDesc desc;
        // Shared by the two frame kinds that carry a line width and colour. Each channel keeps its
        // low 8 bits and alpha is forced to opaque: red 255, green 128, blue 0 gives 0xFFFF8000.
        auto colour = [&]() {
            desc.fw = a.Int("fw", 4);
            desc.colour = 0xFF000000u | uint32_t(a.Int("red", 0) & 0xFF) << 16 | uint32_t(a.Int("green", 0) & 0xFF) << 8 |
                          uint32_t(a.Int("blue", 0) & 0xFF);
        };
        if (type == "bitmap") {
            const int w = a.Int("width", 0), h = a.Int("height", 0);
            if (!ValidSide(w) || !ValidSide(h))
                continue;
            desc.x = a.Real("x", 0.0);
            desc.y = a.Real("y", 0.0);
            desc.mulx = a.Real("mulx", 1.0);
            desc.muly = a.Real("muly", 1.0);
            desc.rot = a.Real("rot", 0.0);
            koru::CImageTile32 image;
            if (!image.Resize(w, h))
                continue;
            TDocumentXmlReaderChunkData chunk;
            // Overlay bitmaps are decoded as row payloads. A failed decode clears the image so
            // that no half-filled picture is inserted; the bitmap still takes its place in the
            // list, as it does when its chunk cannot be read.
            if (chunk.Read(reader, prefix + std::to_string(k)) && !DecodeImage(image, chunk, 1))
                image.Clear();
            any |= frames.InsertBitmap(frames.GetCount(), image, desc, false);
        } else if (type == "frameRect") {
            desc.x0 = a.Real("x0", 0.0);
            desc.y0 = a.Real("y0", 0.0);
            desc.x1 = a.Real("x1", 100.0);
            desc.y1 = a.Real("y1", 100.0);
            colour();
            any |= frames.AddFrame(desc, true, false);
        } else if (type == "framePoly") {
            const int num = a.Int("num", 0);
            // The loop ends at the first missing coordinate, so "num" is only an upper bound: num
            // 1000 with three pairs present gives three points and 997 steps are never made. A
            // negative num gives none.
            for (int j = 0; j < num; ++j) {
                const std::string xs = "x" + std::to_string(j), ys = "y" + std::to_string(j);
                if (!a.Has(xs.c_str()) || !a.Has(ys.c_str()))
                    break;
                desc.points.push_back(TPointD{a.Real(xs.c_str(), 0.0), a.Real(ys.c_str(), 0.0)});
            }
            colour();
            // A polygon without a single point adds no frame.
            if (!desc.points.empty())
                any |= frames.AddFrame(desc, false, false);
        }
    }
    // One redraw after the loop covers the frames just added; it is skipped when none was.
    if (any)
        frames.Redraw();
}

// Rebuilds the strokes from the "Obj" children of "Pen". They are added unrendered, and the layer
// is redrawn once after the last, which keeps the cost of drawing out of the loop.
void ReadPenStrokesXml(CLayer& layer, const TiXmlElement* element)
{
    const TiXmlElement* pen = GetXmlFirstChild(element, "Pen");
    if (!pen)
        return;
    CPenStrokes& strokes = layer.GetPenStrokes();
    for (const TiXmlElement* obj = pen->FirstChildElement("Obj"); obj; obj = obj->NextSiblingElement("Obj")) {
        CXmlAttrReader a(obj);
        CBrushInfo brush;
        if (const TiXmlElement* info = GetXmlFirstChild(obj, "Info"))
            ReadBrushXml(info, brush, false, 1);
        // Set after the brush XML so that the stroke's own width has the last word; colour.radius
        // below is taken from the result.
        brush.SetCurrentRadius(a.Real("width", 1.0));
        CStrokeList points;
        // The list holds a pointer to the local brush, so the brush must outlive the
        // AddStrokeUnrendered call in the same round.
        points.brush = &brush;
        for (const TiXmlElement* v = obj->FirstChildElement("V"); v; v = v->NextSiblingElement("V")) {
            CXmlAttrReader va(v);
            // A point without pressure counts as full pressure, 1.0.
            points.Add(TStrokePoint(va.Real("x", 0.0), va.Real("y", 0.0), va.Real("p", 1.0)));
        }
        TStrokeColor colour;
        InitStrokeColor(colour);
        colour.radius = brush.curR;
        colour.opacity = brush.alpha;
        colour.antialias = a.Bool("aa", true) ? 1 : 0;
        colour.color = 0xFF000000u | uint32_t(a.Int("r", 0) & 0xFF) << 16 | uint32_t(a.Int("g", 0) & 0xFF) << 8 |
                       uint32_t(a.Int("b", 0) & 0xFF);
        colour.erase = a.Bool("eraser", false) ? 1 : 0;
        strokes.AddStrokeUnrendered(points, brush.kind, colour);
    }
    layer.RedrawPenStrokes();
}

// Creates an empty layer of the kind. A kind not listed gives null, which ReadXml answers by
// skipping the element.
CLayer* AddLayerOfKind(CDocument& doc, int kind, int& index)
{
    switch (kind) {
    case kLayer64bpp: return doc.AddLayer64bpp(index, false, false);
    case kLayer32bpp: return doc.AddLayer32bpp(index, false, false);
    case kLayer8bpp: return doc.AddLayer8bpp(index, false, 0);
    case kLayer1bpp: return doc.AddLayer1bpp(index, false);
    case kLayerVector: return doc.AddVectorLayer(index, false);
    case kLayerFolder: return doc.AddFolder(index, false);
    case kLayerText: return doc.AddTextLayer(index, false);
    case kLayerPen: return doc.AddPenLayer(index, false);
    default: return nullptr;
    }
}

// A parent id that names no folder, the layer itself, or closes a cycle becomes -1.
void CutDamagedParents(CDocument& doc)
{
    // Works in two passes and looks parents up by id, so the ids must already be unique. The first
    // pass cuts links to anything but another layer that is a folder, so the second follows folder
    // links only.
    const int count = doc.GetLayerCount();
    for (int i = 0; i < count; ++i) {
        CLayer* layer = doc.GetLayer(i);
        const CLayer* parent = doc.FindLayerById(layer->GetParentId());
        if (layer->GetParentId() != -1 && (!parent || parent == layer || !parent->IsFolder()))
            layer->SetParentId(-1);
    }
    // Climbs from each layer through its parents; meeting the layer again means a cycle, and its
    // own link is cut. With A in B and B in A, A is cut first, after which B's climb no longer
    // returns to B.
    for (int i = 0; i < count; ++i) {
        CLayer* layer = doc.GetLayer(i);
        const CLayer* p = doc.FindLayerById(layer->GetParentId());
        // The step limit ends a climb that enters a cycle this layer is not part of. That cycle is
        // cut when one of its own members is visited.
        for (int steps = 0; p && steps <= count; ++steps) {
            if (p == layer) {
                layer->SetParentId(-1);
                break;
            }
            p = doc.FindLayerById(p->GetParentId());
        }
    }
}

}  // namespace

// Works in three modes: a full load resets the document and reads its settings, a merge adds the
// file's layers to the present ones, and reuseLayers refills layers found by id. False is returned
// only before the document is touched (file, size or XML); damage to an image or mask is noted in
// options and the load goes on to return true.
bool CDocument::ReadXml(const QString& xmlPath, const QString& packedPath, int64_t binStart, int64_t expectedSize,
                        TLoadOptions& options, TProgressFunc progress)
{
    CPacReader reader;
    if (!reader.Open(packedPath)) {
        options.error = MakeReason(kReasonKvpNotOpened, kKvpNotOpenedText);
        return false;
    }
    // A file whose length differs from the expected one is refused before any offset is used.
    // binStart may equal the size, which leaves no room for chunks.
    if (reader.GetFileSize() != expectedSize || binStart < 0 || binStart > expectedSize) {
        options.error = MakeReason(kReasonKvpSize, kKvpSizeText);
        return false;
    }
    TiXmlDocument xml;
    TXmlFault fault;
    if (!ParseXmlFile(xml, xmlPath, size_t(TKvpPackHeader::kMaxXmlPart), fault)) {
        options.error = KvpXmlReason(fault);
        return false;
    }
    // Chunk reads depend on this start, so it is set before the first of them, which may be a
    // colour profile.
    reader.SetChunkStart(binStart);

    // Taken before any layer is added, so that it lies in the numbering of the existing document.
    // With a shift of 12, a merged layer 3 in folder 1 becomes layer 15 in folder 13.
    const int mergeShift = GetNextLayerId();
    int lastMergedId = -1;
    int active = 0;
    // Only a full load may replace the document's size, settings, snaps and guides.
    const bool fullLoad = !options.merge && !options.reuseLayers;
    const TiXmlElement* root = GetXmlFirstChild(&xml, "Kviapp");
    if (root) {
        CXmlAttrReader a(root);
        if (fullLoad) {
            // Must come before the settings below, which are applied to the reset document.
            Reset(a.Int("width", 0), a.Int("height", 0));
            SetDpi(a.Int("dpi", 0));
            m_checkerBG = a.Bool("checkerBG", true);
            m_checkerDark = a.Bool("checkerDark", false);
            const char* channels[] = {"bgColorR", "bgColorG", "bgColorB"};
            for (int c = 0; c < 3; ++c) {
                if (!a.Has(channels[c]))
                    continue;
                // Gives shifts of 16, 8 and 0 for red, green and blue. Only the byte of a channel
                // that is present is replaced: green 128 on 0xFFFFFFFF gives 0xFFFF80FF.
                const int shift = 16 - 8 * c;
                m_bgColor = (m_bgColor & ~(0xFFu << shift)) | uint32_t(a.Int(channels[c], 0) & 0xFF) << shift;
            }
            if (const TiXmlElement* e = GetXmlFirstChild(root, "CreateTime")) {
                m_createTime = ParseInt64Or(GetXmlAttribute(e, "time"), 0);
                options.createTime = m_createTime;
            } else {
                // Set when the element is absent; a time that is there but does not parse is
                // stored as 0 instead.
                options.noCreateTime = 1;
            }
            if (const TiXmlElement* e = GetXmlFirstChild(root, "UpdateTime")) {
                m_revision = ParseInt64Or(GetXmlAttribute(e, "rev"), 0);
                options.revision = m_revision;
            }
            m_snaps.clear();
            for (const TiXmlElement* e = GetXmlFirstChild(GetXmlFirstChild(root, "Snaps"), "Snap");
                 e && int(m_snaps.size()) < kMaxSnaps; e = e->NextSiblingElement("Snap")) {
                TSnap snap;
                ReadSnap(e, snap);
                m_snaps.push_back(std::move(snap));
            }
            m_guides.clear();
            for (const TiXmlElement* e = GetXmlFirstChild(GetXmlFirstChild(root, "Guides"), "Guide"); e;
                 e = e->NextSiblingElement("Guide")) {
                CXmlAttrReader g(e);
                TGuide guide;
                guide.dir = g.Int("dir", 0);
                guide.pos = g.Real("pos", 0.0);
                m_guides.push_back(guide);
            }
            if (const TiXmlElement* e = GetXmlFirstChild(root, "ICCProfiles"))
                ReadColorProfiles(e, *m_colorManager, reader);
            if (const TiXmlElement* e = GetXmlFirstChild(root, "ComicGuide"))
                ReadComicGuide(e, m_comicGuide);
            if (const TiXmlElement* e = GetXmlFirstChild(root, "Animation"))
                ReadAnimation(e, *m_animation);
        } else {
            // A merge or a reuse does not read the creation time, so it is reported as absent.
            options.noCreateTime = 1;
        }

        const TiXmlElement* layers = GetXmlFirstChild(root, "Layers");
        if (layers) {
            CXmlAttrReader la(layers);
            if (la.Has("active")) {
                const int v = la.Int("active", 0);
                // A value that does not parse leaves the first layer, index 0, active.
                if (!la.Failed())
                    active = v;
            }
        }
        const int elementCount = CountXmlChildren(layers, "Layer");
        // One block for the layer images, read one after another.
        TDocumentXmlReaderChunkData chunk;
        // Counts every "Layer" element, skipped ones too, because the vector and overlay chunks
        // are named by it: the third element uses "layer2vector" even when the second was
        // rejected.
        int n = 0;
        for (const TiXmlElement* e = GetXmlFirstChild(layers, "Layer"); e; e = e->NextSiblingElement("Layer"), ++n) {
            ReportProgressCount(progress, n, elementCount);
            const int64_t start = GetElapsedMs();
            CXmlAttrReader a(e);
            const int id = a.Int("id", 0);
            const int parentId = a.Int("parentId", -1);
            const bool visible = a.Bool("visible", true);
            // When this is false the properties are still read, and the layer's image is not
            // listed as missing, because it was not asked for.
            const bool readPixels = options.loadPixels && (!options.visibleOnly || visible);
            const bool refresh = options.refreshDerived;

            // A failed value sticks to its reader, so the size has a reader of its own: the state
            // of the other one decides about the ids further down.
            CXmlAttrReader sizeGroup(e);
            const int width = sizeGroup.Int("width", 0);
            const int height = sizeGroup.Failed() ? 0 : sizeGroup.Int("height", 0);
            // The size is required for every kind, folders included; a missing one reads as 0 and
            // is rejected. The element is skipped before anything is created.
            if (sizeGroup.Failed() || !ValidSide(width) || !ValidSide(height))
                continue;
            const std::string type = a.Text("type");
            const int kind = KindFromType(type);
            // Anything but the exact text "2", an absent attribute included, means a row payload.
            const int payloadKind = a.Text("binType") == "2" ? 2 : 1;
            const QString name = GetXmlAttributeW(e, "name");

            CLayer* layer = nullptr;
            if (options.reuseLayers) {
                // Reuse adds no layers: an element whose id is not in the document is skipped.
                layer = FindLayerById(id);
                if (!layer)
                    continue;
            } else if (kind != 0) {
                int index = -1;
                layer = AddLayerOfKind(*this, kind, index);
                if (!layer)
                    continue;
            }
            if (layer && kind != 0 && layer->GetKind() != kind)
                layer = nullptr;  // a reused layer of another kind is left alone

            if (layer) {
                bool damaged = false;
                // Separates two failures: a chunk that is unreadable or empty goes straight into
                // missingChunks, while one that does not decode sets damaged, which is reported
                // after the switch.
                auto readImage = [&](auto& image, auto& pyramid) {
                    if (!readPixels)
                        return;
                    if (chunk.ReadReusing(reader, a.Text("bin")) && chunk.Size() > 0) {
                        // A reused layer is resized only once its chunk is in hand, so a missing
                        // chunk leaves its size and pixels as they were.
                        if (options.reuseLayers)
                            layer->Resize(width, height);
                        if (!DecodeImage(image, chunk, payloadKind))
                            damaged = true;
                    } else {
                        options.missingChunks.push_back(name);
                    }
                    (void)pyramid;
                };
                // Brings the derived images up to date with the decoded tiles, so it has to run
                // after readImage; refreshDerived chooses the full refresh.
                auto rebuild = [&]() {
                    if (!readPixels)
                        return;
                    CPerfScope timer(kPerfDerived);
                    layer->ResizePyramid();
                    if (refresh)
                        layer->RefreshAll();
                    else
                        layer->Refresh(false);
                };
                const bool pixelKind = kind == kLayer64bpp || kind == kLayer32bpp || kind == kLayer8bpp ||
                                       kind == kLayer1bpp;
                // New layers get their size here even when pixels are not loaded; reused ones are
                // resized in readImage.
                if (pixelKind && !options.reuseLayers)
                    layer->Resize(width, height);
                switch (kind) {
                case kLayer64bpp:
                    readImage(layer->GetTiles64(), layer->GetPyramid64());
                    rebuild();
                    break;
                case kLayer32bpp: {
                    readImage(layer->GetTiles32(), layer->GetPyramid32());
                    const std::string effect = a.Text("effect");
                    // The effect is set up before the refresh so that the derived images include
                    // it. This branch takes RefreshAll whatever refreshDerived says.
                    if (effect == "wcEdge" || effect == "wcEdge2") {
                        CLayerEdgeEffect& edge = layer->GetEdgeEffect();
                        edge.SetKind(effect == "wcEdge" ? 1 : 2);
                        CXmlAttrReader edgeGroup(e);
                        if (edgeGroup.Has("wcEdgePx")) {
                            const int px = edgeGroup.Int("wcEdgePx", 0);
                            if (!edgeGroup.Failed())
                                edge.SetWidth(px);
                        }
                        // A width that does not parse also stops the strength from being read; an
                        // absent width does not.
                        if (!edgeGroup.Failed() && edgeGroup.Has("wcEdgeAlpha")) {
                            const int strength = edgeGroup.Int("wcEdgeAlpha", 0);
                            if (!edgeGroup.Failed())
                                edge.SetStrength(strength);
                        }
                        if (readPixels) {
                            CPerfScope timer(kPerfDerived);
                            layer->ResizePyramid();
                            layer->RefreshAll();
                        }
                    } else {
                        rebuild();
                    }
                    break;
                }
                case kLayer8bpp: {
                    readImage(layer->GetTiles8(), layer->GetPyramid8());
                    rebuild();
                    layer->SetColor(HexStringToInt(a.Text("color")));
                    const std::string tone = a.Text("halftoneType");
                    static const char* const kTones[] = {"none", "circle", "xline", "yline"};
                    // The index of the name is the halftone type, so the order of the names
                    // matters. An unknown or absent name leaves the halftone unset.
                    for (int t = 0; t < 4; ++t) {
                        if (tone != kTones[t])
                            continue;
                        CXmlAttrReader lineGroup(e);
                        int lines = lineGroup.Int("halftoneLine", 60);
                        if (lineGroup.Failed())
                            lines = 60;
                        layer->SetHalftone(t, lines, readPixels);
                    }
                    const std::string density = a.Text("halftoneDensityType");
                    if (density == "fixed" || density == "step") {
                        CXmlAttrReader densityGroup(e);
                        int value = densityGroup.Int("halftoneDensityValue", 10);
                        if (densityGroup.Failed())
                            value = 10;
                        layer->Props().halftoneDensityType = 1;
                        layer->Props().halftoneDensityValue = value;
                    }
                    // The offset is applied only if both values parse. It is set here, ahead of
                    // the common offset below, because the halftone render that follows comes
                    // after line count, density and offset are all in place.
                    CXmlAttrReader offsetGroup(e);
                    const int ox = offsetGroup.Int("ofsx", 0);
                    const int oy = offsetGroup.Failed() ? 0 : offsetGroup.Int("ofsy", 0);
                    if (!offsetGroup.Failed()) {
                        layer->SetOffset(ox, oy);
                        if (readPixels)
                            layer->RenderHalftone();
                    }
                    break;
                }
                case kLayer1bpp:
                    readImage(layer->GetTiles1(), layer->GetPyramid1());
                    rebuild();
                    layer->SetColor(HexStringToInt(a.Text("color")));
                    break;
                case kLayerText:
                    if (readPixels) {
                        // Text is not among the pixel kinds resized above, so its tiles are sized
                        // here before decoding. The text itself is read below even without pixels.
                        layer->GetTiles32().Resize(width, height);
                        readImage(layer->GetTiles32(), layer->GetPyramid32());
                        rebuild();
                    }
                    ReadLayerTextXml(e, *layer);
                    layer->SetColor(HexStringToInt(a.Text("color")));
                    break;
                case kLayerVector:
                    ReadLayerObjectsXml(e, *layer, reader, "layer" + std::to_string(n) + "vector");
                    {
                        CMaterialList& objects = layer->GetObjectList();
                        CXmlAttrReader counter(e);
                        // Must follow the reading of the objects, since their count is the default
                        // and also replaces a value that does not parse.
                        const int number = counter.Int("vectorCount", objects.GetCount());
                        objects.SetMaterialNumber(counter.Failed() ? objects.GetCount() : number);
                    }
                    layer->Refresh(true);
                    break;
                case kLayerFolder:
                    layer->SetFolderOpen(a.Bool("folderOpen", true));
                    break;
                case kLayerPen:
                    ReadPenStrokesXml(*layer, e);
                    break;
                default:
                    break;
                }
                // The layer is kept and the load goes on. The error text names just the first
                // failure, while missingChunks collects each layer's name.
                if (damaged) {
                    options.missingChunks.push_back(name);
                    if (options.error.IsEmpty())
                        options.error = MakeReason(kReasonKvpImageDamaged, kKvpImageDamagedText, {name});
                }

                // Runs for every kind of layer, and also when pixels are not being loaded.
                ReadComicFramesXml(*layer, e, reader, "layer" + std::to_string(n) + "overlay");
                // The mask call has to stay on the left of the condition: with the operands
                // swapped, an earlier error would keep the mask from being read at all.
                if (!ReadLayerMaskXml(*layer, e, reader) && options.error.IsEmpty())
                    options.error = MakeReason(kReasonKvpMaskDamaged, kKvpMaskDamagedText, {name});

                // The property group: the first value that does not parse ends it.
                CXmlAttrReader g(e);
                TLayerProps& p = layer->Props();
                const int ox = g.Int("ofsx", 0);
                const int oy = g.Int("ofsy", 0);
                if (!g.Failed()) {
                    layer->SetOffset(ox, oy);
                    // The zero move runs when either offset is not a multiple of 128: 130 leaves 2
                    // and -5 leaves -5, while 256 and -128 leave 0.
                    if (ox % 128 != 0 || oy % 128 != 0)
                        layer->MoveBy(0, 0);
                }
                bool groupOk = !g.Failed();
                // Runs its argument only while no earlier value has failed, so the order of the
                // steps is part of the behaviour. With an alpha of "x", name and mode are set,
                // alpha keeps its value, and the later steps and the id assignment are skipped.
                auto step = [&](auto&& apply) {
                    if (groupOk) {
                        apply();
                        groupOk = !g.Failed();
                    }
                };
                step([&] { layer->SetName(name); });
                step([&] { p.mode = int(BlendModeFromName(g.Text("mode"))); });
                step([&] {
                    const int alpha = g.Int("alpha", 255);
                    if (!g.Failed())
                        p.alpha = uint8_t(alpha < 0 ? 0 : alpha > 255 ? 255 : alpha);
                });
                // Uses the value read earlier for readPixels, so this step cannot end the group.
                step([&] { p.visible = visible ? 1 : 0; });
                step([&] { p.protectAlpha = g.Bool("protectAlpha", false) ? 1 : 0; });
                step([&] { p.locked = g.Bool("locked", false) ? 1 : 0; });
                step([&] { p.aa = AntialiasModeFromName(g.Text("aa")); });
                step([&] { p.clipping = g.Bool("clipping", false) ? 1 : 0; });
                step([&] { p.masking = g.Bool("masking", false) ? 1 : 0; });
                step([&] {
                    const int type = g.Int("maskingType", 0);
                    if (!g.Failed())
                        p.maskingType = type;
                });
                step([&] { p.draft = g.Bool("draft", false) ? 1 : 0; });
                step([&] {
                    const int frames = g.Int("frameNum", 1);
                    if (!g.Failed())
                        p.frameNum = frames;
                });
                step([&] { p.lumi = g.Bool("lumi", true) ? 1 : 0; });
                if (groupOk && fullLoad)
                    layer->SetLoadedMark();
                // The text values continue the same group, so a failure above leaves them
                // untouched too.
                if (kind == kLayerText) {
                    step([&] {
                        const int tx = g.Int("tofsx", 0);
                        const int ty = g.Failed() ? 0 : g.Int("tofsy", 0);
                        if (!g.Failed())
                            layer->GetText().SetTextOffset(tx, ty);
                    });
                    step([&] { layer->GetText().text.aa = g.Bool("taa", true); });
                    step([&] { layer->SetColor(HexStringToInt(g.Text("color"))); });
                }
                // The file's ids are taken over only when the whole group and the reader of the
                // ids parsed; otherwise the layer keeps the id and parent it already has.
                if (groupOk && !a.Failed()) {
                    int newId = id, newParent = parentId;
                    if (options.merge) {
                        // -1 stands for no parent and must not be shifted, or it would turn into
                        // the id of some other layer.
                        if (newParent != -1)
                            newParent += mergeShift;
                        newId += mergeShift;
                        layer->FitToCanvas(m_width, m_height);
                        lastMergedId = newId;
                    }
                    layer->SetId(newId);
                    layer->SetParentId(newParent);
                    layer->SetLoadedMark();
                    if (options.merge)
                        layer->SetNewMark();
                }
            }
            // Elements of unknown type are timed as well; those left by a continue above are not.
            options.layerTimes.push_back(TLayerLoadTime{GetElapsedMs() - start, name});
        }
    }

    // The document is never left without a layer: an empty file, or one whose layers were all
    // rejected, gets a blank 32-bit one.
    if (GetLayerCount() == 0) {
        int index = -1;
        AddLayer32bpp(index, false, false);
    }
    // After a merge the last merged layer becomes the current one. The lookup comes before
    // MakeLayerIdsUnique, which may change the id it searches for.
    if (options.merge && lastMergedId != -1)
        active = FindLayerIndexById(lastMergedId);
    // The ids come first, because CutDamagedParents resolves parents by id and duplicates would
    // make that ambiguous.
    MakeLayerIdsUnique();
    CutDamagedParents(*this);
    SetCurrentLayer(active);
    m_compositeCache->MarkAllDirty();
    return true;
}

// Reads the XML alone and opens no chunk. The header is cleared first, so after a failure it holds
// defaults and nothing from an earlier file. A document without "Layers" still succeeds, with a
// count of 0.
bool ReadDocumentHeader(TDocumentHeader& header, const QString& xmlPath)
{
    header = TDocumentHeader();
    TiXmlDocument xml;
    if (!ParseXmlFile(xml, xmlPath, size_t(TKvpPackHeader::kMaxXmlPart), "XML part", nullptr))
        return false;
    const TiXmlElement* root = GetXmlFirstChild(&xml, "Kviapp");
    if (!root)
        return false;
    CXmlAttrReader a(root);
    header.width = a.Int("width", 0);
    header.height = a.Int("height", 0);
    header.dpi = a.Int("dpi", 0);
    const TiXmlElement* layers = GetXmlFirstChild(root, "Layers");
    for (const TiXmlElement* e = GetXmlFirstChild(layers, "Layer"); e; e = e->NextSiblingElement("Layer")) {
        // Counts every element, whatever its size or type, so the number can exceed the layers
        // that ReadXml builds.
        ++header.layerCount;
        // Guides of several vector layers gather in one list, in document order.
        if (GetXmlAttribute(e, "type") == "vector")
            ReadLayerPageGuides(e, header.pageGuides);
    }
    return true;
}
