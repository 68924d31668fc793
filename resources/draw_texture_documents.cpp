// Writes the texture documents of the built-in brushes into resources/images_brush/: one 8-bit layer of a
// generated pattern each (canvas weave, cloth, two noises, sketchbook grain). Run by hand with the folder as
// argument; the output is committed.

#include <QCoreApplication>
#include <QDir>

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "document/document.h"
#include "document/layer.h"
#include "fileio/save_options.h"

namespace {

constexpr int kSize = 128;

uint32_t Hash(int x, int y, uint32_t seed)
{
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// Value noise on a grid of `cell` pixels, wrapping at kSize so the texture tiles.
double Smooth(int x, int y, int cell, uint32_t seed)
{
    const int n = kSize / cell;
    const int gx = x / cell, gy = y / cell;
    const double fx = double(x % cell) / cell, fy = double(y % cell) / cell;
    auto at = [&](int i, int j) { return (Hash((i % n + n) % n, (j % n + n) % n, seed) & 0xFFFF) / 65535.0; };
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const double top = at(gx, gy) + (at(gx + 1, gy) - at(gx, gy)) * sx;
    const double bottom = at(gx, gy + 1) + (at(gx + 1, gy + 1) - at(gx, gy + 1)) * sx;
    return top + (bottom - top) * sy;
}

double Pattern(int kind, int x, int y)
{
    const double pi = 3.14159265358979;
    switch (kind) {
    case 0: {  // canvas: a plain weave of threads 4 pixels wide
        const bool over = ((x / 4) + (y / 4)) % 2 == 0;
        const double thread = over ? std::sin(pi * (y % 4) / 4.0) : std::sin(pi * (x % 4) / 4.0);
        return 0.25 + 0.5 * thread + 0.15 * Smooth(x, y, 16, 1);
    }
    case 1: {  // cloth: a finer twill
        const double d = std::sin(2 * pi * ((x + y) % 8) / 8.0);
        return 0.45 + 0.3 * d + 0.2 * Smooth(x, y, 32, 2);
    }
    case 2:  // noise: fine and coarse value noise
        return 0.5 * Smooth(x, y, 4, 3) + 0.35 * Smooth(x, y, 16, 4) + 0.15 * (Hash(x, y, 5) & 0xFF) / 255.0;
    case 3:  // second noise: blotches
        return 0.7 * Smooth(x, y, 32, 6) + 0.3 * Smooth(x, y, 8, 7);
    default:  // sketchbook: paper grain
        return 0.6 * ((Hash(x, y, 8) & 0xFF) / 255.0) + 0.4 * Smooth(x, y, 8, 9);
    }
}

bool WriteDocument(const QString& path, int kind)
{
    TDocumentContext context;
    CDocument doc(context);
    doc.Reset(kSize, kSize);
    int index = -1;
    CLayer* layer = doc.AddLayer8bpp(index, false, 0);
    if (!layer)
        return false;
    layer->SetName(QStringLiteral("texture"));
    auto& tiles = layer->GetTiles8();
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const double v = std::fmin(1.0, std::fmax(0.0, Pattern(kind, x, y)));
            tiles.SetPixel(x, y, uint8_t(std::lround(v * 255)));
        }
    TSaveOptions options;
    return doc.SaveKVP(path, options);
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: draw_texture_documents <resources/images_brush>\n");
        return 2;
    }
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + QLatin1Char('/');
    const char* const names[] = {"preset_canvas.kvp", "preset_cloth.kvp", "preset_noise.kvp", "preset_noise2.kvp",
                                 "preset_sketch.kvp"};
    for (int i = 0; i < 5; ++i)
        if (!WriteDocument(folder + QLatin1String(names[i]), i)) {
            std::fprintf(stderr, "cannot write %s\n", names[i]);
            return 1;
        }
    return 0;
}
