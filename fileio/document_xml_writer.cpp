// The writer of the document XML and the chunks it names.

#include "core/blend/blend_mode.h"
#include "core/image/rect.h"
#include "core/util/bit_stream.h"
#include "core/util/file_stream.h"
#include "core/util/file_system.h"
#include "core/util/text_helpers.h"
#include "core/util/xml_attributes.h"
#include "brush/base/brush_info.h"
#include "canvas/base/perf_counters.h"
#include "document/animation.h"
#include "document/document.h"
#include "fileio/base/color_manager.h"
#include "fileio/brush_xml.h"
#include "fileio/document_xml.h"
#include "fileio/packed_document.h"
#include "fileio/pac_chunk.h"
#include "fileio/save_options.h"
#include "fileio/xml_text.h"
#include "fileio/xml_values.h"

#include <tinyxml.h>

#include <ctime>
#include <algorithm>
#include <string>

namespace {

std::string Int64ToString(int64_t v)
{
    return std::to_string(static_cast<long long>(v));
}

// Eight digits keep the top byte of the colour in the text. The cast changes the type that the
// helper takes and leaves the bit pattern alone.
void SetColour(TiXmlElement* e, const char* name, uint32_t v)
{
    e->SetAttribute(name, IntToHexString(int32_t(v), 8));
}

// LinkEndChild takes ownership of the new element, so the returned pointer is borrowed: it lives
// as long as its parent's tree and must not be deleted by the caller.
TiXmlElement* AddChild(TiXmlNode* parent, const char* name)
{
    return parent->LinkEndChild(new TiXmlElement(name))->ToElement();
}

// Layer 3 with "img" gives "layer3img". The chunk writers and the "bin" attributes of WriteXml
// both build their names here, which keeps the XML and the chunk file in step.
std::string ChunkName(int layerIndex, const char* what)
{
    return "layer" + std::to_string(layerIndex) + what;
}

// Indexed by the snap type, 0 to 4, and written to the XML as words, so neither the order nor the
// spelling can change without changing the format.
const char* const kSnapTypes[] = {"para", "radial", "circle", "curve", "vanish"};
// Indexed by the rendering intent, 0 to 3; WriteColorProfiles maps anything else to entry 0.
const char* const kIntentNames[] = {"perceptual", "saturation", "relative", "absolute"};
// Indexed by the layer's halftone type, 0 to 3; other values are written as "none".
const char* const kHalftoneNames[] = {"none", "circle", "xline", "yline"};

// A tile payload streamed into the chunk file: placeholder header, payload, patched header.
template <class TTiles>
bool WriteImageChunk(CFileStream& stream, const TTiles& image, const std::string& name, bool useZlib)
{
    int64_t headerOffset = 0;
    WritePacPlaceholder(stream, headerOffset);
    const bool encoded = image.WriteTilePayload(stream, useZlib);
    // The payload's length is known only after it has been streamed, so it is taken from the
    // stream position. A header at offset 1000 and a position of 1000 + kSize + 500 give a size of
    // 500.
    const int64_t size = stream.GetPosition() - headerOffset - TPacChunkHeader::kSize;
    // The header is patched only after a complete payload; when encoding or writing failed the
    // placeholder stays as it is and the caller gets false.
    return encoded && !stream.HasWriteError() && PatchPacChunk(stream, headerOffset, size, name.c_str());
}

// With changedOnly set, a layer passes if it was changed or is new. Turning writeImages off holds
// back the image and mask chunks of every layer, whatever its state.
bool ShouldWriteImage(const CLayer& layer, const TSaveOptions& options)
{
    return options.writeImages && (!options.changedOnly || layer.IsChanged() || layer.IsNew());
}

// The tiled image of the layer's "img" chunk (its mask's with mask) handed to f, compacted first when compact;
// true without calling f when the layer has none.
template <class F>
bool WithChunkImage(CLayer& layer, bool mask, bool compact, F&& f)
{
    // A mask has its own tiled image, so this branch does not depend on the kind of the layer.
    if (mask) {
        CLayerMask* m = layer.GetMask();
        if (!m)
            return true;
        if (compact)
            m->GetImage().CompactAllTiles();
        return f(m->GetImage());
    }
    // Each kind keeps its pixels in a different tile type, which is why f has to be generic. Kinds
    // without pixels of their own, such as folders, end in the default branch and count as
    // success.
    switch (layer.GetKind()) {
    case kLayer64bpp:
        if (compact)
            layer.GetTiles64().CompactAllTiles();
        return f(layer.GetTiles64());
    case kLayer32bpp:
        if (compact)
            layer.GetTiles32().Optimize();
        return f(layer.GetTiles32());
    case kLayer8bpp:
        if (compact)
            layer.GetTiles8().Optimize();
        return f(layer.GetTiles8());
    case kLayer1bpp:
        if (compact)
            layer.GetTiles1().CompactAllTiles();
        return f(layer.GetTiles1());
    // Text layers use the 32-bit tiles as well, but they are handed on without compaction even
    // when compact is set.
    case kLayerText: return f(layer.GetTiles32());
    default: return true;
    }
}

}  // namespace

