// The packed document of a reference canvas: 4,000 x 4,000 with 10 dense 32-bit layers (every tile allocated,
// painting-like content). Bytes per second count the raw tile bytes of all layers (10 x 1,024 tiles of
// 64 KiB). References measured in the same run, single-threaded, over the same raw tiles one by one (one
// stream, reset per tile): zlib's deflate at level 1 and at level 6 (the format's level), zlib's inflate of
// the streams the save writes, and a plain memcpy of the tiles.
//
// SaveKVP and OpenKVP run serially and on the parallel-for, with zlib (the format's default) and with FastLZ;
// their times, and the inflate reference's, are the median of a few runs (OpenKVP's without the teardown of
// the opened document). SaveStages times each stage of a save made of parts by itself, with zlib and with
// FastLZ (counters in ms): the compaction scan, the encode into /dev/null, the encode with the binary write,
// the thumbnail, the XML, the pack, the verify and the rename. Incremental saves one changed layer of the
// ten beside the full save of the same document.
//
// Target lines at the end (--targets runs only what they need):
//   save_zlib_all_vs_deflate_1t: the zlib save on all threads against zlib level 6 on one thread;
//   open_zlib_all_vs_inflate_1t: the zlib open on all threads against zlib's inflate on one thread;
//   save_fastlz_all_vs_1t: the FastLZ save on all threads against the same save serially.

#include <benchmark/benchmark.h>

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "bench_document.h"
#include "bench/bench_targets.h"
#include "canvas/base/perf_counters.h"
#include "core/util/file_stream.h"
#include "core/util/file_system.h"
#include "core/util/parallel_for.h"
#include "core/util/zlib_helpers.h"
#include "document/document.h"
#include "document/layer.h"
#include "fileio/load_options.h"
#include "fileio/pac_chunk.h"
#include "fileio/packed_document.h"
#include "fileio/save_options.h"
#include "render/compositor.h"

