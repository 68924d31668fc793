// Writes the seeds of the APNG harness with our own writers and the test-side chunk builder:
//   apng_seeds <corpus folder>     (fills <folder>/apng)
// fuzz-link: fileio

#include <QTemporaryDir>

#include <cstdio>
#include <vector>

#include "core/image/image.h"
#include "core/util/file_stream.h"
#include "fileio/apng_writer.h"
#include "tests/fileio/png_chunk_builder.h"
#include "tests/fuzz/seed_files.h"

using koru::CImage32;

namespace {

CImage32 ApngSeedPattern(int w, int h, uint32_t seed)
{
    CImage32 image(w, h);
    uint32_t s = seed;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            s = s * 1664525u + 1013904223u;
            image.SetPixel(x, y, (x + y) % 5 ? 0xFF000000u | (s >> 8) : s);
        }
    return image;
}

int g_seedWrites = 0;
int g_seedFailFrom = 0;  // the write from which on writes fail; 0 none

bool ApngSeedWrite(int step)
{
    return step == kFaultWrite && ++g_seedWrites >= g_seedFailFrom && g_seedFailFrom > 0;
}

// A recording of three frames grown in place whose last frame's writes fail from the given one on (1-based,
// as a disk that filled; 0 none). The writes the last frame made or tried.
int ApngSeedRecording(const QString& path, int failFrom)
{
    CImage32 canvas = ApngSeedPattern(24, 24, 4);
    CApngWriter writer;
    writer.Open(path, 15, 0, true);
    writer.AddWholeFrame(canvas, 1);
    canvas.FillRect(TRect(2, 3, 9, 4), 0xFF10E020u);
    writer.AddFrame(canvas, TRect(2, 3, 9, 4), 1);
    canvas.FillRect(TRect(12, 10, 5, 8), 0xFFE02010u);
    g_seedWrites = 0;
    g_seedFailFrom = failFrom;
    SetFileFaultHook(&ApngSeedWrite);
    writer.AddFrame(canvas, TRect(12, 10, 5, 8), 1);
    SetFileFaultHook(nullptr);
    writer.Close();
    return g_seedWrites;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: apng_seeds <corpus folder>\n");
        return 1;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    QTemporaryDir dir;
    const QString tmp = dir.path() + "/seed.png";

    // One frame by the save rule.
    SavePng(tmp, ApngSeedPattern(5, 4, 1));
    CopySeed(root, tmp, "apng", "save_png.png");

    // An animation of rectangles, one of them noise enough for two data chunks.
    {
        CImage32 canvas = ApngSeedPattern(48, 48, 2);
        CApngWriter writer;
        writer.Open(tmp, 10, 2);
        writer.AddWholeFrame(canvas, 1);
        canvas.CopyImage(0, 0, ApngSeedPattern(48, 48, 3));
        writer.AddFrame(canvas, TRect(0, 0, 48, 48), 2);
        canvas.FillRect(TRect(3, 4, 5, 6), 0x40FFFFFFu);
        writer.AddFrame(canvas, TRect(3, 4, 5, 6), 1);
        writer.Close();
        CopySeed(root, tmp, "apng", "writer_frames.png");
    }

    // Recordings grown in place: finished, an IEND passed over before every later frame; stopped before its
    // last frame was counted (an IEND passed over behind the counted frames); stopped before the IEND before
    // that frame was passed over (a frame behind the IEND).
    const int lastWrites = ApngSeedRecording(tmp, 0);
    CopySeed(root, tmp, "apng", "recording_grown.png");
    ApngSeedRecording(tmp, lastWrites);
    CopySeed(root, tmp, "apng", "recording_uncounted.png");
    ApngSeedRecording(tmp, lastWrites - 1);
    CopySeed(root, tmp, "apng", "recording_behind_iend.png");
    // A file of the writer's other form cut between the two data chunks of its last frame.
    {
        CApngWriter writer;
        writer.Open(tmp, 15, 0);
        writer.AddWholeFrame(ApngSeedPattern(48, 48, 5), 1);
        writer.AddWholeFrame(ApngSeedPattern(48, 48, 6), 1);
        writer.Close();
        std::vector<uint8_t> bytes = ReadPngTestFile(tmp);
        size_t cut = 8;
        for (const TPngTestChunk& c : ParsePngTestChunks(bytes)) {
            cut += 12 + c.data.size();
            if (c.type == "fdAT")
                break;
        }
        bytes.resize(cut);
        WritePngTestFile(tmp, bytes);
        CopySeed(root, tmp, "apng", "recording_cut_in_frame.png");
    }

    // Foreign files: a default image outside the animation with blend over and both disposals; a palette with
    // tRNS and filtered rows; RGB rows of every filter.
    const std::vector<uint32_t> red(16, 0xFFFF0000u), holes = {0u, 0xFF00FF00u, 0x00123456u, 0x80FFFFFFu};
    {
        CPngTestBuilder b;
        b.Ihdr(4, 4).Actl(3, 1).Idat(PngTestRgbaStream(red, 4));
        b.Fctl(0, 2, 2, 0, 0, 1, 10, 1, 1).Fdat(1, PngTestRgbaStream(holes, 2));
        b.Fctl(2, 2, 2, 2, 2, 3, 0, 2, 0).Fdat(3, PngTestRgbaStream(holes, 2));
        b.Fctl(4, 1, 1, 1, 1, 1, 100).Fdat(5, PngTestRgbaStream({0xFF0000FFu}, 1)).Iend();
        b.WriteTo(tmp);
        CopySeed(root, tmp, "apng", "foreign_dispose.png");
    }
    {
        std::vector<uint8_t> indices;
        for (int i = 0; i < 8 * 6; ++i)
            indices.push_back(uint8_t((i * 7 + i / 8) % 5));
        CPngTestBuilder b;
        b.Ihdr(8, 6, 3).Chunk("PLTE", {10, 20, 30, 40, 50, 60, 70, 80, 90}).Chunk("tRNS", {0, 128});
        b.Actl(1).Idat(PngTestDeflate(PngTestFilterRows(indices, 8, 1, {0, 1, 2, 3, 4}))).Iend();
        b.WriteTo(tmp);
        CopySeed(root, tmp, "apng", "foreign_palette.png");
    }
    {
        std::vector<uint8_t> raw;
        for (int i = 0; i < 7 * 5 * 3; ++i)
            raw.push_back(uint8_t(i * 37 + (i >> 3)));
        CPngTestBuilder b;
        b.Ihdr(7, 5, 2).Chunk("iCCP", {'x', 0, 0, 1, 2, 3}).Actl(1).Fctl(0, 7, 5, 0, 0);
        b.Idat(PngTestDeflate(PngTestFilterRows(raw, 21, 3, {0, 1, 2, 3, 4}))).Iend();
        b.WriteTo(tmp);
        CopySeed(root, tmp, "apng", "foreign_rgb_filters.png");
    }

    // Every other pixel format: low-bit grey with a colour key, low-bit palette with alphas, 16-bit samples;
    // filtered rows throughout.
    struct TFormat {
        const char* name;
        int colourType, depth, channels;
        std::vector<uint8_t> extra;  // PLTE and tRNS data
    };
    const TFormat formats[] = {
        {"foreign_grey2_key.png", 0, 2, 1, {0, 1}},
        {"foreign_palette4.png", 3, 4, 1, {0, 90, 200}},
        {"foreign_grey16_key.png", 0, 16, 1, {0x12, 0x34}},
        {"foreign_grey_alpha16.png", 4, 16, 2, {}},
        {"foreign_rgb16_key.png", 2, 16, 3, {0, 0, 0x10, 0x20, 0, 0}},
        {"foreign_rgba16.png", 6, 16, 4, {}},
    };
    for (const TFormat& f : formats) {
        const int w = 9, h = 4, bits = f.channels * f.depth;
        std::vector<uint16_t> samples;
        uint32_t s = 5;
        for (int i = 0; i < w * h * f.channels; ++i) {
            s = s * 1103515245u + 12345u;
            samples.push_back(uint16_t(f.depth == 16 ? s >> 12 : (s >> 8) % (1u << f.depth)));
        }
        CPngTestBuilder b;
        b.Ihdr(w, h, f.colourType, f.depth);
        if (f.colourType == 3) {
            std::vector<uint8_t> plte;
            for (int i = 0; i < 3 * 16; ++i)
                plte.push_back(uint8_t(i * 29));
            b.Chunk("PLTE", plte);
        }
        if (!f.extra.empty())
            b.Chunk("tRNS", f.extra);
        const std::vector<uint8_t> raw = PngTestPackRows(samples, w, h, f.channels, f.depth);
        b.Actl(1).Idat(PngTestDeflate(PngTestFilterRows(raw, (w * bits + 7) / 8, bits >= 8 ? bits / 8 : 1, {1, 2, 3, 4})));
        b.Iend();
        b.WriteTo(tmp);
        CopySeed(root, tmp, "apng", f.name);
    }

    // An RGB animation whose colour key shows the frame below through a frame blended over it.
    const auto rgbStream = [](const std::vector<uint16_t>& samples, int w, int h) {
        return PngTestDeflate(PngTestFilterRows(PngTestPackRows(samples, w, h, 3, 8), 3 * w, 3, {0}));
    };
    {
        CPngTestBuilder b;
        b.Ihdr(2, 2, 2).Chunk("tRNS", {0, 0, 0, 255, 0, 0}).Actl(2);
        b.Fctl(0, 2, 2, 0, 0).Idat(rgbStream({255, 0, 0, 0, 0, 255, 0, 255, 0, 255, 0, 0}, 2, 2));
        b.Fctl(1, 2, 1, 0, 1, 1, 10, 0, 1).Fdat(2, rgbStream({0, 255, 0, 9, 9, 9}, 2, 1)).Iend();
        b.WriteTo(tmp);
        CopySeed(root, tmp, "apng", "foreign_rgb_key_over.png");
    }

    // Refused and damaged animations: interlaced; a sequence number skipped; acTL after IDAT; more frames
    // than declared.
    const std::vector<uint8_t> blue = PngTestRgbaStream(std::vector<uint32_t>(4, 0xFF0000FFu), 2);
    {
        CPngTestBuilder b;
        b.Ihdr(2, 2, 6, 8, 1).Actl(1).Idat(blue).Iend();
        b.WriteTo(tmp);
        CopySeed(root, tmp, "apng", "foreign_interlaced.png");
    }
    {
        CPngTestBuilder b;
        b.Ihdr(2, 2).Actl(3).Fctl(0, 2, 2, 0, 0).Idat(blue).Fctl(1, 2, 2, 0, 0).Fdat(3, blue);
        b.Fctl(4, 1, 1, 1, 1).Fdat(5, PngTestRgbaStream({0xFFFFFFFFu}, 1)).Iend();
        b.WriteTo(tmp);
        CopySeed(root, tmp, "apng", "damaged_sequence.png");
    }
    {
        CPngTestBuilder b;
        b.Ihdr(2, 2).Idat(blue).Actl(2).Fctl(0, 2, 2, 0, 0).Fdat(1, blue).Iend();
        b.WriteTo(tmp);
        CopySeed(root, tmp, "apng", "damaged_late_actl.png");
    }
    {
        CPngTestBuilder b;
        b.Ihdr(2, 2).Actl(1).Fctl(0, 2, 2, 0, 0).Idat(blue).Fctl(1, 2, 2, 0, 0).Fdat(2, blue).Actl(1).Iend();
        b.WriteTo(tmp);
        CopySeed(root, tmp, "apng", "damaged_extra_frames.png");
    }
    return 0;
}