// True means that nothing went wrong, not that a chunk was written: a layer held back by the
// options and a kind without pixels return true as well.
bool WriteLayerImageChunk(CFileStream& stream, CLayer& layer, int layerIndex, const TSaveOptions& options)
{
    if (!ShouldWriteImage(layer, options))
        return true;
    const std::string bin = ChunkName(layerIndex, "img");
    CPerfScope timer(kPerfEncode);
    return WithChunkImage(layer, false, true,
                          [&](const auto& image) { return WriteImageChunk(stream, image, bin, options.useZlib); });
}

bool WriteLayerMaskChunk(CFileStream& stream, CLayer& layer, int layerIndex, const TSaveOptions& options)
{
    // The state of the whole layer decides here, so a mask is written again whenever its layer
    // counts as changed or new.
    if (!layer.GetMask() || !ShouldWriteImage(layer, options))
        return true;
    CPerfScope timer(kPerfEncode);
    return WithChunkImage(layer, true, true, [&](const auto& image) {
        return WriteImageChunk(stream, image, ChunkName(layerIndex, "mask"), options.useZlib);
    });
}

// Dropping m_writePart also drops the reference to the image it captured. The name, the header
// offset and the zlib flag can stay, because Begin sets them before they are used again.
void CLayerChunkWriter::Reset()
{
    m_open = false;
    m_tiles.clear();
    m_next = 0;
    m_writePart = nullptr;
}

// Does the work of WriteImageChunk in portions: Begin writes the placeholder and the payload's
// head, Continue the tile records, and Finish patches the header. The layer must stay alive with
// its tiles unchanged until then, and nothing else may be written to the stream, as the size is
// computed from stream positions. The save options are not consulted here.
bool CLayerChunkWriter::Begin(CFileStream& stream, CLayer& layer, int layerIndex, bool mask, bool useZlib,
                              bool compact)
{
    Reset();
    m_useZlib = useZlib;
    auto open = [&](auto& image) {
        // The list is taken once and kept: the head is written from it, and Continue walks the
        // same list, so head and records agree on the tiles.
        image.ListContentTiles(m_tiles);
        // Wrapping the call hides the tile type, so that Continue needs no switch over the layer
        // kinds. The image is captured by reference, not copied.
        m_writePart = [&image](CFileStream& s, bool zlib, const std::vector<TTilePos>& tiles, size_t first,
                               size_t count) { return image.WriteTileRecordsPart(s, zlib, tiles, first, count); };
        WritePacPlaceholder(stream, m_headerOffset);
        m_open = image.WriteTilePayloadHead(stream, m_tiles);
        return m_open;
    };
    CPerfScope timer(kPerfEncode);
    m_name = ChunkName(layerIndex, mask ? "mask" : "img");
    if (!WithChunkImage(layer, mask, compact, open))
        return false;
    // Nothing opened: no pixels or no mask.
    if (!m_open)
        return true;
    // An image without content tiles has no records to wait for, so its chunk is closed at once;
    // m_open is then false and later Continue calls return true without writing.
    return m_tiles.empty() ? Finish(stream) : true;
}