namespace {

constexpr int kSide = 4000;
constexpr int kLayers = 10;
constexpr int kOpenRuns = 5;  // runs per iteration of the opens and their reference, the median taken

struct TBenchDocument {
    TDocumentContext context;
    CDocument doc{context};
};

TBenchDocument& Reference()
{
    static TBenchDocument* d = [] {
        InstallCompositor();
        auto* b = new TBenchDocument;
        bench::AddGradientLayers(b->doc, kSide, kLayers);
        return b;
    }();
    return *d;
}

int64_t RawBytes()
{
    return int64_t(kLayers) * Reference().doc.GetLayer(0)->GetTiles32().TileCount() * koru::CImageTile32::kTileBytes;
}

QString Folder()
{
    return GetPrivateTempFolder();
}

double Ms(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// The median of the seconds of runs calls of f, for the manual time of one iteration: a single run of a
// job this short swings with what shares the machine, and a target line takes both of its sides this way.
template <class F>
double MedianSeconds(int runs, F&& f)
{
    std::vector<double> seconds;
    for (int i = 0; i < runs; ++i)
        seconds.push_back(f());
    std::sort(seconds.begin(), seconds.end());
    return seconds[seconds.size() / 2];
}

// The seconds f takes.
template <class F>
double Seconds(F&& f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Every tile of the reference, layer by layer, row by row.
std::vector<const koru::CImage32*> ReferenceTiles()
{
    std::vector<const koru::CImage32*> tiles;
    CDocument& doc = Reference().doc;
    for (int l = 0; l < kLayers; ++l) {
        const koru::CImageTile32& image = doc.GetLayer(l)->GetTiles32();
        for (int row = 0; row < image.TilesY(); ++row)
            for (int col = 0; col < image.TilesX(); ++col)
                tiles.push_back(image.GetTile(col, row));
    }
    return tiles;
}

// range(0): zlib's level.
void BM_ZlibDeflateReference(benchmark::State& state)
{
    const std::vector<const koru::CImage32*> tiles = ReferenceTiles();
    std::vector<uint8_t> out(compressBound(uLong(koru::CImageTile32::kTileBytes)));
    // One stream reset per tile, as the save's encoder does: compress2 would set up and free a new stream
    // (some 300 KiB of fresh buffers) for every 64 KiB tile and time that rather than the compression.
    z_stream zs{};
    if (deflateInit(&zs, int(state.range(0))) != Z_OK) {
        state.SkipWithError("deflateInit failed");
        return;
    }
    for (auto _ : state) {
        for (const koru::CImage32* t : tiles) {
            deflateReset(&zs);
            zs.next_in = const_cast<Bytef*>(reinterpret_cast<const Bytef*>(t->Pixels()));
            zs.avail_in = uInt(koru::CImageTile32::kTileBytes);
            zs.next_out = out.data();
            zs.avail_out = uInt(out.size());
            if (deflate(&zs, Z_FINISH) != Z_STREAM_END)
                state.SkipWithError("deflate failed");
            benchmark::DoNotOptimize(zs.total_out);
        }
    }
    deflateEnd(&zs);
    state.SetBytesProcessed(state.iterations() * RawBytes());
}
BENCHMARK(BM_ZlibDeflateReference)->Arg(1)->Arg(6)->ArgName("level")->Unit(benchmark::kMillisecond)->Iterations(1);

// zlib's inflate, one stream reset per tile, of the tile streams the save writes.
void BM_ZlibInflateReference(benchmark::State& state)
{
    const std::vector<const koru::CImage32*> tiles = ReferenceTiles();
    std::vector<std::vector<uint8_t>> streams(tiles.size());
    CZlibDeflater deflater;
    for (size_t i = 0; i < tiles.size(); ++i) {
        streams[i].resize(2 * koru::CImageTile32::kTileBytes);
        int length = 0;
        if (!deflater.Compress(tiles[i]->Pixels(), int(koru::CImageTile32::kTileBytes), streams[i].data(), length,
                               int(streams[i].size()))) {
            state.SkipWithError("compress failed");
            return;
        }
        streams[i].resize(size_t(length));
    }
    std::vector<uint8_t> tile(koru::CImageTile32::kTileBytes);
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) {
        state.SkipWithError("inflateInit failed");
        return;
    }
    for (auto _ : state) {
        state.SetIterationTime(MedianSeconds(kOpenRuns, [&] {
            return Seconds([&] {
                for (const std::vector<uint8_t>& s : streams) {
                    inflateReset(&zs);
                    zs.next_in = const_cast<Bytef*>(s.data());
                    zs.avail_in = uInt(s.size());
                    zs.next_out = tile.data();
                    zs.avail_out = uInt(tile.size());
                    if (inflate(&zs, Z_FINISH) != Z_STREAM_END)
                        state.SkipWithError("inflate failed");
                }
                benchmark::DoNotOptimize(tile.data());
            });
        }));
    }
    inflateEnd(&zs);
    state.SetBytesProcessed(state.iterations() * RawBytes());
}
BENCHMARK(BM_ZlibInflateReference)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

void BM_MemcpyReference(benchmark::State& state)
{
    CDocument& doc = Reference().doc;
    std::vector<uint8_t> tile(koru::CImageTile32::kTileBytes);
    for (auto _ : state) {
        for (int l = 0; l < kLayers; ++l) {
            const koru::CImageTile32& image = doc.GetLayer(l)->GetTiles32();
            for (int row = 0; row < image.TilesY(); ++row)
                for (int col = 0; col < image.TilesX(); ++col)
                    std::memcpy(tile.data(), image.GetTile(col, row)->Pixels(), tile.size());
        }
        benchmark::DoNotOptimize(tile.data());
    }
    state.SetBytesProcessed(state.iterations() * RawBytes());
}
BENCHMARK(BM_MemcpyReference)->Unit(benchmark::kMillisecond)->Iterations(3);

// range(0): parallel; range(1): zlib.
void BM_SaveKVP(benchmark::State& state)
{
    CDocument& doc = Reference().doc;
    SetMultiThreadEnabled(state.range(0) != 0);
    const QString path = Folder() + "bench.kvp";
    GetPerfCounters().SetEnabled(true);
    GetPerfCounters().ResetFile();
    // The median of three saves, each over the file of the one before as a user's saves are; the serial
    // zlib save, which takes half a minute, once.
    const int runs = state.range(0) == 0 && state.range(1) != 0 ? 1 : 3;
    for (auto _ : state) {
        state.SetIterationTime(MedianSeconds(runs, [&] {
            return Seconds([&] {
                TSaveOptions options;
                options.useZlib = state.range(1) != 0;
                if (!doc.SaveKVP(path, options))
                    state.SkipWithError("save failed");
            });
        }));
    }
    state.SetBytesProcessed(state.iterations() * RawBytes());
    // The part of one save spent encoding and writing the layers' chunks.
    state.counters["encode_ms"] =
        double(GetPerfCounters().GetMilliseconds(kPerfEncode)) / double(state.iterations() * runs);
    state.counters["file_MiB"] = double(GetFileSize(path)) / (1 << 20);
    SetMultiThreadEnabled(true);
}
BENCHMARK(BM_SaveKVP)->ArgsProduct({{0, 1}, {1, 0}})->ArgNames({"parallel", "zlib"})->Unit(benchmark::kMillisecond)
    ->Iterations(1)->UseManualTime();

void BM_OpenKVP(benchmark::State& state)
{
    CDocument& doc = Reference().doc;
    const QString path = Folder() + (state.range(1) ? "open_zlib.kvp" : "open_fastlz.kvp");
    TSaveOptions options;
    options.useZlib = state.range(1) != 0;
    doc.SaveKVP(path, options);
    SetMultiThreadEnabled(state.range(0) != 0);
    GetPerfCounters().SetEnabled(true);
    GetPerfCounters().ResetFile();
    for (auto _ : state) {
        // Each open into a new document, timed without the document's teardown, which is no part of it.
        // Every open finds fresh tile memory, as the first open of a process does: the previous
        // document's memory has gone back to the system when it is destroyed.
        state.SetIterationTime(MedianSeconds(kOpenRuns, [&] {
            TBenchDocument opened;
            TLoadOptions load;
            return Seconds([&] {
                if (!opened.doc.OpenKVP(path, load, nullptr) || opened.doc.GetLayerCount() != kLayers)
                    state.SkipWithError("open failed");
            });
        }));
    }
    state.SetBytesProcessed(state.iterations() * RawBytes());
    // The parts of one open spent decoding the layers' chunks and rebuilding what derives from them.
    const double opens = double(state.iterations()) * kOpenRuns;
    state.counters["decode_ms"] = double(GetPerfCounters().GetMilliseconds(kPerfDecode)) / opens;
    state.counters["derived_ms"] = double(GetPerfCounters().GetMilliseconds(kPerfDerived)) / opens;
    SetMultiThreadEnabled(true);
}
BENCHMARK(BM_OpenKVP)->ArgsProduct({{0, 1}, {1, 0}})->ArgNames({"parallel", "zlib"})->Unit(benchmark::kMillisecond)
    ->Iterations(1)->UseManualTime();

void BM_SaveStages(benchmark::State& state)
{
    CDocument& doc = Reference().doc;
    SetMultiThreadEnabled(state.range(0) != 0);
    const bool zlib = state.range(1) != 0;
    const QString folder = Folder();
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (int l = 0; l < kLayers; ++l)
            doc.GetLayer(l)->GetTiles32().Optimize();
        auto t1 = Clock::now();
        {
            CFileStream s;
            s.OpenWrite("/dev/null");
            for (int l = 0; l < kLayers; ++l)
                doc.GetLayer(l)->GetTiles32().WriteTilePayload(s, zlib);
        }
        auto t2 = Clock::now();
        {
            CFileStream s;
            s.OpenWrite(folder + "stage.bin");
            for (int l = 0; l < kLayers; ++l) {
                int64_t header = 0;
                WritePacPlaceholder(s, header);
                doc.GetLayer(l)->GetTiles32().WriteTilePayload(s, zlib);
                const std::string name = "layer" + std::to_string(l) + "img";
                PatchPacChunk(s, header, s.GetPosition() - header - TPacChunkHeader::kSize, name.c_str());
            }
            s.Close();
        }
        auto t3 = Clock::now();
        koru::CImage32 thumb;
        doc.FlattenToImage(thumb, 256, 256);
        auto t4 = Clock::now();
        TSaveOptions xmlOnly;
        xmlOnly.writeImages = false;
        doc.WriteXml(folder + "stage.kvi", folder + "stage_empty.kvibin", xmlOnly);
        auto t5 = Clock::now();
        PackDocumentFile(folder + "stage.kvi", folder + "stage.bin", folder + "stage.kvp");
        auto t6 = Clock::now();
        if (!VerifyPackedDocument(folder + "stage.kvp"))
            state.SkipWithError("verify failed");
        auto t7 = Clock::now();
        RenameFileReplace(folder + "stage.kvp", folder + "stage_final.kvp");
        auto t8 = Clock::now();
        state.counters["scan_ms"] = Ms(t0, t1);
        state.counters["encode_ms"] = Ms(t1, t2);
        state.counters["encode_write_ms"] = Ms(t2, t3);
        state.counters["thumb_ms"] = Ms(t3, t4);
        state.counters["xml_ms"] = Ms(t4, t5);
        state.counters["pack_ms"] = Ms(t5, t6);
        state.counters["verify_ms"] = Ms(t6, t7);
        state.counters["rename_ms"] = Ms(t7, t8);
    }
    SetMultiThreadEnabled(true);
}
BENCHMARK(BM_SaveStages)->ArgsProduct({{0, 1}, {1, 0}})->ArgNames({"parallel", "zlib"})
    ->Unit(benchmark::kMillisecond)->Iterations(1);

// range(0): 1 the incremental save with one changed layer, 0 the full save.
void BM_IncrementalSave(benchmark::State& state)
{
    CDocument& doc = Reference().doc;
    const QString path = Folder() + "incremental.kvp";
    TSaveOptions options;
    doc.SaveKVP(path, options);
    for (auto _ : state) {
        doc.GetLayer(4)->Touch();
        if (state.range(0)) {
            TFastSaveStats stats;
            QString newPath;
            if (!doc.SaveKVPFast(stats, path, Folder(), newPath) || stats.reusedLayers != kLayers - 1 ||
                !RenameFileReplace(newPath, path))
                state.SkipWithError("incremental save failed");
            // As the canvas's save does: the renamed file is the document's file from now on.
            CDocument::TFileIdentity identity;
            ReadFileIdentity(path, identity);
            doc.SetFileIdentity(identity);
        } else {
            TSaveOptions full;
            if (!doc.SaveKVP(path, full))
                state.SkipWithError("save failed");
        }
    }
    state.SetBytesProcessed(state.iterations() * RawBytes());
}
BENCHMARK(BM_IncrementalSave)->Arg(0)->Arg(1)->ArgName("incremental")->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunWithTargets(
        argc, argv,
        {{"save_zlib_all_vs_deflate_1t", ">=", 10, "BM_ZlibDeflateReference/level:6/iterations:1",
          "BM_SaveKVP/parallel:1/zlib:1/iterations:1/manual_time"},
         {"open_zlib_all_vs_inflate_1t", ">=", 4, "BM_ZlibInflateReference/iterations:1/manual_time",
          "BM_OpenKVP/parallel:1/zlib:1/iterations:1/manual_time"},
         {"save_fastlz_all_vs_1t", ">=", 4, "BM_SaveKVP/parallel:0/zlib:0/iterations:1/manual_time",
          "BM_SaveKVP/parallel:1/zlib:0/iterations:1/manual_time"}});
}
