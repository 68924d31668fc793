/*
 * Copies a document into plain structs and compares two such copies, stopping at the first
 * difference. Capture goes through the layers and selections, with CaptureLayer and CaptureImage
 * doing the parts; SameDocument goes down the same tree. The inner compare functions return an
 * empty string for equal, and callers put the place ahead of any other text, giving "layer 1 (id
 * 5): mask pixel (3, 2) 0x0 vs 0xff". A capture keeps no pointer into the document, so it stays
 * valid while commands change it. A new field counts only once it is both captured and compared.
 */
#pragma once
// Test helper: a document's state captured by value, and a byte-for-byte comparison of two captures that
// names the first difference. Pixels are compared by value, whatever the storage (tiles or uniform values).
//
//     TDocState before = Capture(doc);
//     ... command, undo ...
//     EXPECT_TRUE(SameDocument(before, Capture(doc)));

#include <gtest/gtest.h>

#include <QString>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "document/document.h"
#include "document/layer.h"
#include "tests/document/kind_images.h"
#include "tools/base/selection.h"

// The pixels of one tiled image, row by row.
struct TImageState {
    int width = 0;
    int height = 0;
    // Holds width x height values, with (x, y) at y * width + x. Every pixel type is widened to 64
    // bits so that one struct serves all kinds of image.
    std::vector<uint64_t> pixels;
};

// The defaults also stand for a null entry in the object list.
struct TMaterialState {
    int kind = 0;
    bool visible = true;
    QString name;
    uint32_t colour = 0;
    int alpha = 0;
};

// Fields that a layer does not use keep fixed values, so they compare equal and need no test of
// the kind.
struct TLayerState {
    TLayerProps props;
    int nominalWidth = 0;
    int nominalHeight = 0;
    // The kind's image: kinds 1-5, and the 32-bit image of pen layers; empty for other kinds.
    TImageState image;
    // When false, the mask fields below keep their defaults and are not compared.
    bool hasMask = false;
    bool maskEnabled = false;
    int maskOfsX = 0;
    int maskOfsY = 0;
    TImageState mask;
    // Text layers.
    QString text;
    double textAngle = 0.0;
    int textX = 0;
    int textY = 0;
    // Pen layers: per stroke its width and points.
    std::vector<std::vector<double>> strokes;
    // Vector layers.
    std::vector<TMaterialState> objects;
    int currentObject = -1;
};

// A null selection is kept as state 0 with an empty mask.
struct TSelectionState {
    int state = 0;
    TImageState mask;
};

struct TDocState {
    int width = 0;
    int height = 0;
    int dpi = 0;
    uint32_t bgColor = 0;
    bool checkerBg = false;
    std::vector<TLayerState> layers;
    int currentLayer = -1;
    int currentSelection = -1;
    std::vector<TSelectionState> selections;
};

namespace doc_compare_detail {

// Works for any image type with Width, Height, GetPixel and a Value type that converts to 64 bits.
template <class TTiles>
TImageState CaptureImage(const TTiles& image)
{
    TImageState out;
    out.width = image.Width();
    out.height = image.Height();
    // Widened before the multiplication: 50000 x 50000 is 2,500,000,000, more than a 32-bit int
    // holds.
    out.pixels.resize(size_t(out.width) * size_t(out.height));
    size_t i = 0;
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            typename TTiles::Value v = 0;
            image.GetPixel(&v, x, y);
            out.pixels[i++] = uint64_t(v);
        }
    return out;
}

inline std::string Str(const QString& s)
{
    return s.toStdString();
}

