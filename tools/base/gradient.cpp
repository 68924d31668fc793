/*
 * Edits a gradient's working name, properties and stops beside a saved copy of the three. Edits
 * reach the saved copy only through Commit; Revert copies it back and IsModified compares the two.
 * Stops keep their list order, and the curve of a stop governs the segment to its right, which is
 * why mirroring and normalising treat flat segments specially.
 */
#include "tools/base/gradient.h"

namespace {

// The colour a stop shows when it is averaged with a neighbour.
uint32_t GradientStopShownColour(const TGradientStop& s, uint32_t fore, uint32_t back)
{
    if (s.kind == kStopFore)
        return fore;
    if (s.kind == kStopBack)
        return back;
    return s.colour;
}

bool GradientStopsDiffer(const std::vector<TGradientStop>& a, const std::vector<TGradientStop>& b)
{
    if (a.size() != b.size())
        return true;
    for (size_t i = 0; i < a.size(); ++i) {
        // != so that a NaN position or opacity counts as changed.
        if (a[i].position != b[i].position || a[i].kind != b[i].kind || a[i].colour != b[i].colour ||
            a[i].opacity != b[i].opacity || a[i].curve != b[i].curve)
            return true;
    }
    return false;
}

}  // namespace

void CGradient::SetName(const QString& newName, int32_t type, int32_t spread)
{
    prop = TGradientProp();
    name = newName;
    prop.type = type;
    prop.spread = spread;
    stops.clear();
}

void CGradient::AddColorStop(uint32_t colour, double opacity, int32_t curve, double position)
{
    stops.push_back(TGradientStop{position, kStopSpec, colour, opacity, curve});
}

void CGradient::AddKindStop(int32_t kind, double opacity, int32_t curve, double position)
{
    stops.push_back(TGradientStop{position, kind, 0xFF000000u, opacity, curve});
}

void CGradient::InsertStopAfter(int index, uint32_t fore, uint32_t back)
{
    // The last stop has no right neighbour to average with, so it is refused too.
    if (index < 0 || index >= GetStopCount() - 1)
        return;
    const TGradientStop& a = stops[size_t(index)];
    const TGradientStop& b = stops[size_t(index) + 1];
    const uint32_t ca = GradientStopShownColour(a, fore, back), cb = GradientStopShownColour(b, fore, back);
    uint32_t mixed = 0;
    // Each byte, alpha included, is averaged on its own and rounded down: 0xFF and 0x00 give 0x7F.
    for (int shift = 0; shift < 32; shift += 8)
        mixed |= (((ca >> shift & 0xFFu) + (cb >> shift & 0xFFu)) >> 1) << shift;
    // Built before the insertion, which may move the storage that a and b refer to.
    const TGradientStop s{(a.position + b.position) / 2, kStopSpec, mixed, (a.opacity + b.opacity) / 2, a.curve};
    stops.insert(stops.begin() + index + 1, s);
}

void CGradient::RemoveStop(int index)
{
    if (index >= 0 && index < GetStopCount())
        stops.erase(stops.begin() + index);
}

void CGradient::InvertStops()
{
    // A flat segment shows its left stop's colour, but once mirrored it begins at its right stop,
    // so that stop takes over the colour and the flat curve. Reading from the unchanged stops
    // keeps a colour from spreading through a run of flat segments.
    std::vector<TGradientStop> copy = stops;
    for (size_t j = 1; j < stops.size(); ++j) {
        const TGradientStop& left = stops[j - 1];
        if (left.curve != kStopCurveFlat)
            continue;
        copy[j].kind = left.kind;
        copy[j].colour = left.colour;
        copy[j].opacity = left.opacity;
        copy[j].curve = kStopCurveFlat;
    }
    stops.assign(copy.rbegin(), copy.rend());
    for (TGradientStop& s : stops)
        s.position = 1.0 - s.position;
}

// The list is the caller's, while Commit saves this object's own stops; the saved copy therefore
// gets the normalised values only when the list is stops itself.
void CGradient::NormalizeStops(std::vector<TGradientStop>& list, bool commit)
{
    if (list.size() >= 2) {
        list.front().position = 0.0;
        list.back().position = 1.0;
        const TGradientStop& beforeLast = list[list.size() - 2];
        if (beforeLast.curve == kStopCurveFlat)
            list.back().colour = beforeLast.colour;
    }
    if (commit)
        Commit();
}

void CGradient::Commit()
{
    sourceName = name;
    sourceProp = prop;
    sourceStops = stops;
}

void CGradient::Revert()
{
    name = sourceName;
    prop = sourceProp;
    stops = sourceStops;
}

// The import file name and the source flag are neither compared here nor restored by Revert.
bool CGradient::IsModified() const
{
    return name != sourceName || prop != sourceProp || GradientStopsDiffer(stops, sourceStops);
}

const TGradientStop* CGradient::GetStop(int index) const
{
    return index >= 0 && index < GetStopCount() ? &stops[size_t(index)] : nullptr;
}

TGradientStop* CGradient::GetStop(int index)
{
    // The pointer leads into the vector, so it must not be kept across adding, inserting or
    // removing stops.
    return index >= 0 && index < GetStopCount() ? &stops[size_t(index)] : nullptr;
}

void CGradient::SetStopCurve(int index, int32_t curve)
{
    if (TGradientStop* s = GetStop(index))
        s->curve = curve >= kStopCurveFlat && curve <= kStopCurveQuint ? curve : kStopCurveLinear;
}
