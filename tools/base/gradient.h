#pragma once
// One gradient of the user's gradient set: a name, a property block and colour stops, with a saved copy of
// all three ("the source") that the editor restores or replaces. A plain value: copies are deep.

#include <QString>

#include <cstdint>
#include <vector>

class CGradientLut;

enum : int32_t { kGradientLinear = 0, kGradientRadial = 1, kGradientConic = 2 };
enum : int32_t { kGradientPad = 0, kGradientRepeat = 1, kGradientReflect = 2 };
// A stop's colour source.
enum : int32_t { kStopFore = 0, kStopBack = 1, kStopSpec = 2 };
// The curve of the segment from a stop to the next.
enum : int32_t {
    kStopCurveFlat = 0,
    kStopCurveLinear = 1,
    kStopCurveSmooth50 = 2,
    kStopCurveSmooth = 3,
    kStopCurveCubic = 4,
    kStopCurveQuint = 5,
};

struct TGradientProp {
    int32_t type = kGradientLinear;
    int32_t spread = kGradientPad;
    bool aa = true;
    int32_t hue = 0;     // degrees; the 8-bit table rotates by it
    int32_t repeat = 1;  // repetitions of the colour run inside the table, 1..32

    bool operator==(const TGradientProp& o) const
    {
        return type == o.type && spread == o.spread && aa == o.aa && hue == o.hue && repeat == o.repeat;
    }
    bool operator!=(const TGradientProp& o) const { return !(*this == o); }
};

struct TGradientStop {
    double position = 0.0;  // 0..1
    int32_t kind = kStopSpec;
    uint32_t colour = 0xFF000000u;  // 0xAARRGGBB, used by kind spec
    double opacity = 1.0;           // 0..1
    int32_t curve = kStopCurveLinear;
};

class CGradient {
public:
    CGradient() = default;

    // Resets the current properties (aa on, hue 0, repeat 1), sets name, type and spread and empties the
    // current stops; the saved copy is untouched.
    void SetName(const QString& name, int32_t type, int32_t spread);
    const QString& GetName() const { return name; }

    // Appends a stop of kind spec.
    void AddColorStop(uint32_t colour, double opacity, int32_t curve, double position);
    // Appends a fore (0) or bg (1) stop with colour 0xFF000000.
    void AddKindStop(int32_t kind, double opacity, int32_t curve, double position);
    // Inserts the mean of stops i and i+1 (fore and back stand for the fore and bg kinds) between them;
    // nothing unless 0 <= i < count - 1.
    void InsertStopAfter(int index, uint32_t fore, uint32_t back);
    // Nothing for an index outside the list.
    void RemoveStop(int index);
    // Mirrors the gradient; a flat band keeps its colour on the mirrored band.
    void InvertStops();
    // First position 0, last 1, and a flat last segment's end colour taken from its start; then Commit
    // when commit is set. Lists of fewer than two stops are left alone.
    void NormalizeStops(std::vector<TGradientStop>& list, bool commit);

    void Commit();
    void Revert();
    // The editor's names.
    void AddStop(uint32_t colour, double opacity, int32_t curve, double position)
    {
        AddColorStop(colour, opacity, curve, position);
    }
    void AddStopOfKind(int32_t kind, double opacity, int32_t curve, double position)
    {
        AddKindStop(kind, opacity, curve, position);
    }
    void AddAnchorRight(int index, uint32_t fore, uint32_t back) { InsertStopAfter(index, fore, back); }
    void Invert() { InvertStops(); }
    void SetAsDefault() { Commit(); }
    bool IsModified() const;
    bool CanRevert() const { return IsModified() && hasSource; }
    bool HasSource() const { return hasSource; }
    void SetHasSource(bool on) { hasSource = on; }

    const QString& GetImportFileName() const { return importFileName; }
    void SetImportFileName(const QString& fileName) { importFileName = fileName; }
    // The import file name, or the name when there is none.
    const QString& GetExportFileName() const { return importFileName.isEmpty() ? name : importFileName; }

    // Null for an index outside the list.
    const TGradientStop* GetStop(int index) const;
    TGradientStop* GetStop(int index);
    int GetStopCount() const { return int(stops.size()); }
    // A curve outside 0..5 counts as linear.
    void SetStopCurve(int index, int32_t curve);

    int32_t GetType() const { return prop.type; }
    void SetType(int32_t type) { prop.type = type; }
    int32_t GetSpread() const { return prop.spread; }
    void SetSpread(int32_t spread) { prop.spread = spread; }
    bool GetAA() const { return prop.aa; }
    void SetAA(bool on) { prop.aa = on; }
    int32_t GetHue() const { return prop.hue; }
    void SetHue(int32_t degrees) { prop.hue = degrees; }
    int32_t GetRepeat() const { return prop.repeat; }
    void SetRepeat(int32_t count) { prop.repeat = count; }

    // The colour tables (gradient_lut.cpp). fore and back are the colours of the fore and bg stops; the
    // 16-bit table widens them. False, the table left empty, when its buffer cannot be allocated.
    bool BuildLut(CGradientLut& lut, uint32_t fore, uint32_t back) const;
    bool BuildLut64(CGradientLut& lut, uint32_t fore, uint32_t back) const;

    QString name;
    TGradientProp prop;
    QString sourceName;
    TGradientProp sourceProp;
    std::vector<TGradientStop> stops;
    std::vector<TGradientStop> sourceStops;
    bool hasSource = true;
    QString importFileName;
};