// Empty when equal; else where the two differ.
inline std::string CompareImages(const TImageState& a, const TImageState& b)
{
    std::ostringstream out;
    // Must come first: the loop below indexes b by the length of a, which is valid only for equal
    // sizes.
    if (a.width != b.width || a.height != b.height) {
        out << "size " << a.width << "x" << a.height << " vs " << b.width << "x" << b.height;
        return out.str();
    }
    for (size_t i = 0; i < a.pixels.size(); ++i)
        if (a.pixels[i] != b.pixels[i]) {
            // The position is worked out from the index: at width 100, index 250 is pixel (50, 2).
            // An empty image never gets here, so the width is not 0. Hex is switched on after the
            // coordinates, which therefore print in decimal.
            out << "pixel (" << int(i % size_t(a.width)) << ", " << int(i / size_t(a.width)) << ") 0x" << std::hex
                << a.pixels[i] << " vs 0x" << b.pixels[i];
            return out.str();
        }
    return std::string();
}

inline std::string CompareProps(const TLayerProps& a, const TLayerProps& b)
{
    std::ostringstream out;
// Returns from the enclosing function at the first field that differs, with the field's own name
// as the text. The unary plus promotes small integers and bools to int, so a byte prints as a
// number and not as a character.
#define DOC_COMPARE_FIELD(f)                                             \
    if (!(a.f == b.f)) {                                                 \
        out << #f " " << +a.f << " vs " << +b.f;                         \
        return out.str();                                                \
    }
    // The order decides which difference is reported when there are several. A property missing
    // from this list is not compared at all. The name is handled apart, below, because a QString
    // takes neither the unary plus nor the stream.
    DOC_COMPARE_FIELD(id)
    DOC_COMPARE_FIELD(parentId)
    DOC_COMPARE_FIELD(kind)
    DOC_COMPARE_FIELD(mode)
    DOC_COMPARE_FIELD(lumi)
    DOC_COMPARE_FIELD(visible)
    DOC_COMPARE_FIELD(alpha)
    DOC_COMPARE_FIELD(color)
    DOC_COMPARE_FIELD(draft)
    DOC_COMPARE_FIELD(locked)
    DOC_COMPARE_FIELD(clipping)
    DOC_COMPARE_FIELD(protectAlpha)
    DOC_COMPARE_FIELD(frameNum)
    DOC_COMPARE_FIELD(folderOpen)
    DOC_COMPARE_FIELD(maskTarget)
    DOC_COMPARE_FIELD(maskLink)
    DOC_COMPARE_FIELD(ofsx)
    DOC_COMPARE_FIELD(ofsy)
    DOC_COMPARE_FIELD(moveX)
    DOC_COMPARE_FIELD(moveY)
    DOC_COMPARE_FIELD(moveRefX)
    DOC_COMPARE_FIELD(moveRefY)
    DOC_COMPARE_FIELD(masking)
    DOC_COMPARE_FIELD(maskingType)
    DOC_COMPARE_FIELD(halftoneType)
    DOC_COMPARE_FIELD(halftoneLine)
    DOC_COMPARE_FIELD(halftoneDensityType)
    DOC_COMPARE_FIELD(halftoneDensityValue)
    DOC_COMPARE_FIELD(aa)
#undef DOC_COMPARE_FIELD
    if (a.name != b.name)
        return "name \"" + Str(a.name) + "\" vs \"" + Str(b.name) + "\"";
    return std::string();
}

