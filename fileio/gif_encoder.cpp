/*
 * Encodes a series of RGBA pictures as an animated GIF, each frame with its own palette. Median
 * cut builds a tree of colour boxes and takes their means as the palette, a mapping step replaces
 * pixels by palette colours, with or without error diffusion, and an LZW step packs the indices.
 * The steps share a frame buffer holding the shown colours and, in each fourth byte, the palette
 * index; index 0 means that the pixel keeps what the previous frame showed. Callers use Begin,
 * then WriteFrame per picture, then Finish, which reports write failures gathered on the way.
 */
#include "fileio/gif_encoder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "core/util/file_error.h"
#include "core/util/file_stream.h"
#include "core/util/memory.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// Compiles the AVX2 search in. The functions carry their own target attribute, so the rest of the
// file needs no AVX2, and GifHasAvx2 decides at run time whether they are called.
#define INKTHISTLE_GIF_AVX2 1
#endif

namespace {

// GIF stores widths and heights in 16 bits.
constexpr int kGifMaxSide = 65535;
// Weights of the squared red, green and blue differences. The leaf distance in FindClosest and the
// vector search have the same 2, 4 and 3 written out; all three places must agree, or skipped
// regions and tie checks would no longer fit the distances.
constexpr int kGifWeights[3] = {2, 4, 3};
// Slots of the mapping's colour cache, as a power of two.
constexpr int kGifCacheBits = 15;

// Every write of the encoder: the test hook's full disk and the system's reason of a failure are recorded
// as for the file stream's writes (core/util/file_error.h).
bool GifWrite(FILE* f, const void* bytes, size_t n)
{
    if (FileFaultHit(kFaultWrite))
        return false;
    if (std::fwrite(bytes, 1, n, f) == n)
        return true;
    // errno is read straight after the failed call, before another library call can replace it.
    NoteFileError(errno);
    return false;
}

bool GifSeek(FILE* f, long at, int whence)
{
    // A seek hands the buffered bytes to the system first: it fails as their write does.
    if (std::fseek(f, at, whence) == 0)
        return true;
    NoteFileError(errno);
    return false;
}

bool GifSizeValid(int w, int h)
{
    // The product is taken in 64 bits: two sides of 65535 give 4294836225, which does not fit in
    // an int.
    return w >= 1 && w <= kGifMaxSide && h >= 1 && h <= kGifMaxSide && int64_t(w) * h <= kGifMaxPixels;
}

// LSB-first code packing into 255-byte sub-blocks, gathered in memory and written in large pieces.
class CGifCodeWriter {
public:
    // Flushing is checked when a sub-block is full, so the buffer can pass kFlushAt by at most one
    // block of 256 bytes and the terminator. The 512 spare bytes cover that without a
    // reallocation.
    explicit CGifCodeWriter(FILE* f) : file(f) { out.reserve(kFlushAt + 512); }

    void Code(uint32_t code, int size)
    {
        // New codes go above the bits still waiting. The 3-bit codes 4, 1 and 6 make 396, or
        // 0x18C: the byte 0x8C goes out and one bit stays. At most 7 bits wait here, so a 12-bit
        // code has ample room.
        bits |= uint64_t(code) << bitCount;
        bitCount += size;
        while (bitCount >= 8) {
            Byte(uint8_t(bits));
            bits >>= 8;
            bitCount -= 8;
        }
    }
    // Pads the last byte with zero bits, writes the pending sub-block and the terminator.
    bool End()
    {
        if (bitCount > 0)
            Byte(uint8_t(bits));
        bits = 0;
        bitCount = 0;
        // A full block has already got its length in Byte, so only a partly filled one is open
        // here. With none open, the terminator alone follows.
        if (blockLength > 0)
            out[blockStart] = uint8_t(blockLength);
        blockLength = 0;
        out.push_back(0);
        return Flush();
    }

private:
    static constexpr size_t kFlushAt = 1 << 16;

    void Byte(uint8_t b)
    {
        // A sub-block starts with its length, which is not known yet, so a zero holds the place.
        // Its position is kept as an index because the vector may move its storage.
        if (blockLength == 0) {
            blockStart = out.size();
            out.push_back(0);
        }
        out.push_back(b);
        if (++blockLength == 255) {
            out[blockStart] = 255;
            blockLength = 0;
            // Flushing just between sub-blocks keeps blockStart valid, as the length byte of an
            // open block must still be in memory.
            if (out.size() >= kFlushAt)
                Flush();
        }
    }
    bool Flush()
    {
        const bool ok = out.empty() || GifWrite(file, out.data(), out.size());
        // The failure is remembered, so End returns false even if later pieces are written
        // successfully.
        failed = failed || !ok;
        out.clear();
        return !failed;
    }

    FILE* file;
    std::vector<uint8_t> out;
    uint64_t bits = 0;
    int bitCount = 0;
    size_t blockStart = 0;
    int blockLength = 0;
    bool failed = false;
};

bool GifPutLe16(FILE* f, int v)
{
    // Low byte first, as GIF stores its numbers: 300 becomes 0x2C, 0x01.
    const uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
    return GifWrite(f, b, 2);
}

}  // namespace

// ---- Median cut ----

