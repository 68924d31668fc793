#include "tools/document_flood.h"

#include "core/image/colour_difference.h"
#include "core/tile/flood_engine.h"
#include "document/document.h"

namespace {

struct TColourTest {
    uint32_t seed;
    int tolerance;
    bool operator()(uint32_t v) const { return !koru::IsColorDifferent(v, seed, tolerance); }
};
using TMergedRow = koru::flood::TArrayRow<uint32_t, TColourTest>;

// The merged rows of the document. A row that finds no memory of its own comes in the cache's one spare
// row; the engine takes two rows of one step that share their memory as a row it cannot have.
struct TMergedSource {
    CDocument& doc;
    bool withSelection;
    TColourTest test;

    int Width() const { return doc.GetWidth(); }
    int Height() const { return doc.GetHeight(); }
    TMergedRow Row(int y) const
    {
        const uint32_t* row = doc.GetMergedRow(y, withSelection);
        return TMergedRow{row, test};
    }
};

}  // namespace

bool FloodDocumentComposite(CDocument& document, koru::CImageTile8& out, int seedX, int seedY, uint8_t value,
                            int tolerance, bool withSelection, const TRect* clip, const int32_t* areaCap)
{
    if (unsigned(seedX) >= unsigned(document.GetWidth()) || unsigned(seedY) >= unsigned(document.GetHeight()))
        return false;
    if (out.Width() < document.GetWidth() || out.Height() < document.GetHeight())
        return false;
    const uint32_t* seedRow = document.GetMergedRow(seedY, withSelection);
    if (!seedRow)
        return false;
    TMergedSource src{document, withSelection, TColourTest{seedRow[seedX], tolerance}};
    koru::flood::TScanSettings set;
    set.clip = clip;
    set.areaCap = areaCap;
    set.value = value;
    koru::flood::TScanTotals totals;
    return koru::flood::ScanFlood(src, out, seedX, seedY, set, totals) == koru::flood::EFloodEnd::kDone;
}
