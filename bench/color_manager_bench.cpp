// The colour manager's conversions against Little CMS called directly on the same transform.
//
// BM_Apply/4096/0: CColorManager::ApplyToImage of a 4,096 x 4,096 image of noise (RGB with a gamma-1.8
// profile to the built-in sRGB); BM_RawDisplay: cmsDoTransform row by row over a pre-packed RGB buffer of
// the same pixels with a transform made the same way. Target: at most 1.25 x.
// BM_Apply/2048/1 / BM_RawProof: the soft proof through the synthetic CMYK profile on 2,048 x 2,048 pixels,
// against the two raw transforms per row. Target: at most 1.15 x.
// BM_ApplyCmykRow / BM_RawCmykRow: TransformRgbToCmyk of one 4,096-pixel row against the raw call. Target:
// at most 1.05 x.
// BM_Apply runs on one thread, as the raw calls do; BM_ApplyAll is BM_Apply/4096/0 on every thread, in bands
// of rows. BM_VipsIcc: libvips' icc_transform of the same 4-band pixels from the same profile to its built-in sRGB (perceptual, black
// point compensation), on one thread and as many as the parallel-for has, when built with libvips.
// Targets icc_1t_vs_vips_icc_1t and icc_all_vs_vips_icc_all: at most 1.
// Every conversion of ours starts from the same noise (restored untimed), as libvips' does.
//
// The target lines are measured after the benchmarks (alone with --targets): the jobs of each ratio take
// turns, each run once untimed first (libvips' first call starts its threads and tables), and each ratio is
// that of the best runs, so that both sides meet the same load.
// Printed after them: 64 view tiles of 128 x 128 converted serially and as parallel-for tasks sharing the
// manager's one transform: the speed-up per worker (target at least 0.5).

#include <benchmark/benchmark.h>

#include <lcms2.h>

#include <QDir>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

#include "bench_targets.h"
#include "bench_vips.h"
#include "core/image/image.h"
#include "core/util/parallel_for.h"
#include "fileio/base/color_manager.h"
#include "tests/fileio/icc_test_profiles.h"

