// The share image of the web posting, stage by stage, in ms per call: the composite of a 4,000 x 3,000
// document, the area resample into the 800 x 800 upload limit, the PNG encode, the read-back of the file, and
// the Base64 form body of the image post. The reference beside them is a copy of the composite's bytes,
// measured in the same run.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cstring>
#include <memory>
#include <vector>

#include "app/web_dialogs.h"
#include "app/web_request.h"
#include "bench/bench_document.h"
#include "render/compositor.h"

namespace {

// Times the steps that turn a layered document into an image post, each as its own benchmark. One
// fixture, built on first use, holds the document and the finished result of each earlier step, so
// encoding, reading back and body building start from ready input and do not time the work before
// them. The memory copy needs no fixture and gives the scale for the other times.
constexpr int kWidth = 4000, kHeight = 3000;

struct TShareFixture {
    TDocumentContext context;
    CDocument document{context};
    QImage full, fitted;
    QByteArray fullPng, fittedPng;

    TShareFixture()
    {
        InstallCompositor();
        bench::ResetEmpty(document, kWidth, kHeight);
        document.SetBgColor(0xFFFFFFFFu);
        // Nine overlapping noise patches with different seeds, all inside the canvas: the last (l
        // = 2, p = 2) starts at (1792, 800) and ends at (2992, 2000). The area outside them keeps
        // the white background.
        for (int l = 0; l < 3; ++l) {
            CLayer* layer = bench::AppendLayer(document, kLayer32bpp, kWidth, kHeight);
            for (int p = 0; p < 3; ++p)
                bench::FillNoise(layer->GetTiles32(), 128 * (3 * l + 4 * p), 300 * p + 100 * l, 1200, uint32_t(10 * l + p + 1));
        }
        const QSize limit(800, 800);
        // A null limit asks for the picture at document size; the second call passes the upload
        // limit.
        TamrelNet::makeSharePicture(document, false, nullptr, full);
        TamrelNet::makeSharePicture(document, false, &limit, fitted);
        fullPng = Png(full);
        fittedPng = Png(fitted);
    }
    static QByteArray Png(const QImage& image)
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }
};

TShareFixture& Fixture()
{
    // Never deleted, so the document and Qt images are not destroyed during static teardown at
    // exit.
    static TShareFixture* fixture = new TShareFixture;
    return *fixture;
}

void BM_Reference_CopyComposite(benchmark::State& state)
{
    // Both buffers are written before timing starts, so the first touch of their memory is not
    // measured. One copy moves 4000 * 3000 * 4 = 48,000,000 bytes.
    std::vector<uint32_t> from(size_t(kWidth) * kHeight, 0x12345678u), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * 4);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(from.size()) * 4);
}

void BM_ShareComposite(benchmark::State& state)
{
    TShareFixture& f = Fixture();
    QImage picture;
    for (auto _ : state)
        benchmark::DoNotOptimize(TamrelNet::makeSharePicture(f.document, false, nullptr, picture));
}

// Each call starts from the document, not from a finished composite, so this time is not the
// resample's alone.
void BM_ShareCompositeFitted(benchmark::State& state)
{
    TShareFixture& f = Fixture();
    const QSize limit(800, 800);
    QImage picture;
    for (auto _ : state)
        benchmark::DoNotOptimize(TamrelNet::makeSharePicture(f.document, false, &limit, picture));
}

void BM_PngEncode(benchmark::State& state)
{
    TShareFixture& f = Fixture();
    const QImage& image = state.range(0) ? f.full : f.fitted;
    for (auto _ : state)
        benchmark::DoNotOptimize(TShareFixture::Png(image).size());
}

void BM_PngReadBack(benchmark::State& state)
{
    TShareFixture& f = Fixture();
    QTemporaryDir dir;
    const QString path = dir.path() + "/share.png";
    {
        // The inner scope closes the file, and so flushes it, before the first read opens it. The
        // timed part is open, read and close, without PNG decoding.
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(f.fittedPng);
    }
    for (auto _ : state) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(file.readAll().size());
    }
}

void BM_PostBodyBase64(benchmark::State& state)
{
    TShareFixture& f = Fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(DialogPostTamrel::postBody(f.fullPng, 180).size());
    // Counts PNG bytes going in, not the Base64 text coming out, which is about a third longer: 3
    // bytes become 4 characters.
    state.SetBytesProcessed(int64_t(state.iterations()) * f.fullPng.size());
}

}  // namespace

BENCHMARK(BM_Reference_CopyComposite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShareComposite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShareCompositeFitted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngEncode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngReadBack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PostBodyBase64)->Unit(benchmark::kMillisecond);
