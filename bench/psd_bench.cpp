// The PSD writer and readers on large documents, each beside a reference measured in the same run:
//   psd_bench [--benchmark_filter=...]
// - PackBits over the channel rows of a dense 4096 x 4096 layer against zlib compress2 at level 1 on the
//   same bytes (PackBits should be at least 3x faster);
// - WritePsdLayered of a 4000 x 4000 document of 10 layers against the four band compositions of the whole
//   canvas its merged image needs (at most 2x);
// - ReadPsd of that file against its write (at most 1.5x);
// - ReadPsdMergedImage of a large PackBits file against decoding the same rows (at most 1.3x).

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <QByteArray>
#include <QFile>

#include <cstdint>
#include <vector>

#include "bench/bench_document.h"
#include "core/util/file_system.h"
#include "document/document.h"
#include "fileio/psd_format.h"
#include "fileio/psd_reader.h"
#include "fileio/psd_writer.h"
#include "render/base/composite_hooks.h"
#include "render/base/composite_options.h"
#include "render/compositor.h"

namespace {

// Each benchmark times a loop over inputs that are built once, on first use, and kept in function
// statics: the channel planes, a ten-layer document and a flat file painted from those planes.
// They are fetched before the timed loop, so building them is not measured, and any benchmark can
// be run alone through the filter. Codec and reference pairs take the same bytes and report the
// same byte count, which makes their rates comparable. The layered write and read share one file
// path, and the read writes its file itself first.
constexpr int kPsdBenchSide = 4096;
constexpr int kPsdBenchCanvas = 4000;

// Four channel planes of a dense painted layer: hashed noise under smooth gradients.
const std::vector<uint8_t>& PsdBenchChannelRows()
{
    static std::vector<uint8_t> rows = [] {
        std::vector<uint8_t> r(size_t(kPsdBenchSide) * kPsdBenchSide * 4);
        for (int c = 0; c < 4; ++c)
            for (int y = 0; y < kPsdBenchSide; ++y) {
                // Planes lie one after another, so row 0 of plane 1 starts at byte 16,777,216.
                uint8_t* row = r.data() + (size_t(c) * kPsdBenchSide + size_t(y)) * kPsdBenchSide;
                for (int x = 0; x < kPsdBenchSide; ++x) {
                    // One 512-pixel block in three is flat, shifted by plane: at x = 600, y = 0
                    // plane 2 is flat, since (1 + 0 + 2) % 3 is 0, while plane 0 has noise. The
                    // coder thus meets both long runs and literals.
                    const bool flat = (x / 512 + y / 512 + c) % 3 == 0;
                    // Flat values step every 97 columns and 61 rows, and wrap at 256: x = 200, y =
                    // 130 gives (2 + 2) * 7 = 28.
                    row[x] = flat ? uint8_t(c == 3 ? 255 : (x / 97 + y / 61) * 7)
                                  : uint8_t(bench::Hash(uint32_t(x * 7919 + y * 104729 + c)) >> 24);
                }
            }
        return r;
    }();
    return rows;
}

void BM_PsdPackBitsRows(benchmark::State& state)
{
    const std::vector<uint8_t>& rows = PsdBenchChannelRows();
    // Room for the worst case of one row. Each row overwrites the last, as only the coded lengths
    // are kept.
    std::vector<uint8_t> coded(PackBitsBound(kPsdBenchSide));
    size_t total = 0;
    for (auto _ : state) {
        // Restarted on each pass, so the counter reports the size of one pass, not the sum of all.
        total = 0;
        for (size_t at = 0; at < rows.size(); at += kPsdBenchSide)
            total += PackBitsEncodeRow(rows.data() + at, kPsdBenchSide, coded.data());
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(rows.size()));
    state.counters["coded_bytes"] = double(total);
}

void BM_PsdCompress2Level1Reference(benchmark::State& state)
{
    const std::vector<uint8_t>& rows = PsdBenchChannelRows();
    std::vector<uint8_t> out(compressBound(uLong(rows.size())));
    uLongf length = 0;
    for (auto _ : state) {
        // compress2 reads the buffer's capacity from length and writes the stream's size back, so
        // it must be set again before each call.
        length = uLongf(out.size());
        if (compress2(out.data(), &length, rows.data(), uLong(rows.size()), 1) != Z_OK)
            state.SkipWithError("compress2 failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(rows.size()));
    state.counters["stream_bytes"] = double(length);
}

struct TPsdBenchDocument {
    // Must stay above doc: members are built in this order and destroyed in reverse, and doc is
    // constructed with the context.
    TDocumentContext context;
    CDocument doc{context};
    TPsdBenchDocument()
    {
        InstallCompositor();
        bench::BuildLayeredDocument(doc, kPsdBenchCanvas, 1536, 10, false);
        doc.SetCheckerBg(true);
    }
};

TPsdBenchDocument& PsdBenchDoc()
{
    static TPsdBenchDocument d;
    return d;
}

QString PsdBenchPath(const char* name)
{
    // The name is appended without a separator, so the folder string has to end with one.
    return GetPrivateTempFolder() + QString::fromLatin1(name);
}

void BM_PsdWriteLayered(benchmark::State& state)
{
    CDocument& doc = PsdBenchDoc().doc;
    const QString path = PsdBenchPath("bench_layered.psd");
    TPsdSaveOptions options;
    options.compress = 1;
    for (auto _ : state)
        if (!WritePsdLayered(path, doc, options, nullptr, nullptr, nullptr))
            state.SkipWithError("write failed");
    state.counters["file_bytes"] = double(GetFileSize(path));
}

void BM_PsdFourBandCompositionsReference(benchmark::State& state)
{
    CDocument& doc = PsdBenchDoc().doc;
    koru::CImage32 band(kPsdBenchCanvas, 128);
    TCompositeOptions options;
    options.background = DocumentBackground(true, 0);
    // One pass makes 4 x 32 = 128 band compositions. The last band starts at row 3968, and only 32
    // of its 128 rows lie on the canvas.
    for (auto _ : state)
        for (int plane = 0; plane < 4; ++plane)
            for (int b = 0; b * 128 < kPsdBenchCanvas; ++b)
                CompositeLayersSerial(*doc.GetCompositor(), &band, nullptr, options, b, 0);
}

void BM_PsdRead(benchmark::State& state)
{
    CDocument& doc = PsdBenchDoc().doc;
    const QString path = PsdBenchPath("bench_layered.psd");
    TPsdSaveOptions options;
    options.compress = 1;
    if (!WritePsdLayered(path, doc, options, nullptr, nullptr, nullptr)) {
        state.SkipWithError("write failed");
        return;
    }
    TDocumentContext context;
    // A separate document receives the file, so the shared one stays as built for the other
    // benchmarks. Passes after the first load into a document that has already been used.
    CDocument read(context);
    for (auto _ : state) {
        TPsdLoadResult result;
        if (!ReadPsd(path, read, result, nullptr) || !result.valid)
            state.SkipWithError("read failed");
    }
}

// A flat PackBits file of one opaque 4096 x 4096 layer.
QString PsdBenchFlatFile()
{
    static const QString path = [] {
        const QString p = PsdBenchPath("bench_flat.psd");
        TDocumentContext context;
        CDocument doc(context);
        doc.Reset(kPsdBenchSide, kPsdBenchSide);
        doc.SetCheckerBg(true);
        int index = -1;
        CLayer* l = doc.AddLayer32bpp(index, false, false);
        const std::vector<uint8_t>& rows = PsdBenchChannelRows();
        std::vector<uint32_t> row(kPsdBenchSide);
        const size_t plane = size_t(kPsdBenchSide) * kPsdBenchSide;
        for (int y = 0; y < kPsdBenchSide; ++y) {
            const size_t at = size_t(y) * kPsdBenchSide;
            // Planes 0, 1 and 2 become the colour bytes and alpha is forced to 255, leaving plane
            // 3 unused: 0x12, 0x34, 0x56 gives 0xFF123456.
            for (int x = 0; x < kPsdBenchSide; ++x)
                row[size_t(x)] = 0xFF000000u | uint32_t(rows[at + x]) << 16 | uint32_t(rows[plane + at + x]) << 8 |
                                 rows[2 * plane + at + x];
            l->GetTiles32().SetRow(row.data(), 0, y, kPsdBenchSide);
        }
        TPsdSaveOptions options;
        options.compress = 1;
        WritePsdLayered(p, doc, options, nullptr, nullptr, nullptr);
        return p;
    }();
    return path;
}

void BM_PsdReadMergedImage(benchmark::State& state)
{
    const QString path = PsdBenchFlatFile();
    koru::CImage32 image;
    for (auto _ : state)
        if (!ReadPsdMergedImage(path, image))
            state.SkipWithError("read failed");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPsdBenchSide) * kPsdBenchSide * 4);
}

void BM_PsdDecodeRowsReference(benchmark::State& state)
{
    QFile f(PsdBenchFlatFile());
    if (!f.open(QIODevice::ReadOnly)) {
        state.SkipWithError("no file");
        return;
    }
    // The file is read into memory before timing, so the loop measures decoding without file
    // access. The pointers below point into this array.
    const QByteArray bytes = f.readAll();
    // The merged image is the last section: compression, 4 x height counts, rows.
    const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.constData());
    const int rows = 4 * kPsdBenchSide;
    // Past the header go the colour data, the resources and the (empty) layer section, each behind its length.
    auto be32 = [data](size_t at) {
        return size_t(data[at]) << 24 | size_t(data[at + 1]) << 16 | size_t(data[at + 2]) << 8 | data[at + 3];
    };
    // The PSD header is 26 bytes long. Each step skips a 4-byte length and what it covers, so
    // three empty sections would put start at 38.
    size_t start = 26;
    for (int section = 0; section < 3; ++section)
        start += 4 + be32(start);
    // The 2-byte compression field and 32,768 bytes of row counts must fit in the file, and the
    // field's low byte must be 1, which is PackBits.
    if (start + 2 + size_t(rows) * 2 > size_t(bytes.size()) || data[start + 1] != 1) {
        state.SkipWithError("merged image not found");
        return;
    }
    std::vector<uint8_t> out(size_t(kPsdBenchSide) * kPsdBenchSide * 4);
    for (auto _ : state) {
        const uint8_t* counts = data + start + 2;
        const uint8_t* p = counts + size_t(rows) * 2;
        for (int r = 0; r < rows; ++r) {
            // Counts are big-endian: bytes 0x10, 0x20 mean 4128 coded bytes. Coded rows vary in
            // length, so this count is the only way to find where the next one starts.
            const size_t n = size_t(counts[2 * r]) << 8 | counts[2 * r + 1];
            PackBitsDecodeRow(p, n, out.data() + size_t(r) * kPsdBenchSide, kPsdBenchSide);
            p += n;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}

}  // namespace

BENCHMARK(BM_PsdPackBitsRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PsdCompress2Level1Reference)->Unit(benchmark::kMillisecond);
// A fixed count replaces the library's own choice of iterations, which keeps these whole-document
// passes to three.
BENCHMARK(BM_PsdWriteLayered)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PsdFourBandCompositionsReference)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PsdRead)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PsdReadMergedImage)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PsdDecodeRowsReference)->Unit(benchmark::kMillisecond)->Iterations(5);