void TGifQuantizer::MeasureBox(TGifBox& box) const
{
    // The limits start crossed over so that the first pixel sets both. For an empty box they stay
    // crossed, but its count of 0 still gives a score of 0.
    int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
    int i = box.start;
#if defined(__SSE2__)
    // Four pixels at a time: byte-wise minimum and maximum, folded to the channels afterwards.
    __m128i vlo = _mm_set1_epi8(char(0xFF)), vhi = _mm_setzero_si128();
    for (; i + 4 <= box.end; i += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + i));
        vlo = _mm_min_epu8(vlo, v);
        vhi = _mm_max_epu8(vhi, v);
    }
    alignas(16) uint8_t los[16], his[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(los), vlo);
    _mm_store_si128(reinterpret_cast<__m128i*>(his), vhi);
    // Each pixel fills four bytes, so j & 3 is the channel; the fourth byte carries no colour and
    // is passed over.
    for (int j = 0; j < 16; ++j)
        if ((j & 3) < 3) {
            lo[j & 3] = std::min<int>(lo[j & 3], los[j]);
            hi[j & 3] = std::max<int>(hi[j & 3], his[j]);
        }
#endif
    for (; i < box.end; ++i) {
        const uint8_t* c = pixels[i].c;
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min<int>(lo[k], c[k]);
            hi[k] = std::max<int>(hi[k], c[k]);
        }
    }
    const int range[3] = {hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]};
    // Green wins ties: blue has to exceed green, and red has to exceed both. Ranges of 10, 8 and
    // 10 choose blue, and three equal ranges choose green.
    int channel = 1;
    if (range[2] > range[1])
        channel = 2;
    if (range[0] > range[1] && range[0] > range[2])
        channel = 0;
    const int largest = std::max(range[0], std::max(range[1], range[2]));
    // Boxes that are both full and wide are split first: 1000 pixels with a range of 20 score
    // 20000. A box of one colour scores 0, which SplitBoxes takes as not divisible.
    box.score = int64_t(box.end - box.start) * largest;
    box.flags = uint8_t((box.flags & TGifBox::kLeaf) | channel);
}

// The heap starts at index 1, with the parent of i at i / 2 and the highest score on top. Smaller
// parents move down into the gap, and the entry is stored once at the end.
void TGifQuantizer::PushBox(int box)
{
    const THeapEntry e{boxes[box].score, box};
    int i = ++heapCount;
    while (i > 1 && heap[i / 2].score < e.score) {
        heap[i] = heap[i / 2];
        i /= 2;
    }
    heap[i] = e;
}

TGifQuantizer::THeapEntry TGifQuantizer::PopBox()
{
    // The heap must not be empty. The last entry fills the gap at the top and sinks until neither
    // child scores higher.
    const THeapEntry top = heap[1];
    const THeapEntry last = heap[heapCount--];
    if (heapCount == 0)
        return top;
    int i = 1;
    for (;;) {
        const int l = 2 * i;
        if (l > heapCount)
            break;
        int child = l;
        if (l + 1 <= heapCount && heap[l + 1].score > heap[l].score)
            child = l + 1;
        if (last.score >= heap[child].score)
            break;
        heap[i] = heap[child];
        i = child;
    }
    heap[i] = last;
    return top;
}

// Measuring comes before pushing because the score is the key that the heap sorts by. The first
// box added becomes index 0, the root at which FindClosest starts.
int TGifQuantizer::AddBox(int start, int end)
{
    const int n = boxCount++;
    TGifBox& box = boxes[n];
    box = TGifBox();
    box.flags = TGifBox::kLeaf;
    box.start = start;
    box.end = end;
    MeasureBox(box);
    PushBox(n);
    return n;
}

// Splits the highest-scoring box until there are enough leaves. One index is reserved for
// unchanged pixels, so depth 8 allows 255 leaves, not 256. It ends early when the top score is 0,
// as then no box has two colours left, or when there is no room for two more boxes.
void TGifQuantizer::SplitBoxes(int depth)
{
    const int leaves = (1 << depth) - 1;
    while (heapCount < leaves && heapCount > 0 && heap[1].score > 0 && boxCount + 2 <= kMaxBoxes) {
        const int n = PopBox().box;
        uint8_t splitValue = 0;
        // Reorders the box's pixels so that those before at lie below splitValue and the others do
        // not. Each child can then be described by a start and an end in the same array.
        const int at = SplitGifBoxAtMedian(pixels, boxes[n].start, boxes[n].end, boxes[n].Channel(), splitValue);
        boxes[n].splitValue = splitValue;
        const int end = boxes[n].end;
        const int left = AddBox(boxes[n].start, at);
        const int right = AddBox(at, end);
        boxes[n].left = uint16_t(left);
        boxes[n].right = uint16_t(right);
        // The box remains in the tree as an inner node, and its channel and split value guide the
        // search. It has left the heap, which therefore holds the leaves alone.
        boxes[n].flags &= uint8_t(~TGifBox::kLeaf);
    }
}