// Properties go first, so a changed kind is reported as such and not as the image difference that
// follows from it. Their text is passed on as it is, since it already names the field.
inline std::string CompareLayers(const TLayerState& a, const TLayerState& b)
{
    std::ostringstream out;
    std::string d = CompareProps(a.props, b.props);
    if (!d.empty())
        return d;
    if (a.nominalWidth != b.nominalWidth || a.nominalHeight != b.nominalHeight) {
        out << "nominal size " << a.nominalWidth << "x" << a.nominalHeight << " vs " << b.nominalWidth << "x"
            << b.nominalHeight;
        return out.str();
    }
    d = CompareImages(a.image, b.image);
    if (!d.empty())
        return "image " + d;
    if (a.hasMask != b.hasMask)
        return a.hasMask ? "mask present vs none" : "no mask vs present";
    // Presence is equal by now, so testing a alone is enough.
    if (a.hasMask) {
        if (a.maskEnabled != b.maskEnabled)
            return "mask enabled differs";
        if (a.maskOfsX != b.maskOfsX || a.maskOfsY != b.maskOfsY) {
            out << "mask offset " << a.maskOfsX << "," << a.maskOfsY << " vs " << b.maskOfsX << "," << b.maskOfsY;
            return out.str();
        }
        d = CompareImages(a.mask, b.mask);
        if (!d.empty())
            return "mask " + d;
    }
    // The angle is compared exactly, with no tolerance: an undo has to bring back the same value,
    // not a close one.
    if (a.text != b.text || a.textAngle != b.textAngle || a.textX != b.textX || a.textY != b.textY)
        return "text differs";
    if (a.strokes.size() != b.strokes.size()) {
        out << "pen strokes " << a.strokes.size() << " vs " << b.strokes.size();
        return out.str();
    }
    // The counts match, so both can be indexed. Comparing the vectors also compares their lengths,
    // so a stroke that gained or lost a point differs too.
    for (size_t i = 0; i < a.strokes.size(); ++i)
        if (a.strokes[i] != b.strokes[i]) {
            out << "pen stroke " << i << " differs";
            return out.str();
        }
    if (a.objects.size() != b.objects.size()) {
        out << "objects " << a.objects.size() << " vs " << b.objects.size();
        return out.str();
    }
    // Only the captured parameters are compared; a change elsewhere in an object passes unnoticed.
    for (size_t i = 0; i < a.objects.size(); ++i) {
        const TMaterialState& p = a.objects[i];
        const TMaterialState& q = b.objects[i];
        if (p.kind != q.kind || p.visible != q.visible || p.name != q.name || p.colour != q.colour ||
            p.alpha != q.alpha) {
            out << "object " << i << " differs";
            return out.str();
        }
    }
    if (a.currentObject != b.currentObject) {
        out << "current object " << a.currentObject << " vs " << b.currentObject;
        return out.str();
    }
    return std::string();
}

}  // namespace doc_compare_detail

// Text, strokes and objects are read from every layer, whatever its kind; only the image depends
// on the kind.
inline TLayerState CaptureLayer(const CLayer& layer)
{
    using namespace doc_compare_detail;
    TLayerState s;
    s.props = layer.GetProps();
    s.nominalWidth = layer.GetNominalWidth();
    s.nominalHeight = layer.GetNominalHeight();
    // The callback is generic because the image type varies with the kind, and CaptureImage is
    // instantiated for each. Other layers keep an image of 0 x 0.
    if (layer.IsPixelOrPen())
        WithKindImage(layer, [&](const auto& image) { s.image = CaptureImage(image); });
    if (const CLayerMask* mask = layer.GetMask()) {
        s.hasMask = true;
        s.maskEnabled = mask->IsEnabled();
        s.maskOfsX = mask->GetOffsetX();
        s.maskOfsY = mask->GetOffsetY();
        s.mask = CaptureImage(mask->GetImage());
    }
    s.text = layer.GetText().text.Text();
    s.textAngle = layer.GetText().text.angle;
    s.textX = layer.GetText().tofsx;
    s.textY = layer.GetText().tofsy;
    for (const TPenStroke& stroke : layer.GetPenStrokes().Strokes()) {
        // Two widths come first, then x, y and pressure for each point, so a stroke of three
        // points gives 2 + 9 = 11 numbers.
        std::vector<double> v{stroke.colour.radius, stroke.brushInfo.curR};
        for (const TStrokePoint& p : stroke.points.Points()) {
            v.push_back(p.x);
            v.push_back(p.y);
            v.push_back(p.pressure);
        }
        s.strokes.push_back(std::move(v));
    }
    const CSelectableList<CMaterial>& objects = layer.GetObjectList();
    for (int i = 0; i < objects.GetCount(); ++i) {
        const CMaterial* m = objects.GetAt(i);
        // Pushed even when the object is null, so indexes here match those of the list and
        // currentObject points at the same entry.
        TMaterialState o;
        if (m) {
            o.kind = m->Params().kind;
            o.visible = m->Params().visible;
            o.name = m->Params().name;
            o.colour = m->Params().colour;
            o.alpha = m->Params().alpha;
        }
        s.objects.push_back(o);
    }
    s.currentObject = objects.GetCurrentIndex();
    return s;
}

