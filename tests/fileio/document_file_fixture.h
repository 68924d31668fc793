#pragma once
// Test helpers for the document files: documents with patterned layers, a scratch folder, image compares.

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>

#include "document/document.h"
#include "document/layer.h"

// A document with its own context.
struct TTestDocument {
    TDocumentContext context;
    CDocument doc{context};
};

// A value for pixel (x, y) of a pattern; seed picks the pattern. 1-bit images keep the low bit.
inline uint64_t PatternValue(int x, int y, int seed)
{
    uint64_t v = uint64_t(x) * 0x9E3779B97F4A7C15ull ^ uint64_t(y + seed * 7919) * 0xC2B2AE3D27D4EB4Full;
    v ^= v >> 29;
    return v;
}

// Fills the rectangle of the image with the pattern (opaque alpha for colour formats).
template <class TTiles>
void PaintPattern(TTiles& image, int x0, int y0, int w, int h, int seed)
{
    using Value = typename TTiles::Value;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            uint64_t v = PatternValue(x, y, seed);
            if (sizeof(Value) == 4)
                v |= 0xFF000000ull;
            else if (sizeof(Value) == 8)
                v |= 0xFFFF000000000000ull;
            image.SetPixel(x, y, Value(v));
        }
}

// Number of pixels that differ; the sizes must match (else -1).
template <class TTiles>
int64_t CountDifferences(const TTiles& a, const TTiles& b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return -1;
    int64_t diff = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) {
            typename TTiles::Value va{}, vb{};
            a.GetPixel(&va, x, y);
            b.GetPixel(&vb, x, y);
            diff += va != vb;
        }
    return diff;
}

// A packed document with the digits of its save time ("time" and "timeString" of "UpdateTime") blanked:
// two saves of one state differ only there.
inline QByteArray WithoutSaveTime(QByteArray bytes)
{
    const int at = bytes.indexOf("<UpdateTime ");
    const int end = at < 0 ? -1 : bytes.indexOf(" rev=", at);
    for (int i = at; i >= 0 && i < end; ++i)
        if (bytes[i] >= '0' && bytes[i] <= '9')
            bytes[i] = '0';
    return bytes;
}

// A scratch folder for one test.
struct TScratch {
    QTemporaryDir dir;
    QString Path(const QString& name) const { return dir.path() + "/" + name; }
};