void TGifQuantizer::AssignPalette(int depth)
{
    palette = TGifPalette();
    palette.depth = depth;
    // Palette indices follow the heap positions from 1, leaving 0 for unchanged pixels. This has
    // to run after the last split, because any later push or pop would reorder the heap.
    for (int k = 1; k <= heapCount; ++k) {
        TGifBox& box = boxes[heap[k].box];
        box.paletteIndex = uint8_t(k);
        const int64_t count = box.end - box.start;
        uint64_t sum[3] = {0, 0, 0};
        for (int i = box.start; i < box.end; ++i)
            for (int c = 0; c < 3; ++c)
                sum[c] += pixels[i].c[c];
        // The mean is rounded by adding half the count: a sum of 7 over 2 pixels gives 4. The
        // empty box of a frame without changed pixels gets black.
        for (int c = 0; c < 3; ++c)
            palette.colors[k][c] = count ? uint8_t((sum[c] + uint64_t(count / 2)) / uint64_t(count)) : 0;
    }
}

void TGifQuantizer::FindClosest(const uint8_t* colour, int n, int& bestOut, int& resultOut) const
{
    // Depth first, the near child before the far one. A far child waits on the stack with the least
    // distance any colour of its region can have: the weighted sum over the channels of the distance to
    // the region, which is at least the distance to the split plane alone. A region whose bound the best
    // does not exceed cannot hold a strictly nearer entry, so skipping it changes no result.
    struct TFar {
        int box;
        int bound;
        int offset[3];
    };
    // Each waiting entry comes from a different inner node, and fewer than half the nodes of a
    // full binary tree are inner ones, so this size is enough.
    TFar stack[kMaxBoxes / 2 + 1];
    int top = 0;
    int best = bestOut, result = resultOut;
    int offset[3] = {0, 0, 0}, bound = 0;
    const int r = colour[0], g = colour[1], b = colour[2];
    for (;;) {
        const TGifBox& box = boxes[n];
        if (box.IsLeaf()) {
            const uint8_t* p = palette.colors[box.paletteIndex];
            const int dr = r - p[0], dg = g - p[1], db = b - p[2];
            const int d = 2 * dr * dr + 4 * dg * dg + 3 * db * db;
            // Strictly less: of entries at the same distance, the first one visited is kept.
            // CGifNearest relies on this order for its ties.
            if (d < best) {
                best = d;
                result = box.paletteIndex;
            }
            for (;;) {
                if (top == 0) {
                    bestOut = best;
                    resultOut = result;
                    return;
                }
                --top;
                // Entries that cannot hold a strictly nearer colour are dropped until one is left
                // that might, or until the stack is empty and the search ends.
                if (best > stack[top].bound)
                    break;
            }
            const TFar& far = stack[top];
            n = far.box;
            bound = far.bound;
            offset[0] = far.offset[0];
            offset[1] = far.offset[1];
            offset[2] = far.offset[2];
            continue;
        }
        const int c = box.Channel();
        const int w = kGifWeights[c];
        const int v = colour[c];
        const int split = box.splitValue;
        // Values of the left child are below split, those of the right child not.
        const int plane = split > v ? split - v : v - split + 1;
        // With a split of 14, a value of 10 goes left and lies 4 from the right side; a value of
        // 14 goes right and lies 1 from the left side, whose highest value is 13.
        TFar& far = stack[top++];
        far.box = split > v ? box.right : box.left;
        far.offset[0] = offset[0];
        far.offset[1] = offset[1];
        far.offset[2] = offset[2];
        far.offset[c] = plane;
        // The channel's old share is replaced, not added to. In green, with weight 4, a distance
        // of 3 gives 36; a farther plane at 5 then gives 36 + 4 * (25 - 9) = 100, the same as 4 *
        // 25.
        far.bound = bound + w * (plane * plane - offset[c] * offset[c]);
        // The near child keeps the present bound and offsets, since going towards the colour takes
        // it no farther from the region.
        n = split > v ? box.left : box.right;
    }
}

int TGifQuantizer::FindClosest(const uint8_t* colour) const
{
    // The start value lies above the largest possible distance, 9 * 255 * 255 = 585225, so the
    // first leaf reached replaces it.
    int best = 1000000, result = 0;
    FindClosest(colour, 0, best, result);
    return result;
}

// Gathers the new colours of the pixels that differ from the shown ones, and returns their number.
// The fourth bytes are ignored, as previous has palette indices there. work needs room for count
// entries, in case every pixel differs.
int CollectChangedGifPixels(const uint8_t* previous, const uint8_t* rgba, int64_t count, TGifPixel* work)
{
    int n = 0;
    for (int64_t i = 0; i < count; ++i, previous += 4, rgba += 4) {
        if (previous[0] != rgba[0] || previous[1] != rgba[1] || previous[2] != rgba[2])
            work[n++] = TGifPixel{{rgba[0], rgba[1], rgba[2], 0}};
    }
    return n;
}

