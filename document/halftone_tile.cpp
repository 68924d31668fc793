/*
 * Turns one 8-bit tile of a layer into 1-bit dots. MakeHalftoneTileJob packs the source tile, its
 * uniform value, the layer offsets and the row callback into a job; RenderHalftoneTile unpacks the
 * job for koru::ConvertTileToBits, which gets ConvertHalftoneRow as its row converter. The job
 * holds bare pointers into the layer, so the layer must outlive it.
 */
#include "document/layer.h"

namespace {

// The start of the screen on one axis: a negative offset that is not a whole number of cells shifts it.
int HalftonePhase(int offset, int cell)
{
    if (cell <= 0)
        return 0;
    const int rem = offset % cell;
    // The remainder of a negative offset is zero or negative, so adding the cell gives the phase:
    // -3 with a cell of 8 gives 5, while -8 and 3 both give 0.
    return offset < 0 && rem != 0 ? cell + rem : 0;
}

}  // namespace

koru::ToneTileJob CLayer::MakeHalftoneTileJob(int col, int row)
{
    koru::ToneTileJob job;
    job.layer = this;
    job.dst = &m_image1;
    job.src = m_image8.GetTile(col, row);
    job.value = m_image8.UniformValue(col, row);
    job.col = col;
    job.row = row;
    job.param1 = m_props.ofsx;
    job.param2 = m_props.ofsy;
    job.convertRow = &CLayer::ConvertHalftoneRow;
    return job;
}

void CLayer::ConvertHalftoneRow(const void* layer, const uint8_t* values, uint8_t* bits, int count, int x, int y,
                                int param1, int param2)
{
    const CHalftonePatterns* patterns =
        layer ? static_cast<const CLayer*>(layer)->GetHalftonePatterns() : nullptr;
    int px = x, py = y;
    if (patterns) {
        const int doubled = patterns->GetKind() == 1 ? 2 : 1;
        px += HalftonePhase(param1, patterns->GetCellWidth() * doubled);
        py += HalftonePhase(param2, patterns->GetCellHeight() * doubled);
    }
    for (int k0 = 0; k0 < count; k0 += 8) {
        const int n = count - k0 < 8 ? count - k0 : 8;
        uint8_t byte = 0;
        for (int b = 0; b < n; ++b) {
            const uint8_t v = values[k0 + b];
            uint8_t dot;
            if (v == 0)
                dot = 0;
            else if (v == 255)
                dot = 1;
            else if (patterns)
                dot = patterns->DotAt(px + k0 + b, py, v);
            else
                dot = v >= 128 ? 1 : 0;
            // The leftmost pixel takes the lowest bit: dots 1, 0, 1 give 5.
            byte = uint8_t(byte | (dot << b));
        }
        bits[k0 >> 3] = byte;
    }
}

void RenderHalftoneTile(const koru::ToneTileJob& job)
{
    koru::ConvertTileToBits(job.layer, job.dst, job.src, job.value, job.col, job.row, job.param1, job.param2,
                            job.convertRow);
}