// Writes up to count further tile records. Ten tiles with a count of 4 take three calls, of 4, 4
// and 2 records, and the third one also closes the chunk. A count of 0 makes no progress.
bool CLayerChunkWriter::Continue(CFileStream& stream, size_t count)
{
    if (!m_open)
        return true;
    CPerfScope timer(kPerfEncode);
    // m_next does not pass the size of the list, since it grows by at most what is left, so the
    // unsigned subtraction cannot wrap.
    const size_t n = std::min(count, m_tiles.size() - m_next);
    if (!m_writePart(stream, m_useZlib, m_tiles, m_next, n))
        return false;
    m_next += n;
    return m_next < m_tiles.size() ? true : Finish(stream);
}

// Patches the header with the final size, as WriteImageChunk does, and resets the writer on
// success and failure alike, so it is ready for another Begin.
bool CLayerChunkWriter::Finish(CFileStream& stream)
{
    const int64_t size = stream.GetPosition() - m_headerOffset - TPacChunkHeader::kSize;
    const bool ok = !stream.HasWriteError() && PatchPacChunk(stream, m_headerOffset, size, m_name.c_str());
    Reset();
    return ok;
}

namespace {

void WriteSnap(TiXmlElement* snaps, const TSnap& snap)
{
    TiXmlElement* e = AddChild(snaps, "Snap");
    SetXmlAttributeW(e, "name", snap.name);
    // A type outside the table falls back to 0: type 7 is written as "para". The switch below uses
    // the corrected value too, so that the attributes fit the written word.
    const int type = snap.type >= 0 && snap.type <= 4 ? snap.type : 0;
    e->SetAttribute("type", kSnapTypes[type]);
    switch (type) {
    case TSnap::kParallel:
        SetXmlReal(e, "rad", snap.rad);
        break;
    case TSnap::kRadial:
    case TSnap::kCircle:
        SetXmlInt(e, "x", snap.x);
        SetXmlInt(e, "y", snap.y);
        break;
    case TSnap::kCurve:
        SetXmlBool(e, "ellipse", snap.ellipse);
        for (const TPointD& p : snap.points) {
            TiXmlElement* point = AddChild(e, "point");
            SetXmlReal(point, "x", p.x);
            SetXmlReal(point, "y", p.y);
        }
        break;
    case TSnap::kVanish:
        // Curves and vanishing points use the same "point" children but come from different lists;
        // the "type" attribute tells a reader which one it has.
        for (const TPointD& p : snap.vanishPoints) {
            TiXmlElement* point = AddChild(e, "point");
            SetXmlReal(point, "x", p.x);
            SetXmlReal(point, "y", p.y);
        }
        break;
    }
}

// failed is only ever set here, not cleared, so one flag can gather the failures of several
// writers.
void WriteColorProfiles(TiXmlElement* root, const CColorManager& cm, CFileStream& stream, bool& failed)
{
    TiXmlElement* e = AddChild(root, "ICCProfiles");
    SetXmlBool(e, "enabled", cm.IsEnabled());
    SetXmlBool(e, "cmykView", cm.IsCmykView());
    SetXmlBool(e, "blackPoint", cm.IsBlackPointCompensation());
    const int intent = cm.GetIntent() >= 0 && cm.GetIntent() <= 3 ? cm.GetIntent() : 0;
    e->SetAttribute("renderingIntent", kIntentNames[intent]);
    // The byte arrays are pointed to inside the colour manager, not copied; the table lives only
    // as long as this call.
    struct Profile {
        bool present;
        const QByteArray* bytes;
        const char* type;
        const char* chunk;
    } profiles[] = {{cm.HasRgbProfile(), &cm.GetRgbProfileBytes(), "rgb", "icc_rgb"},
                    {cm.HasCmykProfile(), &cm.GetCmykProfileBytes(), "cmyk", "icc_cmyk"}};
    for (const Profile& p : profiles) {
        // A missing or empty profile gets neither a chunk nor an element, so each "ICCProfile" in
        // the XML stands for bytes that were handed to the stream.
        if (!p.present || p.bytes->isEmpty())
            continue;
        // The element is added even after a failed write. That does no harm, as WriteXml gives up
        // on a set flag before it saves the XML.
        if (!WritePacChunk(stream, p.bytes->constData(), p.bytes->size(), p.chunk, kPacZlib))
            failed = true;
        TiXmlElement* child = AddChild(e, "ICCProfile");
        child->SetAttribute("type", p.type);
        child->SetAttribute("bin", p.chunk);
    }
}

// The outer and inner measures each carry their own unit, since width and height may be given in
// different ones; the caller skips the whole element when no guide is present.
void WriteComicGuide(TiXmlElement* root, const TComicGuide& g)
{
    TiXmlElement* e = AddChild(root, "ComicGuide");
    SetXmlBool(e, "visible", g.visible);
    SetXmlBool(e, "spread", g.spread);
    SetXmlReal(e, "nuritashi", g.nuritashi);
    SetXmlReal(e, "spineWidth", g.spineWidth);
    SetXmlReal(e, "outerWidth", g.outerWidth);
    SetXmlReal(e, "outerHeight", g.outerHeight);
    SetXmlReal(e, "innerWidth", g.innerWidth);
    SetXmlReal(e, "innerHeight", g.innerHeight);
    e->SetAttribute("outerWidthUnit", UnitToName(g.outerWidthUnit));
    e->SetAttribute("outerHeightUnit", UnitToName(g.outerHeightUnit));
    e->SetAttribute("innerWidthUnit", UnitToName(g.innerWidthUnit));
    e->SetAttribute("innerHeightUnit", UnitToName(g.innerHeightUnit));
}

void WriteAnimation(TiXmlElement* root, const CAnimation& a)
{
    TiXmlElement* e = AddChild(root, "Animation");
    SetXmlBool(e, "enabled", a.IsEnabled());
    SetXmlBool(e, "showNextPrev", a.IsShowNextPrev());
    SetXmlBool(e, "baseLayer", a.IsBaseLayer());
    SetXmlInt(e, "fps", a.GetFps());
}

// The comic frame items; a bitmap item's image goes out at once as a zlib chunk of the row payload.
void WriteComicFrames(TiXmlElement* e, const CComicFrameList& frames, int n, CFileStream& stream, bool& failed)
{
    for (int k = 0; k < frames.GetCount(); ++k) {
        const TComicFrame* item = frames.GetAt(k);
        const TComicFrameDesc& d = item->desc;
        TiXmlElement* m = AddChild(e, "Material");
        // Shared by the two frame kinds. A colour of 0xFF8040 is split into red 255, green 128 and
        // blue 64.
        auto colour = [&]() {
            SetXmlInt(m, "fw", d.fw);
            SetXmlInt(m, "red", int(d.colour >> 16 & 0xFF));
            SetXmlInt(m, "green", int(d.colour >> 8 & 0xFF));
            SetXmlInt(m, "blue", int(d.colour & 0xFF));
        };
        if (item->kind == 0) {
            m->SetAttribute("type", "bitmap");
            SetXmlInt(m, "width", item->image.Width());
            SetXmlInt(m, "height", item->image.Height());
            m->SetAttribute("bpp", "32");
            // A bitmap's position is cut to whole pixels, while the corners of the frames below
            // keep their fractions.
            SetXmlInt(m, "x", int(d.x));
            SetXmlInt(m, "y", int(d.y));
            SetXmlReal(m, "mulx", d.mulx);
            SetXmlReal(m, "muly", d.muly);
            SetXmlReal(m, "rot", d.rot);
            // Item 5 of layer 2 becomes "layer2overlay5". k counts items of every kind, so the
            // numbers can have gaps where frames lie between bitmaps.
            const std::string name = ChunkName(n, "overlay") + std::to_string(k);
            m->SetAttribute("bin", name);
            CBitStream rows(1024);
            // The order matters: the chunk is written only from a payload that was built
            // completely. These images go out in every save, as the image options are not asked
            // here.
            if (!item->image.WriteRowPayload(rows) || rows.IsFailed() ||
                !WritePacChunk(stream, rows.GetData(), rows.GetLength(), name.c_str(), kPacZlib))
                failed = true;
        } else if (item->kind == 1) {
            m->SetAttribute("type", "frameRect");
            SetXmlReal(m, "x0", d.x0);
            SetXmlReal(m, "y0", d.y0);
            SetXmlReal(m, "x1", d.x1);
            SetXmlReal(m, "y1", d.y1);
            colour();
        } else {
            m->SetAttribute("type", "framePoly");
            SetXmlInt(m, "num", int(d.points.size()));
            // The points become numbered attributes, x0, y0, x1, y1 and so on, and "num" tells a
            // reader where to stop.
            for (size_t j = 0; j < d.points.size(); ++j) {
                SetXmlReal(m, ("x" + std::to_string(j)).c_str(), d.points[j].x);
                SetXmlReal(m, ("y" + std::to_string(j)).c_str(), d.points[j].y);
            }
            colour();
        }
    }
}

// Pen layers are stored wholly as XML: each stroke has its brush, its colour and one "V" element
// per point, and no chunk is written.
void WritePenStrokes(TiXmlElement* e, const CPenStrokes& pen)
{
    TiXmlElement* p = AddChild(e, "Pen");
    for (const TPenStroke& stroke : pen.Strokes()) {
        TiXmlElement* obj = AddChild(p, "Obj");
        TiXmlElement* info = AddChild(obj, "Info");
        WriteBrushXml(info, stroke.brushInfo, false, false);
        // The attribute named width carries the radius as it is, without doubling it.
        SetXmlReal(obj, "width", stroke.colour.radius);
        SetXmlBool(obj, "aa", stroke.colour.antialias != 0);
        SetXmlInt(obj, "r", int(stroke.colour.color >> 16 & 0xFF));
        SetXmlInt(obj, "g", int(stroke.colour.color >> 8 & 0xFF));
        SetXmlInt(obj, "b", int(stroke.colour.color & 0xFF));
        if (stroke.colour.erase)
            SetXmlBool(obj, "eraser", true);
        for (const TStrokePoint& point : stroke.points.Points()) {
            TiXmlElement* v = AddChild(obj, "V");
            SetXmlReal(v, "x", point.x);
            SetXmlReal(v, "y", point.y);
            // Full pressure is left out to keep long strokes small, so a missing "p" stands for
            // 1.0.
            if (point.pressure != 1.0)
                SetXmlReal(v, "p", point.pressure);
        }
    }
}

// An unknown kind gives an empty word rather than null, as the result goes straight into an
// attribute.
const char* LayerTypeWord(int kind)
{
    switch (kind) {
    case kLayer64bpp: return "64bpp";
    case kLayer32bpp: return "32bpp";
    case kLayer8bpp: return "8bpp";
    case kLayer1bpp: return "1bpp";
    case kLayerVector: return "vector";
    case kLayerFolder: return "folder";
    case kLayerText: return "text";
    case kLayerPen: return "pen";
    default: return "";
    }
}

}  // namespace

