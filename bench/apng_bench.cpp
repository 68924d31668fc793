// The APNG chunk writer and reader on a 4096 x 4096 picture against zlib on the same bytes, and one
// time-lapse tick at 720 x 720 split into the recorder's four timing totals.
//   apng_bench [--benchmark_filter=...]
// References in the same run: compress2 at the default level on the unfiltered rows the writer deflates
// (the writer should take at most 1.10x its time), uncompress of the file's stream (the loader at most
// 1.4x) with core's inflater and a fresh image beside it, and a copy of the 1,440 x 1,440 composite for
// the tick.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/image/image.h"
#include "core/util/file_system.h"
#include "core/util/progress.h"
#include "core/util/ptr_list.h"
#include "core/util/zlib_helpers.h"
#include "fileio/apng_reader.h"
#include "fileio/apng_writer.h"
#include "fileio/base/timelapse_source.h"
#include "fileio/timelapse_recorder.h"

namespace {

constexpr int kApngBenchSide = 4096;

// Smooth gradients, textured patches and transparent regions, as a painting has them.
const koru::CImage32& ApngBenchPicture()
{
    static koru::CImage32 image = [] {
        koru::CImage32 p(kApngBenchSide, kApngBenchSide);
        uint32_t s = 1;
        for (int y = 0; y < kApngBenchSide; ++y) {
            const int edge = 3000 + int(600.0 * std::sin(y * 0.003));
            uint32_t* row = p.RowAddress(y);
            for (int x = 0; x < kApngBenchSide; ++x) {
                if (x >= edge) {
                    row[x] = 0;
                    continue;
                }
                const bool textured = (x / 256 + y / 256) % 3 == 0;
                s = s * 1103515245u + 12345u;
                const int n = textured ? int((s >> 16) & 7) - 3 : 0;
                auto c = [n](int v) { return uint32_t(std::min(255, std::max(0, v + n))); };
                row[x] = 0xFF000000u | c(200 - x / 20) << 16 | c(90 + x / 40 + y / 60) << 8 | c(40 + y / 18);
            }
        }
        return p;
    }();
    return image;
}

// The rows the writer deflates: filter byte 0, then R, G, B, A.
const std::vector<uint8_t>& ApngBenchRows()
{
    static std::vector<uint8_t> rows = [] {
        const koru::CImage32& p = ApngBenchPicture();
        std::vector<uint8_t> r;
        r.reserve(size_t(kApngBenchSide) * (4 * kApngBenchSide + 1));
        for (int y = 0; y < kApngBenchSide; ++y) {
            r.push_back(0);
            const uint32_t* row = p.RowAddress(y);
            for (int x = 0; x < kApngBenchSide; ++x)
                r.insert(r.end(), {uint8_t(row[x] >> 16), uint8_t(row[x] >> 8), uint8_t(row[x]), uint8_t(row[x] >> 24)});
        }
        return r;
    }();
    return rows;
}

// The file's stream: the same deflater at the same level.
const std::vector<uint8_t>& ApngBenchStream()
{
    static std::vector<uint8_t> stream = [] {
        const std::vector<uint8_t>& rows = ApngBenchRows();
        std::vector<uint8_t> out(rows.size() + rows.size() / 8 + 4096);
        int length = 0;
        ZlibCompress(rows.data(), int(rows.size()), out.data(), length, int(out.size()));
        out.resize(size_t(length));
        return out;
    }();
    return stream;
}

QString ApngBenchPath()
{
    return GetPrivateTempFolder() + QStringLiteral("bench.png");
}

void BM_ApngAddWholeFrame(benchmark::State& state)
{
    const koru::CImage32& picture = ApngBenchPicture();
    const QString path = ApngBenchPath();
    for (auto _ : state) {
        CApngWriter writer;
        if (!writer.Open(path, 1, 0) || !writer.AddWholeFrame(picture, 1) || !writer.Close())
            state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(ApngBenchRows().size()));
    state.counters["file_bytes"] = double(GetFileSize(path));
}

void BM_Compress2Reference(benchmark::State& state)
{
    const std::vector<uint8_t>& rows = ApngBenchRows();
    std::vector<uint8_t> out(compressBound(uLong(rows.size())));
    uLongf length = 0;
    for (auto _ : state) {
        length = uLongf(out.size());
        if (compress2(out.data(), &length, rows.data(), uLong(rows.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
            state.SkipWithError("compress2 failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(rows.size()));
    state.counters["stream_bytes"] = double(length);
}

void BM_ApngLoadFrames(benchmark::State& state)
{
    const QString path = ApngBenchPath();
    if (!SavePng(path, ApngBenchPicture())) {
        state.SkipWithError("write failed");
        return;
    }
    for (auto _ : state) {
        CPtrList<koru::CImage32> frames;
        if (!LoadApngFrames(path, frames) || frames.GetCount() != 1)
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(frames.GetAt(0));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(ApngBenchRows().size()));
}

void BM_UncompressReference(benchmark::State& state)
{
    const std::vector<uint8_t>& rows = ApngBenchRows();
    const std::vector<uint8_t>& stream = ApngBenchStream();
    const int length = int(stream.size());
    std::vector<uint8_t> out(rows.size());
    for (auto _ : state) {
        uLongf n = uLongf(out.size());
        if (uncompress(out.data(), &n, stream.data(), uLong(length)) != Z_OK || n != out.size())
            state.SkipWithError("uncompress failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(rows.size()));
}

// The same stream through core's inflater, into a buffer allocated once.
void BM_InflateExactReference(benchmark::State& state)
{
    const std::vector<uint8_t>& rows = ApngBenchRows();
    const std::vector<uint8_t>& stream = ApngBenchStream();
    const int length = int(stream.size());
    std::vector<uint8_t> out(rows.size());
    CZlibInflater inflater;
    for (auto _ : state) {
        if (!inflater.InflateExact(stream.data(), length, out.data(), int(out.size())))
            state.SkipWithError("inflate failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(rows.size()));
}

// The floor the loader stands on: one fresh 4096 x 4096 image allocated and written (the loader needs three
// such blocks: the inflated rows, the canvas and the frame it hands out).
void BM_FreshImageReference(benchmark::State& state)
{
    for (auto _ : state) {
        koru::CImage32 image(kApngBenchSide, kApngBenchSide);
        image.Fill(0);
        benchmark::DoNotOptimize(image.Pixels());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kApngBenchSide * kApngBenchSide * 4);
}

// A canvas whose cached composite of 1,440 x 1,440 changes in a small rectangle between ticks.
struct TApngBenchSource : CTimelapseSource {
    koru::CImage32 composite;
    const koru::CImage32& GetFittedComposite(int, int, bool, bool) override { return composite; }
    bool IsTransformActive() const override { return false; }
    bool HasPendingEdit() const override { return false; }
};

// The real clock, moved on by a second before every tick so that the rate limit always lets it pass.
int64_t g_apngBenchShift = 0;
int64_t ApngBenchClock()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() + g_apngBenchShift;
}

void BM_TimelapseTick(benchmark::State& state)
{
    TApngBenchSource source;
    source.composite.Resize(1440, 1440);
    source.composite.CopyRectTo(0, 0, ApngBenchPicture(), 1000, 1000, 1440, 1440);
    CTimelapseRecorder recorder;
    if (!recorder.Start(GetPrivateTempFolder() + QStringLiteral("bench_timelapse.png"), 720, 720, 15, false)) {
        state.SkipWithError("start failed");
        return;
    }
    SetClockSourceForTest(&ApngBenchClock);
    g_apngBenchShift += 1000;
    recorder.Tick(source);
    int ticks = 0;
    for (auto _ : state) {
        // A stroke's worth of change, moving across the picture.
        const int at = (ticks * 37) % 1300;
        source.composite.FillRect(at, at / 2, 24, 24, 0xFF000000u | uint32_t(ticks * 2654435761u >> 8));
        ++ticks;
        g_apngBenchShift += 1000;
        if (!recorder.Tick(source))
            state.SkipWithError("tick wrote nothing");
    }
    const double n = double(ticks > 0 ? ticks : 1);
    state.counters["render_ms"] = double(recorder.GetRenderTime()) / n;
    state.counters["stretch_ms"] = double(recorder.GetStretchTime()) / n;
    state.counters["diff_ms"] = double(recorder.GetDiffTime()) / n;
    state.counters["add_ms"] = double(recorder.GetAddTime()) / n;
    recorder.Stop();
    SetClockSourceForTest(nullptr);
}

void BM_TimelapseCopyReference(benchmark::State& state)
{
    koru::CImage32 composite(1440, 1440), copy;
    composite.CopyRectTo(0, 0, ApngBenchPicture(), 1000, 1000, 1440, 1440);
    for (auto _ : state) {
        copy.Copy(composite);
        benchmark::DoNotOptimize(copy.Pixels());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 1440 * 1440 * 4);
}

}  // namespace

BENCHMARK(BM_ApngAddWholeFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compress2Reference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApngLoadFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UncompressReference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InflateExactReference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreshImageReference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TimelapseTick)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TimelapseCopyReference)->Unit(benchmark::kMillisecond);