inline TDocState Capture(const CDocument& doc)
{
    TDocState s;
    s.width = doc.GetWidth();
    s.height = doc.GetHeight();
    s.dpi = doc.GetDpi();
    s.bgColor = doc.GetBgColor();
    s.checkerBg = doc.IsCheckerBg();
    // A null layer adds no entry, unlike a null selection below, which keeps its place.
    for (int i = 0; i < doc.GetLayerCount(); ++i)
        if (const CLayer* layer = doc.GetLayer(i))
            s.layers.push_back(CaptureLayer(*layer));
    s.currentLayer = doc.GetCurrentLayerIndex();
    s.currentSelection = doc.GetCurrentSelectionIndex();
    for (int i = 0; i < doc.GetSelectionCount(); ++i) {
        TSelectionState sel;
        if (const CSelection* selection = doc.GetSelection(i)) {
            sel.state = selection->GetState();
            sel.mask = doc_compare_detail::CaptureImage(selection->GetMask());
        }
        s.selections.push_back(std::move(sel));
    }
    return s;
}

// Success when a and b are the same document; otherwise the first difference, as "a vs b".
inline ::testing::AssertionResult SameDocument(const TDocState& a, const TDocState& b)
{
    using namespace doc_compare_detail;
    std::ostringstream out;
    if (a.width != b.width || a.height != b.height)
        return ::testing::AssertionFailure()
               << "canvas " << a.width << "x" << a.height << " vs " << b.width << "x" << b.height;
    if (a.dpi != b.dpi)
        return ::testing::AssertionFailure() << "dpi " << a.dpi << " vs " << b.dpi;
    if (a.bgColor != b.bgColor || a.checkerBg != b.checkerBg)
        return ::testing::AssertionFailure() << "background 0x" << std::hex << a.bgColor << " vs 0x" << b.bgColor;
    // The counts must match before the loop, which indexes both lists.
    if (a.layers.size() != b.layers.size())
        return ::testing::AssertionFailure() << "layer count " << a.layers.size() << " vs " << b.layers.size();
    for (size_t i = 0; i < a.layers.size(); ++i) {
        const std::string d = CompareLayers(a.layers[i], b.layers[i]);
        if (!d.empty())
            return ::testing::AssertionFailure() << "layer " << i << " (id " << a.layers[i].props.id << "): " << d;
    }
    // Checked after the layers, so a difference in content is reported ahead of one in the current
    // index.
    if (a.currentLayer != b.currentLayer)
        return ::testing::AssertionFailure() << "current layer " << a.currentLayer << " vs " << b.currentLayer;
    if (a.selections.size() != b.selections.size())
        return ::testing::AssertionFailure()
               << "selection count " << a.selections.size() << " vs " << b.selections.size();
    if (a.currentSelection != b.currentSelection)
        return ::testing::AssertionFailure()
               << "current selection " << a.currentSelection << " vs " << b.currentSelection;
    for (size_t i = 0; i < a.selections.size(); ++i) {
        // The state is compared apart from the mask, so two selections with the same pixels can
        // still differ.
        if (a.selections[i].state != b.selections[i].state)
            return ::testing::AssertionFailure() << "selection " << i << " state " << a.selections[i].state
                                                 << " vs " << b.selections[i].state;
        const std::string d = CompareImages(a.selections[i].mask, b.selections[i].mask);
        if (!d.empty())
            return ::testing::AssertionFailure() << "selection " << i << " mask " << d;
    }
    return ::testing::AssertionSuccess();
}