bool CDocument::WriteParts(const QString& xmlPath, TSaveOptions& options)
{
    return WriteXml(xmlPath, ReplaceExtension(xmlPath, QStringLiteral(".kvibin")), options);
}

// Chunks are streamed while the XML is still built in memory, and the XML is saved after them, so
// a failed chunk leaves no new XML behind. With options.binaryStream set, the chunks go to the
// caller's stream and binPath is not used. False comes with a reason in options.errorCode; a
// successful save leaves that field untouched.
bool CDocument::WriteXml(const QString& xmlPath, const QString& binPath, TSaveOptions& options)
{
    // Cleared before anything can fail, so that the list describes this save alone.
    options.skippedLayers.clear();
    CFileStream ownStream;
    CFileStream* stream = options.binaryStream;
    if (!stream) {
        if (!OpenChunkWriter(ownStream, binPath)) {
            options.errorCode = kSaveErrorBinary;
            return false;
        }
        stream = &ownStream;
    }
    // Closes just the stream opened here; one that the caller passed in stays open for the caller
    // to deal with.
    auto fail = [&](int code) {
        options.errorCode = code;
        if (stream == &ownStream)
            ownStream.Close();
        return false;
    };

    TiXmlDocument xml;
    xml.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
    TiXmlElement* root = AddChild(&xml, "Kviapp");
    SetXmlInt(root, "width", m_width);
    SetXmlInt(root, "height", m_height);
    SetXmlInt(root, "dpi", m_dpi);
    SetXmlBool(root, "checkerBG", m_checkerBG);
    // Written only when set, like many of the layer attributes below: a missing attribute stands
    // for the default, and a reader has to assume the same one.
    if (m_checkerDark)
        SetXmlBool(root, "checkerDark", true);
    SetXmlInt(root, "bgColorR", int(m_bgColor >> 16 & 0xFF));
    SetXmlInt(root, "bgColorG", int(m_bgColor >> 8 & 0xFF));
    SetXmlInt(root, "bgColorB", int(m_bgColor & 0xFF));

    const time_t now = std::time(nullptr);
    // The first save fixes the creation time; later saves find it set and keep it.
    if (m_createTime == 0)
        m_createTime = int64_t(now);
    TiXmlElement* create = AddChild(root, "CreateTime");
    create->SetAttribute("time", IntToString(int32_t(m_createTime)));
    create->SetAttribute("timeString", TimeToIsoString(time_t(m_createTime)));
    // Raised before the revision is read below, so the file carries the number of this save and
    // not of the one before.
    IncRevision();
    TiXmlElement* update = AddChild(root, "UpdateTime");
    update->SetAttribute("time", IntToString(int32_t(now)));
    update->SetAttribute("timeString", TimeToIsoString(now));
    update->SetAttribute("rev", Int64ToString(m_revision));

    // Thumbnail: failing it does not fail the save.
    {
        const TRect fit = GetFitRect(256, 256, m_width, m_height);
        koru::CImage32 thumb;
        // The tests build on each other: nothing is flattened for an empty size, and the width is
        // compared only once thumb has been filled.
        if (options.writeThumbnail && fit.w > 0 && fit.h > 0 && FlattenToImage(thumb, fit.w, fit.h) &&
            thumb.Width() == fit.w) {
            // Rows are gathered one after another into a single gapless block, as the chunk takes
            // one run of bytes: 200 x 100 pixels make 80000 bytes.
            std::vector<uint32_t> pixels(size_t(fit.w) * size_t(fit.h));
            for (int y = 0; y < fit.h; ++y) {
                const uint32_t* row = thumb.RowAddress(y);
                std::copy(row, row + fit.w, pixels.begin() + ptrdiff_t(y) * fit.w);
            }
            WritePacChunk(*stream, pixels.data(), int(pixels.size() * 4), "thumb", kPacZlib);
        }
        // The element names the chunk even when no picture was written, so a reader must cope with
        // a missing "thumb".
        TiXmlElement* e = AddChild(root, "Thumb");
        SetXmlInt(e, "width", fit.w);
        SetXmlInt(e, "height", fit.h);
        e->SetAttribute("bin", "thumb");
    }

    TiXmlElement* snaps = AddChild(root, "Snaps");
    for (const TSnap& snap : m_snaps)
        WriteSnap(snaps, snap);
    TiXmlElement* guides = AddChild(root, "Guides");
    for (const TGuide& guide : m_guides) {
        TiXmlElement* e = AddChild(guides, "Guide");
        SetXmlInt(e, "dir", guide.dir);
        SetXmlReal(e, "pos", guide.pos);
    }
    // Gathers the chunk failures of the whole document. Writing goes on after the first one, and
    // the flag is judged after the last layer.
    bool chunkFailed = false;
    WriteColorProfiles(root, *m_colorManager, *stream, chunkFailed);
    if (m_comicGuide.present)
        WriteComicGuide(root, m_comicGuide);
    WriteAnimation(root, *m_animation);

    TiXmlElement* layers = AddChild(root, "Layers");
    SetXmlInt(layers, "active", GetLayerCount() > 0 ? GetCurrentLayerIndex() : -1);
    const int count = GetLayerCount();
    // n is both the position of the layer in the XML and the number in its chunk names.
    for (int n = 0; n < count; ++n) {
        ReportProgressCount(options.progress, n, count);
        CLayer& layer = *GetLayer(n);
        const TLayerProps& p = layer.GetProps();
        TiXmlElement* e = AddChild(layers, "Layer");
        SetXmlAttributeW(e, "name", p.name);
        SetXmlInt(e, "width", layer.GetWidth());
        SetXmlInt(e, "height", layer.GetHeight());
        e->SetAttribute("mode", BlendModeToName(EBlendMode(p.mode)));
        SetXmlInt(e, "alpha", p.alpha);
        SetXmlInt(e, "id", p.id);
        SetXmlInt(e, "parentId", p.parentId);
        if (!p.visible)
            SetXmlBool(e, "visible", false);
        if (p.ofsx != 0)
            SetXmlInt(e, "ofsx", p.ofsx);
        if (p.ofsy != 0)
            SetXmlInt(e, "ofsy", p.ofsy);
        if (p.protectAlpha)
            SetXmlBool(e, "protectAlpha", true);
        if (p.locked)
            SetXmlBool(e, "locked", true);
        if (p.clipping)
            SetXmlBool(e, "clipping", true);
        if (p.masking) {
            SetXmlBool(e, "masking", true);
            SetXmlInt(e, "maskingType", p.maskingType);
        }
        if (p.draft)
            SetXmlBool(e, "draft", true);
        // For mode 3 the flag is written in both states, so here a false value is stated rather
        // than left out; other modes do not get it.
        if (p.mode == 3)
            SetXmlBool(e, "lumi", p.lumi != 0);
        if (p.frameNum != 1)
            SetXmlInt(e, "frameNum", p.frameNum);
        if (layer.IsFolder())
            SetXmlBool(e, "folderOpen", p.folderOpen != 0);
        const CLayerEdgeEffect& edge = layer.GetEdgeEffect();
        if (edge.IsOn()) {
            e->SetAttribute("effect", edge.GetKind() == 1 ? "wcEdge" : "wcEdge2");
            SetXmlInt(e, "wcEdgePx", edge.GetWidth());
            SetXmlInt(e, "wcEdgeAlpha", edge.GetStrength());
        }
        if (layer.IsVector()) {
            SetXmlInt(e, "vectorCount", layer.GetObjectList().GetMaterialNumber());
            e->SetAttribute("aa", AntialiasModeToName(p.aa));
        }

        if (layer.GetFrameList().HasFrames())
            WriteComicFrames(e, layer.GetFrameList(), n, *stream, chunkFailed);
        // Whether the mask is linked is a property of the layer, but it is stored on the mask's
        // element.
        if (CLayerMask* mask = layer.GetMask()) {
            TiXmlElement* m = AddChild(e, "LayerMask");
            SetXmlInt(m, "width", mask->GetWidth());
            SetXmlInt(m, "height", mask->GetHeight());
            if (mask->GetOffsetX() != 0)
                SetXmlInt(m, "ofsx", mask->GetOffsetX());
            if (mask->GetOffsetY() != 0)
                SetXmlInt(m, "ofsy", mask->GetOffsetY());
            if (!p.maskLink)
                SetXmlBool(m, "link", false);
            if (!mask->IsEnabled())
                SetXmlBool(m, "enabled", false);
            m->SetAttribute("binType", "2");
            const std::string name = ChunkName(n, "mask");
            m->SetAttribute("bin", name);
            // The name above is set even when this call holds the chunk back, so a "bin" in the
            // XML does not prove that this stream has the chunk.
            if (!WriteLayerMaskChunk(*stream, layer, n, options))
                chunkFailed = true;
        }
        e->SetAttribute("binType", "2");
        const std::string bin = ChunkName(n, "img");
        e->SetAttribute("bin", bin);
        // Stays true for the kinds that write no image chunk, although they carry a "bin"
        // attribute as well.
        bool imageOk = true;
        switch (layer.GetKind()) {
        case kLayer64bpp:
            imageOk = WriteLayerImageChunk(*stream, layer, n, options);
            break;
        case kLayer32bpp:
            imageOk = WriteLayerImageChunk(*stream, layer, n, options);
            break;
        case kLayer8bpp:
            imageOk = WriteLayerImageChunk(*stream, layer, n, options);
            SetColour(e, "color", p.color);
            e->SetAttribute("halftoneType", kHalftoneNames[p.halftoneType >= 0 && p.halftoneType <= 3 ? p.halftoneType : 0]);
            SetXmlInt(e, "halftoneLine", p.halftoneLine);
            // The density is written only for type 1; for other types both attributes are missing.
            if (p.halftoneDensityType == 1) {
                e->SetAttribute("halftoneDensityType", "fixed");
                SetXmlInt(e, "halftoneDensityValue", p.halftoneDensityValue);
            }
            break;
        case kLayer1bpp:
            imageOk = WriteLayerImageChunk(*stream, layer, n, options);
            SetColour(e, "color", p.color);
            break;
        case kLayerVector:
            // Reports its failures through chunkFailed directly, not through imageOk.
            WriteLayerObjectsXml(e, layer, n, *stream, chunkFailed);
            break;
        case kLayerText:
            // Text is stored twice, as editable text in the XML and as its rendered pixels in the
            // image chunk.
            WriteLayerTextXml(e, layer);
            SetXmlInt(e, "tofsx", layer.GetText().GetTextOffsetX());
            SetXmlInt(e, "tofsy", layer.GetText().GetTextOffsetY());
            SetXmlBool(e, "taa", layer.GetText().text.aa);
            SetColour(e, "color", p.color);
            imageOk = WriteLayerImageChunk(*stream, layer, n, options);
            break;
        case kLayerPen:
            WritePenStrokes(e, layer.GetPenStrokes());
            break;
        case kLayerFolder:
            break;
        default:
            // An unknown kind does not fail the save: its element stays, with an empty type, and
            // the caller can name the layer to the user from this list.
            options.skippedLayers.push_back(p.name);
            break;
        }
        if (!imageOk)
            chunkFailed = true;
        e->SetAttribute("type", LayerTypeWord(layer.GetKind()));
    }

    if (chunkFailed || stream->HasWriteError())
        return fail(kSaveErrorChunk);
    if (!SaveXmlFile(xml, xmlPath))
        return fail(kSaveErrorXml);
    // The caller still has to close its own stream, so errors that appear on closing are not
    // covered by this result.
    if (stream != &ownStream)
        return true;
    // Closing can be the first moment at which buffered bytes fail to reach the disk, so its
    // result decides over the save too. It has its own code because the XML has been saved by
    // then.
    if (!CloseChunkWriter(ownStream)) {
        options.errorCode = kSaveErrorBinaryClose;
        return false;
    }
    return true;
}
