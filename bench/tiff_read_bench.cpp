// ReadTiff of an 8192 x 8192 RGB file (192 MiB of samples) into a 32-bit image, against reading the same
// bytes with CFileStream into a buffer of their size; both into the same memory every run, and into new memory.
//   tiff_read_bench [--benchmark_filter=...]

#include "fileio/tiff_reader.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <unistd.h>

#include "core/util/file_stream.h"
#include "core/util/memory.h"
#include "core/util/file_system.h"

namespace {

constexpr int kTiffBenchSide = 8192;

// The file, written once per run: header, a directory of the entries ReadTiff takes, then the rows.
class CTiffBenchFile {
public:
    CTiffBenchFile()
    {
        if (!dir.isValid())
            return;
        path = dir.path() + QStringLiteral("/big.tif");
        QByteArray head("II*\0\x08\0\0\0", 8);
        const auto le = [&head](uint32_t v, int n) {
            for (int i = 0; i < n; ++i)
                head.append(char((v >> (8 * i)) & 0xFF));
        };
        const int entries = 6;
        const uint32_t bitsAt = 8 + 2 + 12 * entries + 4, pixelsAt = bitsAt + 6;
        le(entries, 2);
        const uint32_t fields[entries][4] = {{256, 4, 1, kTiffBenchSide}, {257, 4, 1, kTiffBenchSide},
                                             {258, 3, 3, bitsAt},          {259, 3, 1, 1},
                                             {273, 4, 1, pixelsAt},        {277, 3, 1, 3}};
        for (const auto& f : fields) {
            le(f[0], 2);
            le(f[1], 2);
            le(f[2], 4);
            le(f[3], 4);
        }
        le(0, 4);
        le(8, 2);
        le(8, 2);
        le(8, 2);
        FILE* file = OpenFileW(path, "wb");
        if (!file)
            return;
        bool ok = std::fwrite(head.constData(), 1, size_t(head.size()), file) == size_t(head.size());
        std::unique_ptr<uint8_t[]> row(new uint8_t[size_t(kTiffBenchSide) * 3]);
        for (int y = 0; y < kTiffBenchSide && ok; ++y) {
            for (int i = 0; i < kTiffBenchSide * 3; ++i)
                row[size_t(i)] = uint8_t(i * 7 + y);
            ok = std::fwrite(row.get(), 1, size_t(kTiffBenchSide) * 3, file) == size_t(kTiffBenchSide) * 3;
        }
        // On disk and then once read, so that every run reads from the page cache.
        ok = std::fflush(file) == 0 && fsync(fileno(file)) == 0 && std::fclose(file) == 0 && ok;
        CFileStream warm;
        ok = ok && warm.OpenRead(path);
        for (int64_t at = 0; ok && at < GetFileSize(path); at += size_t(kTiffBenchSide) * 3)
            ok = warm.Read(row.get(), kTiffBenchSide * 3) || at + kTiffBenchSide * 3 > GetFileSize(path);
        if (!ok)
            path.clear();
    }

    QTemporaryDir dir;
    QString path;
};

const CTiffBenchFile& TiffBenchFile()
{
    static const CTiffBenchFile file;
    return file;
}

// Argument 1: a new target every run (the system clears its fresh pages, which costs about as much as the
// read); 0: the same target throughout, so that only the reading is measured.
void BM_ReadTiffRgb(benchmark::State& state)
{
    const QString& path = TiffBenchFile().path;
    if (path.isEmpty()) {
        state.SkipWithError("cannot write the file");
        return;
    }
    const bool fresh = state.range(0) != 0;
    std::unique_ptr<koru::CImage32> image(new koru::CImage32(1, 1));
    for (auto _ : state) {
        if (fresh)
            image.reset(new koru::CImage32(1, 1));
        int resolution = 600, bits = 0;
        if (!ReadTiff(image.get(), nullptr, nullptr, resolution, bits, path, nullptr) || bits != kTiffKindRgb) {
            state.SkipWithError("ReadTiff failed");
            return;
        }
        benchmark::DoNotOptimize(image->Pixels());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * GetFileSize(path));
}

// The reference: the file's bytes in blocks of 1 MiB into a buffer of the pixel allocator of the file's size
// (argument as above).
void BM_ReadFileBytes(benchmark::State& state)
{
    const QString& path = TiffBenchFile().path;
    if (path.isEmpty()) {
        state.SkipWithError("cannot write the file");
        return;
    }
    const bool fresh = state.range(0) != 0;
    const int64_t size = GetFileSize(path);
    const auto release = [](void* p) { koru::FreePixels(p); };
    std::unique_ptr<void, decltype(release)> block(koru::AllocPixels(size_t(size)), release);
    if (!block) {
        state.SkipWithError("out of memory");
        return;
    }
    std::fill_n(static_cast<uint8_t*>(block.get()), size, uint8_t(0));
    for (auto _ : state) {
        if (fresh) {
            block.reset();
            block.reset(koru::AllocPixels(size_t(size)));
        }
        uint8_t* bytes = static_cast<uint8_t*>(block.get());
        CFileStream file;
        if (!bytes || !file.OpenRead(path)) {
            state.SkipWithError("cannot read the file");
            return;
        }
        for (int64_t at = 0; at < size; at += 1 << 20)
            file.Read(bytes + at, int32_t(std::min<int64_t>(1 << 20, size - at)));
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * size);
}

}  // namespace

BENCHMARK(BM_ReadFileBytes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadTiffRgb)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