int SplitGifBoxAtMedian(TGifPixel* a, int start, int end, int c, uint8_t& splitValue)
{
    // The split depends only on the sorted order of the box's values: the median's value v and the run of
    // entries equal to it. A counting pass finds both, one partition pass moves the values below the split
    // value to the front.
    const int target = start + (end - start) / 2;
    // Fewer than two entries cannot be divided, and the median scan below needs at least one to
    // end.
    if (end - start < 2) {
        splitValue = end > start ? a[start].c[c] : 0;
        return target;
    }
    uint32_t counts[4][256] = {};
    int i = start;
    // Four tables, so that runs of one value do not wait on the same counter.
    for (; i + 4 <= end; i += 4) {
        ++counts[0][a[i].c[c]];
        ++counts[1][a[i + 1].c[c]];
        ++counts[2][a[i + 2].c[c]];
        ++counts[3][a[i + 3].c[c]];
    }
    for (; i < end; ++i)
        ++counts[0][a[i].c[c]];
    // lt is where the run of value v would begin in sorted order. The target lies before end, so
    // the scan finds its run at 255 at the latest.
    int lt = start, v = 0;
    for (;; ++v) {
        const int run = int(counts[0][v] + counts[1][v] + counts[2][v] + counts[3][v]);
        if (target < lt + run)
            break;
        lt += run;
    }
    const int gt = lt + int(counts[0][v] + counts[1][v] + counts[2][v] + counts[3][v]);
    int at = lt, split = v;
    // Equal values must stay together, so the cut moves to the nearer end of the median's run,
    // unless that would leave a side empty. Sorted values 3, 3, 7, 7, 9 have their target at 2 and
    // are cut there with split 7; for 3, 3, 3, 7, 9 the run starts the box, so the cut is at 3
    // with split 4.
    if (!(lt != start && target - lt <= gt - target) && gt != end) {
        at = gt;
        // A larger value exists when gt is not the end, so v + 1 is at most 255 and fits in the
        // byte.
        split = v + 1;
    }
    splitValue = uint8_t(split);
    int front = start;
    // Every pixel is swapped with the one at front, and front advances only for values below the
    // split. This avoids a branch on the data; the order within the two sides is not kept.
    for (int k = start; k < end; ++k) {
        const TGifPixel x = a[k];
        const bool below = x.c[c] < split;
        a[k] = a[front];
        a[front] = x;
        front += below;
    }
    return at;
}

// Builds the box tree and the palette in q from all pixels, or with previous from the changed ones
// alone. work needs room for width * height entries and is reordered by the splits. The counters
// are reset first, so a quantizer can be used again.
bool MakeGifPalette(TGifQuantizer& q, TGifPixel* work, const uint8_t* previous, const uint8_t* rgba, int width,
                    int height, int depth)
{
    if (depth < 1 || depth > 8)
        return false;
    q.boxCount = 0;
    q.heapCount = 0;
    q.pixels = work;
    const int64_t count = int64_t(width) * height;
    int n = 0;
    if (previous) {
        n = CollectChangedGifPixels(previous, rgba, count, work);
    } else {
        const uint8_t* p = rgba;
        for (int64_t i = 0; i < count; ++i, p += 4)
            work[i] = TGifPixel{{p[0], p[1], p[2], 0}};
        n = int(count);
    }
    q.AddBox(0, n);
    q.SplitBoxes(depth);
    q.AssignPalette(depth);
    return true;
}