namespace {

const QByteArray& CmBenchRgb()
{
    static const QByteArray bytes = icc_test::GammaRgbProfile(1.8, "Gamma 1.8");
    return bytes;
}

const QByteArray& CmBenchCmyk()
{
    static const QByteArray bytes = icc_test::CmykProfile();
    return bytes;
}

void CmBenchNoise(koru::CImage32& image)
{
    uint32_t s = 0x9E3779B9u;
    for (int y = 0; y < image.Height(); ++y) {
        uint32_t* row = image.RowAddress(y);
        for (int x = 0; x < image.Width(); ++x) {
            s = s * 1664525u + 1013904223u;
            row[x] = s;
        }
    }
}

std::vector<uint8_t> CmBenchPacked(const koru::CImage32& image)
{
    std::vector<uint8_t> rgb(size_t(image.Width()) * image.Height() * 3);
    size_t i = 0;
    for (int y = 0; y < image.Height(); ++y) {
        const uint32_t* row = image.RowAddress(y);
        for (int x = 0; x < image.Width(); ++x, i += 3) {
            rgb[i] = uint8_t(row[x] >> 16);
            rgb[i + 1] = uint8_t(row[x] >> 8);
            rgb[i + 2] = uint8_t(row[x]);
        }
    }
    return rgb;
}

struct TCmBenchManager {
    CColorManager cm;
    explicit TCmBenchManager(bool proof)
    {
        cm.LoadRgbProfile(CmBenchRgb().constData(), CmBenchRgb().size());
        cm.LoadCmykProfile(CmBenchCmyk().constData(), CmBenchCmyk().size());
        cm.SetEnabled(true);
        cm.SetCmykView(proof);
        cm.CreateAllTransforms();
    }
};

// A transform as the manager makes it (perceptual, black point compensation).
cmsHTRANSFORM CmBenchTransform(const QByteArray& from, cmsUInt32Number inFormat, const QByteArray& to,
                               cmsUInt32Number outFormat)
{
    cmsHPROFILE a = from.isEmpty() ? cmsCreate_sRGBProfile() : icc_test::Open(from);
    cmsHPROFILE b = to.isEmpty() ? cmsCreate_sRGBProfile() : icc_test::Open(to);
    cmsHTRANSFORM t =
        cmsCreateTransform(a, inFormat, b, outFormat, INTENT_PERCEPTUAL, cmsFLAGS_BLACKPOINTCOMPENSATION);
    cmsCloseProfile(a);
    cmsCloseProfile(b);
    return t;
}

// Range 0: the side; range 1: 1 for the soft proof.
void BM_Apply(benchmark::State& state)
{
    const int side = int(state.range(0));
    TCmBenchManager m(state.range(1) != 0);
    koru::CImage32 noise(side, side);
    CmBenchNoise(noise);
    koru::CImage32 image(noise);
    SetMultiThreadEnabled(false);
    for (auto _ : state) {
        state.PauseTiming();
        image.Copy(noise);
        state.ResumeTiming();
        m.cm.ApplyToImage(image);
        benchmark::ClobberMemory();
    }
    SetMultiThreadEnabled(true);
    state.SetItemsProcessed(state.iterations() * int64_t(side) * side);
}
BENCHMARK(BM_Apply)->Args({4096, 0})->Args({2048, 1})->Unit(benchmark::kMillisecond);

void BM_ApplyAll(benchmark::State& state)
{
    constexpr int kSide = 4096;
    TCmBenchManager m(false);
    koru::CImage32 noise(kSide, kSide);
    CmBenchNoise(noise);
    koru::CImage32 image(noise);
    for (auto _ : state) {
        state.PauseTiming();
        image.Copy(noise);
        state.ResumeTiming();
        m.cm.ApplyToImage(image);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
}
BENCHMARK(BM_ApplyAll)->Unit(benchmark::kMillisecond)->UseRealTime();

#if INKTHISTLE_HAVE_VIPS
// libvips' conversion of in from the profile file to its sRGB, as the manager's transform is made; null when
// it failed.
VipsImage* CmBenchVipsIcc(VipsImage* in, const QByteArray& profilePath)
{
    VipsImage* out = nullptr;
    if (vips_icc_transform(in, &out, "srgb", "input_profile", profilePath.constData(), "intent", VIPS_INTENT_PERCEPTUAL,
                           "black_point_compensation", TRUE, "embedded", FALSE, nullptr))
        return nullptr;
    return out;
}

// range(0): 1 on as many threads as the parallel-for has, 0 on one.
void BM_VipsIcc(benchmark::State& state)
{
    constexpr int kSide = 4096;
    koru::CImage32 image(kSide, kSide);
    CmBenchNoise(image);
    const QString path = QDir::temp().filePath(QStringLiteral("inkthistle_bench_gamma18.icc"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(CmBenchRgb()) != CmBenchRgb().size()) {
        state.SkipWithError("cannot write the profile");
        return;
    }
    file.close();
    const QByteArray pathBytes = path.toLocal8Bit();
    VipsImage* in = bench::VipsImageOver(image.Pixels(), kSide, kSide);
    vips_concurrency_set(state.range(0) != 0 ? GetMaxThreadCount() : 1);
    // Once untimed: the first call starts libvips' threads.
    bool ok = bench::VipsFinish(state, CmBenchVipsIcc(in, pathBytes));
    for (auto _ : state) {
        if (!ok || !(ok = bench::VipsFinish(state, CmBenchVipsIcc(in, pathBytes))))
            break;
    }
    g_object_unref(in);
    QFile::remove(path);
    state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
}
BENCHMARK(BM_VipsIcc)->ArgName("all")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

void BM_RawDisplay(benchmark::State& state)
{
    const int side = int(state.range(0));
    koru::CImage32 image(side, side);
    CmBenchNoise(image);
    const std::vector<uint8_t> in = CmBenchPacked(image);
    std::vector<uint8_t> out(in.size());
    cmsHTRANSFORM t = CmBenchTransform(CmBenchRgb(), TYPE_RGB_8, QByteArray(), TYPE_RGB_8);
    const size_t row = size_t(side) * 3;
    for (auto _ : state) {
        for (int y = 0; y < side; ++y)
            cmsDoTransform(t, in.data() + row * y, out.data() + row * y, cmsUInt32Number(side));
        benchmark::ClobberMemory();
    }
    cmsDeleteTransform(t);
    state.SetItemsProcessed(state.iterations() * int64_t(side) * side);
}
BENCHMARK(BM_RawDisplay)->Arg(4096)->Unit(benchmark::kMillisecond);

void BM_RawProof(benchmark::State& state)
{
    const int side = int(state.range(0));
    koru::CImage32 image(side, side);
    CmBenchNoise(image);
    const std::vector<uint8_t> in = CmBenchPacked(image);
    std::vector<uint8_t> out(in.size());
    std::vector<uint16_t> inks(size_t(side) * 4);
    cmsHTRANSFORM toCmyk = CmBenchTransform(CmBenchRgb(), TYPE_RGB_8, CmBenchCmyk(), TYPE_CMYK_16);
    cmsHTRANSFORM fromCmyk = CmBenchTransform(CmBenchCmyk(), TYPE_CMYK_16, QByteArray(), TYPE_RGB_8);
    const size_t row = size_t(side) * 3;
    for (auto _ : state) {
        for (int y = 0; y < side; ++y) {
            cmsDoTransform(toCmyk, in.data() + row * y, inks.data(), cmsUInt32Number(side));
            cmsDoTransform(fromCmyk, inks.data(), out.data() + row * y, cmsUInt32Number(side));
        }
        benchmark::ClobberMemory();
    }
    cmsDeleteTransform(toCmyk);
    cmsDeleteTransform(fromCmyk);
    state.SetItemsProcessed(state.iterations() * int64_t(side) * side);
}
BENCHMARK(BM_RawProof)->Arg(2048)->Unit(benchmark::kMillisecond);

constexpr int kCmBenchRow = 4096;

void BM_ApplyCmykRow(benchmark::State& state)
{
    TCmBenchManager m(true);
    koru::CImage32 image(kCmBenchRow, 1);
    CmBenchNoise(image);
    const std::vector<uint8_t> in = CmBenchPacked(image);
    std::vector<uint16_t> out(size_t(kCmBenchRow) * 4);
    for (auto _ : state) {
        m.cm.TransformRgbToCmyk(in.data(), out.data(), kCmBenchRow);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCmBenchRow);
}
BENCHMARK(BM_ApplyCmykRow);

void BM_RawCmykRow(benchmark::State& state)
{
    koru::CImage32 image(kCmBenchRow, 1);
    CmBenchNoise(image);
    const std::vector<uint8_t> in = CmBenchPacked(image);
    std::vector<uint16_t> out(size_t(kCmBenchRow) * 4);
    cmsHTRANSFORM t = CmBenchTransform(CmBenchRgb(), TYPE_RGB_8, CmBenchCmyk(), TYPE_CMYK_16);
    for (auto _ : state) {
        cmsDoTransform(t, in.data(), out.data(), kCmBenchRow);
        benchmark::ClobberMemory();
    }
    cmsDeleteTransform(t);
    state.SetItemsProcessed(state.iterations() * kCmBenchRow);
}
BENCHMARK(BM_RawCmykRow);

struct TCmBenchTile {
    CColorManager* cm = nullptr;
    koru::CImage32 tile{128, 128};
};

void CmBenchTileTask(void* param)
{
    auto* t = static_cast<TCmBenchTile*>(static_cast<koru::TParallelFuncParam*>(param)->task);
    t->cm->ApplyToImage(t->tile);
}

// Milliseconds of the best of a few runs of 64 tiles, serially or on the pool.
double CmBenchTilesMs(CColorManager& cm, std::vector<TCmBenchTile>& tiles, bool threads)
{
    std::vector<void*> list;
    for (TCmBenchTile& t : tiles)
        list.push_back(&t);
    SetMultiThreadEnabled(threads);
    double best = 1e30;
    for (int run = 0; run < 20; ++run) {
        const auto t0 = std::chrono::steady_clock::now();
        CParallelRunner runner(CmBenchTileTask);
        runner.Run(list);
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    SetMultiThreadEnabled(true);
    return best;
}

void CmBenchPrintTiles()
{
    TCmBenchManager m(false);
    std::vector<TCmBenchTile> tiles(64);
    for (TCmBenchTile& t : tiles) {
        t.cm = &m.cm;
        CmBenchNoise(t.tile);
    }
    const double serial = CmBenchTilesMs(m.cm, tiles, false);
    const double parallel = CmBenchTilesMs(m.cm, tiles, true);
    const int workers = std::min(GetMaxThreadCount(), 64);
    std::printf("64 view tiles: %.3f ms serial, %.3f ms on %d workers\n", serial, parallel, workers);
    std::printf("target view_tiles_speedup_per_worker: %.2f (goal >= 0.5)\n", serial / parallel / workers);
}

// A timed job and what restores its input before every run, untimed.
struct TCmBenchJob {
    std::function<void()> prepare;
    std::function<bool()> run;  // false when it failed
};

// The best seconds of each job over rounds in which the jobs run once each in turn, forwards and backwards
// in alternate rounds so that none always follows the same one, every job run once untimed first; a job
// that failed reads 0.
std::vector<double> CmBenchBestInTurn(const std::vector<TCmBenchJob>& jobs, int rounds)
{
    std::vector<double> best(jobs.size(), 1e30);
    std::vector<bool> ok(jobs.size(), true);
    for (int round = -1; round < rounds; ++round)
        for (size_t turn = 0; turn < jobs.size(); ++turn) {
            const size_t i = round % 2 == 0 ? jobs.size() - 1 - turn : turn;
            if (!ok[i])
                continue;
            if (jobs[i].prepare)
                jobs[i].prepare();
            const auto t0 = std::chrono::steady_clock::now();
            ok[i] = jobs[i].run();
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            if (round >= 0)
                best[i] = std::min(best[i], seconds);
        }
    for (size_t i = 0; i < jobs.size(); ++i)
        if (!ok[i])
            best[i] = 0;
    return best;
}

void CmBenchPrintTarget(const char* name, double over, double under, const char* op, double goal)
{
    if (over > 0 && under > 0)
        std::printf("target %s: %.2f (goal %s %g)\n", name, over / under, op, goal);
    else
        std::printf("target %s: not measured (goal %s %g)\n", name, op, goal);
}

// ApplyToImage of image, restored from noise before each run, on one thread or all.
TCmBenchJob CmBenchApplyJob(CColorManager& cm, const koru::CImage32& noise, koru::CImage32& image, bool threads)
{
    return TCmBenchJob{[&noise, &image] { image.Copy(noise); },
                       [&cm, &image, threads] {
                           SetMultiThreadEnabled(threads);
                           cm.ApplyToImage(image);
                           SetMultiThreadEnabled(true);
                           return true;
                       }};
}

// The raw transforms row by row over packed pixels: through display, or through toCmyk and fromCmyk.
TCmBenchJob CmBenchRawJob(const std::vector<uint8_t>& in, std::vector<uint8_t>& out, std::vector<uint16_t>& inks,
                          int side, cmsHTRANSFORM display, cmsHTRANSFORM toCmyk, cmsHTRANSFORM fromCmyk)
{
    return TCmBenchJob{nullptr, [&in, &out, &inks, side, display, toCmyk, fromCmyk] {
                           const size_t row = size_t(side) * 3;
                           const cmsUInt32Number n = cmsUInt32Number(side);
                           for (int y = 0; y < side; ++y) {
                               if (display) {
                                   cmsDoTransform(display, in.data() + row * y, out.data() + row * y, n);
                               } else {
                                   cmsDoTransform(toCmyk, in.data() + row * y, inks.data(), n);
                                   cmsDoTransform(fromCmyk, inks.data(), out.data() + row * y, n);
                               }
                           }
                           benchmark::ClobberMemory();
                           return true;
                       }};
}

void CmBenchPrintTargets()
{
    constexpr int kSide = 4096, kProofSide = 2048, kCalls = 200;
    TCmBenchManager display(false), proof(true);
    koru::CImage32 noise(kSide, kSide), proofNoise(kProofSide, kProofSide);
    CmBenchNoise(noise);
    CmBenchNoise(proofNoise);
    koru::CImage32 image(noise), proofImage(proofNoise);
    const std::vector<uint8_t> packed = CmBenchPacked(noise), proofPacked = CmBenchPacked(proofNoise);
    std::vector<uint8_t> out(packed.size()), proofOut(proofPacked.size());
    std::vector<uint16_t> inks(size_t(kSide) * 4);
    cmsHTRANSFORM t = CmBenchTransform(CmBenchRgb(), TYPE_RGB_8, QByteArray(), TYPE_RGB_8);
    cmsHTRANSFORM toCmyk = CmBenchTransform(CmBenchRgb(), TYPE_RGB_8, CmBenchCmyk(), TYPE_CMYK_16);
    cmsHTRANSFORM fromCmyk = CmBenchTransform(CmBenchCmyk(), TYPE_CMYK_16, QByteArray(), TYPE_RGB_8);

    std::vector<TCmBenchJob> oneThread = {CmBenchApplyJob(display.cm, noise, image, false),
                                          CmBenchRawJob(packed, out, inks, kSide, t, nullptr, nullptr)};
    std::vector<TCmBenchJob> allThreads = {CmBenchApplyJob(display.cm, noise, image, true)};
#if INKTHISTLE_HAVE_VIPS
    const QString path = QDir::temp().filePath(QStringLiteral("inkthistle_bench_gamma18_targets.icc"));
    QFile file(path);
    const bool written = file.open(QIODevice::WriteOnly) && file.write(CmBenchRgb()) == CmBenchRgb().size();
    file.close();
    const QByteArray pathBytes = path.toLocal8Bit();
    VipsImage* in = bench::VipsImageOver(noise.Pixels(), kSide, kSide);
    // libvips converting the noise to memory, on one thread or as many as the parallel-for has.
    const auto vipsJob = [&](int threads) {
        return TCmBenchJob{[threads] { vips_concurrency_set(threads); },
                           [&, written] {
                               VipsImage* converted = written && in ? CmBenchVipsIcc(in, pathBytes) : nullptr;
                               if (!converted)
                                   return false;
                               size_t size = 0;
                               void* pixels = vips_image_write_to_memory(converted, &size);
                               g_object_unref(converted);
                               benchmark::DoNotOptimize(pixels);
                               g_free(pixels);
                               return pixels != nullptr;
                           }};
    };
    oneThread.push_back(vipsJob(1));
    allThreads.push_back(vipsJob(GetMaxThreadCount()));
#endif
    const std::vector<double> one = CmBenchBestInTurn(oneThread, 7);
    const std::vector<double> all = CmBenchBestInTurn(allThreads, 11);
    const std::vector<double> proofs = CmBenchBestInTurn(
        {CmBenchApplyJob(proof.cm, proofNoise, proofImage, false),
         CmBenchRawJob(proofPacked, proofOut, inks, kProofSide, nullptr, toCmyk, fromCmyk)},
        5);
    // One row, kCalls times a run.
    std::vector<uint16_t> rowInks(size_t(kSide) * 4);
    const std::vector<double> rows = CmBenchBestInTurn(
        {TCmBenchJob{nullptr,
                     [&] {
                         for (int i = 0; i < kCalls; ++i)
                             proof.cm.TransformRgbToCmyk(packed.data(), rowInks.data(), kSide);
                         benchmark::ClobberMemory();
                         return true;
                     }},
         TCmBenchJob{nullptr, [&] {
                         for (int i = 0; i < kCalls; ++i)
                             cmsDoTransform(toCmyk, packed.data(), rowInks.data(), kSide);
                         benchmark::ClobberMemory();
                         return true;
                     }}},
        15);
#if INKTHISTLE_HAVE_VIPS
    g_object_unref(in);
    QFile::remove(path);
    vips_concurrency_set(GetMaxThreadCount());
#endif
    cmsDeleteTransform(t);
    cmsDeleteTransform(toCmyk);
    cmsDeleteTransform(fromCmyk);

    std::printf("display 4096x4096 on one thread: ours %.1f ms, raw %.1f ms", one[0] * 1e3, one[1] * 1e3);
    if (one.size() > 2)
        std::printf(", libvips %.1f ms", one[2] * 1e3);
    std::printf("; on %d threads: ours %.1f ms", GetMaxThreadCount(), all[0] * 1e3);
    if (all.size() > 1)
        std::printf(", libvips %.1f ms", all[1] * 1e3);
    std::printf("\nsoft proof 2048x2048: ours %.1f ms, raw %.1f ms; CMYK row: ours %.1f us, raw %.1f us\n",
                proofs[0] * 1e3, proofs[1] * 1e3, rows[0] / kCalls * 1e6, rows[1] / kCalls * 1e6);
    bench::PrintLoadAverage();
    CmBenchPrintTarget("apply_display_vs_raw", one[0], one[1], "<=", 1.25);
    CmBenchPrintTarget("soft_proof_vs_raw", proofs[0], proofs[1], "<=", 1.15);
    CmBenchPrintTarget("cmyk_row_vs_raw", rows[0], rows[1], "<=", 1.05);
    CmBenchPrintTarget("icc_1t_vs_vips_icc_1t", one[0], one.size() > 2 ? one[2] : 0, "<=", 1.0);
    CmBenchPrintTarget("icc_all_vs_vips_icc_all", all[0], all.size() > 1 ? all[1] : 0, "<=", 1.0);
}

}  // namespace

int main(int argc, char** argv)
{
#if INKTHISTLE_HAVE_VIPS
    bench::StartVips();
#endif
    return bench::RunThenPrintTargets(argc, argv, [](bool) {
        CmBenchPrintTargets();
        CmBenchPrintTiles();
    });
}