namespace {

#if defined(INKTHISTLE_GIF_AVX2)
bool GifHasAvx2()
{
    // The processor is asked once, at the first call, and the answer is kept.
    static const bool has = (__builtin_cpu_init(), __builtin_cpu_supports("avx2") != 0);
    return has;
}

// Folds the eight values to their minimum: the two halves against each other, then pairs, then
// neighbours.
__attribute__((target("avx2"))) inline int32_t GifLeastAvx2(__m256i a)
{
    __m128i m = _mm_min_epi32(_mm256_castsi256_si128(a), _mm256_extracti128_si256(a, 1));
    m = _mm_min_epi32(m, _mm_shuffle_epi32(m, _MM_SHUFFLE(1, 0, 3, 2)));
    m = _mm_min_epi32(m, _mm_shuffle_epi32(m, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtsi128_si32(m);
}

// The nearest of `vectors` x 8 entries, their channels as 16-bit pairs (red, green) in rg and (blue, 0) in b0:
// into first and last the lowest and the highest entry at the least weighted distance.
__attribute__((target("avx2"))) void GifNearestAvx2(const int16_t* rg, const int16_t* b0, int vectors,
                                                    const uint8_t* colour, int& first, int& last)
{
    // Red sits in the low and green in the high 16 bits of each lane, matching the layout of rg,
    // so one subtraction handles both channels.
    const __m256i crg = _mm256_set1_epi32(int32_t(colour[0]) | int32_t(colour[1]) << 16);
    const __m256i cb0 = _mm256_set1_epi32(colour[2]);
    const __m256i w24 = _mm256_set1_epi32(2 | 4 << 16), w30 = _mm256_set1_epi32(3);
    // The distance shifted up by 8 bits with the entry (or 255 minus the entry) below it: the least of each
    // is the least distance with its lowest (highest) entry.
    __m256i low = _mm256_set1_epi32(0x7FFFFFFF), high = low;
    __m256i up = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i down = _mm256_setr_epi32(255, 254, 253, 252, 251, 250, 249, 248);
    const __m256i eight = _mm256_set1_epi32(8);
    for (int v = 0; v < vectors; ++v) {
        // Each step covers eight entries, or 16 values of 16 bits. These loads need rg and b0
        // aligned to 32 bytes.
        const __m256i x = _mm256_sub_epi16(crg, _mm256_load_si256(reinterpret_cast<const __m256i*>(rg + 16 * v)));
        const __m256i z = _mm256_sub_epi16(cb0, _mm256_load_si256(reinterpret_cast<const __m256i*>(b0 + 16 * v)));
        // 2 dR^2 + 4 dG^2 + 3 dB^2
        const __m256i d = _mm256_add_epi32(_mm256_madd_epi16(x, _mm256_mullo_epi16(x, w24)),
                                           _mm256_madd_epi16(z, _mm256_mullo_epi16(z, w30)));
        // The low 8 bits become free for the entry number. Entries 2 and 6, both at distance 5,
        // give 1282 and 1286 in low, so first is 2; in high they give 1533 and 1529, so last is 6.
        const __m256i shifted = _mm256_slli_epi32(d, 8);
        low = _mm256_min_epi32(low, _mm256_or_si256(shifted, up));
        high = _mm256_min_epi32(high, _mm256_or_si256(shifted, down));
        up = _mm256_add_epi32(up, eight);
        down = _mm256_sub_epi32(down, eight);
    }
    first = GifLeastAvx2(low) & 255;
    last = 255 - (GifLeastAvx2(high) & 255);
}
#else
bool GifHasAvx2() { return false; }
void GifNearestAvx2(const int16_t*, const int16_t*, int, const uint8_t*, int& first, int& last)
{
    // Two different answers count as a tie, which would send Find to the tree.
    first = 0;
    last = 1;
}
#endif

// The box-tree search's answer, with AVX2 from the distances to every entry at once: a nearest entry of its
// own is the tree's answer too; a distance that two entries share goes to the tree, whose visiting order
// decides such ties. Without AVX2 every search is the tree's.
class CGifNearest {
public:
    explicit CGifNearest(const TGifQuantizer& quantizer) : q(quantizer)
    {
        // After AssignPalette the heap count is the number of palette entries, at most 255.
        const int n = std::max(0, std::min(q.heapCount, 255));
        wide = n > 0 && GifHasAvx2();
        vectors = (n + 7) / 8;
        // Entries past the palette lie far beyond any colour (and their shifted distances stay below 2^31).
        for (int i = 0; i < 256; ++i) {
            // Entry i stands for palette index i + 1, since index 0 is no colour to match. The
            // inner limit keeps the read within the palette for i = 255.
            const uint8_t* p = q.palette.colors[std::min(i + 1, 255)];
            const bool used = i < n;
            rg[2 * i] = int16_t(used ? p[0] : 500);
            rg[2 * i + 1] = int16_t(used ? p[1] : 500);
            b0[2 * i] = int16_t(used ? p[2] : 500);
            b0[2 * i + 1] = 0;
        }
    }

    int Find(const uint8_t* colour) const
    {
        if (!wide)
            return q.FindClosest(colour);
        int first = 0, last = 0;
        GifNearestAvx2(rg, b0, vectors, colour, first, last);
        // One entry alone at the least distance gives equal ends, and the 1 turns the entry back
        // into a palette index.
        return first == last ? first + 1 : q.FindClosest(colour);
    }

private:
    const TGifQuantizer& q;
    int vectors = 0;
    bool wide = false;
    alignas(32) int16_t rg[512];
    alignas(32) int16_t b0[512];
};

}  // namespace

// On entry frame holds the colours the viewer sees now, on return those after this frame, with the
// index for the LZW step in the fourth byte.
void ThresholdGifFrame(const TGifQuantizer& q, const uint8_t* rgba, uint8_t* frame, int width, int height,
                       bool hasPrevious)
{
    const int64_t count = int64_t(width) * height;
    // Neighbours often share a colour: the last search is kept, and earlier ones in a direct-mapped cache
    // (colour in the low 24 bits, its index in the high 8; 0 is empty, as the search never yields index 0).
    std::vector<uint32_t> cache(size_t(1) << kGifCacheBits, 0u);
    const CGifNearest search(q);
    // Colours use 24 bits, so this value matches none and the first pixel is looked up.
    uint32_t lastColour = 0xFFFFFFFFu;
    int lastIndex = 0;
    for (int64_t i = 0; i < count; ++i, rgba += 4, frame += 4) {
        // The comparison is with the palette colour shown, not with the previous source picture.
        // The colour bytes stay as they are, because the screen does not change here.
        if (hasPrevious && frame[0] == rgba[0] && frame[1] == rgba[1] && frame[2] == rgba[2]) {
            frame[3] = 0;
            continue;
        }
        const uint32_t colour = uint32_t(rgba[0]) | uint32_t(rgba[1]) << 8 | uint32_t(rgba[2]) << 16;
        if (colour != lastColour) {
            lastColour = colour;
            // The multiplication spreads the colour's bits, and the top 15 of the 32-bit product
            // pick one of 32768 slots.
            uint32_t& slot = cache[(colour * 2654435761u) >> (32 - kGifCacheBits)];
            // The test for 0 is needed for black: its colour bits are 0 too, and an empty slot
            // would otherwise pass as a match.
            if (slot != 0 && (slot & 0xFFFFFFu) == colour) {
                lastIndex = int(slot >> 24);
            } else {
                lastIndex = search.Find(rgba);
                slot = colour | uint32_t(lastIndex) << 24;
            }
        }
        const int index = lastIndex;
        const uint8_t* p = q.palette.colors[index];
        frame[0] = p[0];
        frame[1] = p[1];
        frame[2] = p[2];
        frame[3] = uint8_t(index);
    }
}

// Like ThresholdGifFrame, but the rounding error of each pixel is passed on to later ones. errors
// needs three ints per pixel and is cleared here, so nothing carries over from frame to frame.
void DitherGifFrame(const TGifQuantizer& q, const uint8_t* rgba, uint8_t* frame, int width, int height,
                    bool hasPrevious, int* errors)
{
    const int64_t count = int64_t(width) * height;
    std::memset(errors, 0, size_t(count) * 3 * sizeof(int));
    // The receivers are the pixel to the right and those below left, below and below right. The
    // shares add up to 14 of 16, so part of the error fades: an error of 800 passes on 300, 150,
    // 200 and 50.
    const int64_t spread[4] = {1, width - 1, width, width + 1};
    const int share[4] = {6, 3, 4, 1};
    const CGifNearest search(q);
    for (int64_t i = 0; i < count; ++i) {
        const uint8_t* src = rgba + i * 4;
        uint8_t* dst = frame + i * 4;
        int* err = errors + i * 3;
        int value[3];
        uint8_t quantised[3];
        for (int c = 0; c < 3; ++c) {
            // Errors count in 1/256 of a colour step, and the limit of 65536 is 256 steps; it
            // keeps errors from piling up where the palette has no near colour.
            const int e = std::min(65536, std::max(-65536, err[c]));
            value[c] = int(src[c]) * 256 + e;
            quantised[c] = uint8_t(std::min(255, std::max(0, (value[c] + 127) / 256)));
        }
        if (hasPrevious && quantised[0] == dst[0] && quantised[1] == dst[1] && quantised[2] == dst[2]) {
            // An unchanged pixel passes on no error, including what it had received.
            dst[3] = 0;
            continue;
        }
        const int index = search.Find(quantised);
        const uint8_t* p = q.palette.colors[index];
        for (int c = 0; c < 3; ++c) {
            dst[c] = p[c];
            // Measured from the value before it was cut to 0 to 255, so the part beyond that range
            // is passed on too.
            const int e = value[c] - int(p[c]) * 256;
            for (int k = 0; k < 4; ++k) {
                const int64_t at = i + spread[k];
                // Keeps the shares of the last row from being written past the end of the buffer.
                if (at < count)
                    errors[at * 3 + c] += e * share[k] / 16;
            }
        }
        dst[3] = uint8_t(index);
    }
}

// ---- LZW and blocks ----

CGifLzwTable::CGifLzwTable()
{
    // One 16-bit cell for each pair of 4096 codes and 256 indices, 2 MiB in all. A 0 means no
    // entry, which is free for that use because stored codes start at 6 or higher.
    next = static_cast<uint16_t*>(koru::AllocPixels(size_t(4096) * 256 * sizeof(uint16_t)));
    if (next)
        std::memset(next, 0, size_t(4096) * 256 * sizeof(uint16_t));
}

CGifLzwTable::~CGifLzwTable() { koru::FreePixels(next); }

// Empties just the cells that the given codes were stored in, which is far cheaper than clearing 2
// MiB per reset. Each code in the range must have been recorded with Stored; an empty range does
// nothing.
void CGifLzwTable::Clear(int first, int last)
{
    for (int code = first; code <= last; ++code)
        next[storedAt[code]] = 0;
}

// Writes 2^depth entries of three bytes, so 24 bytes for depth 3 and 768 for depth 8. Entry 0 is
// written as black, since no visible pixel uses it.
bool WriteGifPalette(FILE* file, const TGifPalette& palette)
{
    const int entries = 1 << std::min(8, std::max(1, palette.depth));
    uint8_t bytes[256 * 3] = {};
    for (int i = 1; i < entries; ++i)
        for (int c = 0; c < 3; ++c)
            bytes[i * 3 + c] = palette.colors[i][c];
    return GifWrite(file, bytes, size_t(entries) * 3);
}

// Writes one complete frame block: graphic control, image descriptor, local palette and compressed
// indices, which are read from the fourth byte of each pixel. A table passed in must be empty and
// is handed back empty; without one, a temporary table is made.
bool WriteGifLzwImage(FILE* file, const uint8_t* frame, int left, int top, int width, int height, int delay,
                      const TGifPalette& palette, uint8_t gcePacked, CGifLzwTable* table)
{
    std::unique_ptr<CGifLzwTable> own;
    if (!table) {
        own.reset(new CGifLzwTable());
        table = own.get();
    }
    if (!table->IsValid())
        return false;
    CGifLzwTable* dict = table;
    const int depth = std::min(8, std::max(1, palette.depth));
    // Graphic control extension: the packed flags, the delay in hundredths of a second with the
    // low byte first, transparent index 0, and the terminator.
    const uint8_t head[8] = {0x21, 0xF9, 0x04, gcePacked, uint8_t(delay), uint8_t(delay >> 8), 0, 0};
    bool ok = GifWrite(file, head, 8);
    const uint8_t descriptor[10] = {0x2C,
                                    uint8_t(left),
                                    uint8_t(left >> 8),
                                    uint8_t(top),
                                    uint8_t(top >> 8),
                                    uint8_t(width),
                                    uint8_t(width >> 8),
                                    uint8_t(height),
                                    uint8_t(height >> 8),
                                    uint8_t(0x80 + depth - 1)};
    // The write stands before ok here and below, so a failure does not stop the later writes from
    // being tried.
    ok = GifWrite(file, descriptor, 10) && ok;
    ok = WriteGifPalette(file, palette) && ok;
    // The standard's least minimum code size is 2, also for a two-colour table.
    const int minCode = std::max(2, depth);
    const uint8_t minCodeByte = uint8_t(minCode);
    ok = GifWrite(file, &minCodeByte, 1) && ok;

    // The clear code follows the colour indices, the end code is one higher, and strings start
    // after both. For a minimum size of 2 these are 4, 5 and 6, with codes of 3 bits at first.
    const int clear = 1 << minCode;
    int codeSize = minCode + 1;
    int lastCode = clear + 1;
    uint16_t* next = dict->Next();
    CGifCodeWriter writer(file);
    writer.Code(uint32_t(clear), codeSize);
    const int64_t count = int64_t(width) * height;
    int current = -1;
    for (int64_t i = 0; i < count; ++i) {
        const int x = frame[i * 4 + 3];
        if (current < 0) {
            current = x;
            continue;
        }
        // Index-major: the codes of one run (assigned one after another) share cache lines.
        const uint32_t slot = uint32_t(x) * 4096 + uint32_t(current);
        // A stored string is extended as long as possible; a code goes out only when the next
        // index no longer fits.
        if (next[slot]) {
            current = next[slot];
            continue;
        }
        writer.Code(uint32_t(current), codeSize);
        ++lastCode;
        next[slot] = uint16_t(lastCode);
        dict->Stored(lastCode, slot);
        // The width grows once the new code no longer fits: after 6 and 7 in 3 bits, storing 8
        // switches to 4 bits.
        if (lastCode >= (1 << codeSize))
            ++codeSize;
        // 4095 is the last 12-bit code. The clear code goes out at the present width and makes the
        // decoder forget its table, so the encoder empties its own and returns to the starting
        // width.
        if (lastCode == 4095) {
            writer.Code(uint32_t(clear), codeSize);
            dict->Clear(clear + 2, lastCode);
            codeSize = minCode + 1;
            lastCode = clear + 1;
        }
        current = x;
    }
    // The last string is still waiting after the loop, as codes are written only when a string
    // breaks off.
    if (current >= 0)
        writer.Code(uint32_t(current), codeSize);
    writer.Code(uint32_t(clear), codeSize);
    // The clear code before it has reset the decoder, so the end code uses the starting width.
    writer.Code(uint32_t(clear + 1), minCode + 1);
    ok = writer.End() && ok;
    // Removes the strings stored since the last reset, so that the shared table is empty for the
    // next frame.
    dict->Clear(clear + 2, lastCode);
    return ok;
}

// ---- Encoder ----

CGifEncoder::~CGifEncoder()
{
    if (file)
        std::fclose(file);
    Release();
}

// Forgets the file without closing it. The destructor and Finish close it beforehand, and a
// failing Begin has not taken it over yet. writeFailed is left alone for Finish to return.
void CGifEncoder::Release()
{
    file = nullptr;
    frame.Release();
    work.Release();
    errors.Release();
    delete lzw;
    lzw = nullptr;
    hasGlobalPalette = false;
}

// Failures are gathered in writeFailed instead of being returned, and come out as the result of
// Finish.
void CGifEncoder::Put(const void* bytes, size_t n)
{
    if (!GifWrite(file, bytes, n))
        writeFailed = true;
}

void CGifEncoder::PutByte(int value)
{
    const uint8_t byte = uint8_t(value & 0xFF);
    if (!GifWrite(file, &byte, 1))
        writeFailed = true;
}

void CGifEncoder::PutLe16(int value)
{
    if (!GifPutLe16(file, value))
        writeFailed = true;
}

// On success the encoder owns f and closes it in Finish or the destructor; on failure f stays with
// the caller. An animation still running is finished first. Here delay only decides whether the
// loop block is written, as the times shown come from WriteFrame.
bool CGifEncoder::Begin(FILE* f, int width, int height, int delay, bool noDelta, const TGifPalette* palette)
{
    if (!f || !GifSizeValid(width, height))
        return false;
    if (file)
        Finish();
    if (!frame.Reserve(size_t(width) * size_t(height) * 4))
        return false;
    lzw = new CGifLzwTable();
    if (!lzw->IsValid()) {
        Release();
        return false;
    }
    file = f;
    firstFrame = true;
    gcePosition = -1;
    useDelta = !noDelta;
    writeFailed = false;
    fileLength = 0;
    Put("GIF89a", 6);
    PutLe16(width);
    PutLe16(height);
    curWidth = maxWidth = width;
    curHeight = maxHeight = height;
    sizeChanged = false;
    const int depth = palette ? std::min(8, std::max(1, palette->depth)) : 0;
    // The low three bits hold the palette depth less one: depth 8 gives 0xF7. Without a palette,
    // 0xF0 announces two entries, which the six zero bytes below supply.
    PutByte(palette ? 0xEF + depth : 0xF0);
    PutByte(0);
    PutByte(0);
    if (palette) {
        hasGlobalPalette = true;
        globalPalette = *palette;
        globalPalette.depth = depth;
        if (!WriteGifPalette(file, globalPalette))
            writeFailed = true;
    } else {
        const uint8_t black[6] = {};
        Put(black, 6);
    }
    if (delay != 0) {
        // The application extension for looping; the count of 0 after it means repeat without end.
        Put("\x21\xFF\x0B" "NETSCAPE2.0" "\x03\x01", 16);
        PutLe16(0);
        PutByte(0);
    }
    return true;
}

// Prepares the buffer and the file for a frame of another size. The old contents no longer fit the
// new rows, so the next frame is treated as a first one.
bool CGifEncoder::CheckFrameSize(int width, int height)
{
    if (width == curWidth && height == curHeight)
        return true;
    if (!frame.Reserve(size_t(width) * size_t(height) * 4)) {
        // The old buffer is gone with the failed reserve: the next frame starts afresh.
        curWidth = curHeight = 0;
        firstFrame = true;
        return false;
    }
    // The flags byte lies 3 bytes into the previous frame's graphic control block. 0x09 replaces
    // its disposal with clearing to the background, so no border of the larger picture remains.
    // The position then returns to the end for the next frame.
    if ((width < curWidth || height < curHeight) && gcePosition != -1) {
        // The larger previous frame is cleared before the smaller one shows.
        if (!GifSeek(file, long(gcePosition + 3), SEEK_SET))
            writeFailed = true;
        else
            PutByte(0x09);
        if (!GifSeek(file, 0, SEEK_END))
            writeFailed = true;
    }
    curWidth = width;
    curHeight = height;
    maxWidth = std::max(maxWidth, width);
    maxHeight = std::max(maxHeight, height);
    firstFrame = true;
    sizeChanged = true;
    return true;
}

// Returns false when arguments are refused or memory runs out. A failed write still returns true
// here and shows in the result of Finish.
bool CGifEncoder::WriteFrame(const uint8_t* rgba, int width, int height, int delay, int depth, bool dither)
{
    if (!file || depth < 1 || depth > 8 || !rgba || !GifSizeValid(width, height))
        return false;
    const size_t count = size_t(width) * size_t(height);
    // Reserved before CheckFrameSize, so that a lack of memory here leaves the file and the frame
    // state unchanged.
    if (!work.Reserve(count * sizeof(TGifPixel)) || (dither && !errors.Reserve(count * 3 * sizeof(int))))
        return false;
    if (!CheckFrameSize(width, height))
        return false;
    // Read after CheckFrameSize, which may have set firstFrame again.
    const bool hasPrevious = !firstFrame && useDelta;
    firstFrame = false;
    uint8_t* buffer = frame.Get();
    TGifQuantizer* q = new TGifQuantizer();
    TGifPixel* pixels = reinterpret_cast<TGifPixel*>(work.Get());
    // Without dithering, just the changed pixels shape the palette. Dithering shifts colours as it
    // goes, so which pixels change is not known yet and all of them are used.
    MakeGifPalette(*q, pixels, hasPrevious && !dither ? buffer : nullptr, rgba, width, height, depth);
    if (dither)
        DitherGifFrame(*q, rgba, buffer, width, height, hasPrevious, reinterpret_cast<int*>(errors.Get()));
    else
        ThresholdGifFrame(*q, rgba, buffer, width, height, hasPrevious);
    const long position = std::ftell(file);
    if (position < 0)
        writeFailed = true;
    // Noted before the frame is written, as CheckFrameSize may have to return to its flags byte.
    gcePosition = position;
    // Both values mark index 0 as transparent. 0x05 also leaves the frame in place, so that the
    // next one can show through its unchanged pixels; 0x09 clears it first.
    const uint8_t packed = useDelta ? 0x05 : 0x09;
    if (!WriteGifLzwImage(file, buffer, 0, 0, width, height, std::min(65535, std::max(0, delay)), q->palette,
                          packed, lzw))
        writeFailed = true;
    delete q;
    return true;
}

// Completes and closes the file whether or not writing went well, and returns false if anything
// failed since Begin. A second call returns false, as there is no file left.
bool CGifEncoder::Finish()
{
    if (!file)
        return false;
    PutByte(0x3B);
    // The sizes in the header, at offset 6 behind the signature, are raised to the largest width
    // and height used. Going back to the end afterwards lets ftell give the file's length.
    if (sizeChanged) {
        if (!GifSeek(file, 6, SEEK_SET)) {
            writeFailed = true;
        } else {
            PutLe16(maxWidth);
            PutLe16(maxHeight);
        }
        if (!GifSeek(file, 0, SEEK_END))
            writeFailed = true;
    }
    const long length = std::ftell(file);
    fileLength = length < 0 ? 0 : length;
    // The system's reason of a failed flush or close is that of the bytes still buffered.
    if (std::fflush(file) != 0) {
        NoteFileError(errno);
        writeFailed = true;
    }
    if (std::ferror(file))
        writeFailed = true;
    // fclose gives up the stream even when it fails, so Release must follow to keep the destructor
    // from closing it again.
    if (std::fclose(file) != 0) {
        NoteFileError(errno);
        writeFailed = true;
    }
    Release();
    return !writeFailed;
}
