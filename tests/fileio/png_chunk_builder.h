#pragma once
// Test side of the PNG chunk code: a small builder of foreign PNG and APNG files (any chunk order, any
// filter per row) and a parser that splits a file into its chunks, checking CRCs with zlib's.

#include <QFile>
#include <QString>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/util/zlib_helpers.h"

struct TPngTestChunk {
    std::string type;
    std::vector<uint8_t> data;
    bool crcOk = true;
};

inline uint32_t PngTestU32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

inline void PngTestPut32(std::vector<uint8_t>& v, uint32_t x)
{
    for (int s = 24; s >= 0; s -= 8)
        v.push_back(uint8_t(x >> s));
}

inline void PngTestPut16(std::vector<uint8_t>& v, uint32_t x)
{
    v.push_back(uint8_t(x >> 8));
    v.push_back(uint8_t(x));
}

inline std::vector<uint8_t> ReadPngTestFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray b = f.readAll();
    return std::vector<uint8_t>(b.begin(), b.end());
}

inline bool WritePngTestFile(const QString& path, const std::vector<uint8_t>& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) == qint64(bytes.size());
}

// The chunks after the signature; empty when the signature is wrong. Stops at a chunk cut by the end.
inline std::vector<TPngTestChunk> ParsePngTestChunks(const std::vector<uint8_t>& bytes)
{
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<TPngTestChunk> chunks;
    if (bytes.size() < 8 || std::memcmp(bytes.data(), signature, 8) != 0)
        return chunks;
    size_t at = 8;
    while (at + 12 <= bytes.size()) {
        const uint32_t length = PngTestU32(&bytes[at]);
        if (uint64_t(at) + 12 + length > bytes.size())
            break;
        TPngTestChunk c;
        c.type.assign(reinterpret_cast<const char*>(&bytes[at + 4]), 4);
        c.data.assign(bytes.begin() + long(at) + 8, bytes.begin() + long(at + 8 + length));
        const uint32_t crc = uint32_t(crc32(0, &bytes[at + 4], uInt(length + 4)));
        c.crcOk = crc == PngTestU32(&bytes[at + 8 + length]);
        chunks.push_back(std::move(c));
        at += 12 + length;
    }
    return chunks;
}

// Foreign files chunk by chunk.
struct CPngTestBuilder {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(8, 0);

    CPngTestBuilder()
    {
        static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
        std::memcpy(bytes.data(), signature, 8);
    }

    CPngTestBuilder& Chunk(const char* type, const std::vector<uint8_t>& data)
    {
        std::vector<uint8_t> body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        PngTestPut32(bytes, uint32_t(data.size()));
        bytes.insert(bytes.end(), body.begin(), body.end());
        PngTestPut32(bytes, uint32_t(crc32(0, body.data(), uInt(body.size()))));
        return *this;
    }
    CPngTestBuilder& Ihdr(uint32_t w, uint32_t h, int colourType = 6, int depth = 8, int interlace = 0)
    {
        std::vector<uint8_t> d;
        PngTestPut32(d, w);
        PngTestPut32(d, h);
        d.insert(d.end(), {uint8_t(depth), uint8_t(colourType), 0, 0, uint8_t(interlace)});
        return Chunk("IHDR", d);
    }
    CPngTestBuilder& Actl(uint32_t frames, uint32_t plays = 0)
    {
        std::vector<uint8_t> d;
        PngTestPut32(d, frames);
        PngTestPut32(d, plays);
        return Chunk("acTL", d);
    }
    CPngTestBuilder& Fctl(uint32_t seq, uint32_t w, uint32_t h, uint32_t x, uint32_t y, int num = 1, int den = 10,
                          int dispose = 0, int blend = 0)
    {
        std::vector<uint8_t> d;
        for (uint32_t v : {seq, w, h, x, y})
            PngTestPut32(d, v);
        PngTestPut16(d, uint32_t(num));
        PngTestPut16(d, uint32_t(den));
        d.push_back(uint8_t(dispose));
        d.push_back(uint8_t(blend));
        return Chunk("fcTL", d);
    }
    CPngTestBuilder& Idat(const std::vector<uint8_t>& stream) { return Chunk("IDAT", stream); }
    CPngTestBuilder& Fdat(uint32_t seq, const std::vector<uint8_t>& stream)
    {
        std::vector<uint8_t> d;
        PngTestPut32(d, seq);
        d.insert(d.end(), stream.begin(), stream.end());
        return Chunk("fdAT", d);
    }
    CPngTestBuilder& Iend() { return Chunk("IEND", {}); }
    bool WriteTo(const QString& path) const { return WritePngTestFile(path, bytes); }
};

// A zlib stream of the bytes.
inline std::vector<uint8_t> PngTestDeflate(const std::vector<uint8_t>& raw)
{
    std::vector<uint8_t> out(raw.size() + raw.size() / 8 + 1024);
    int length = 0;
    if (!ZlibCompress(raw.data(), int(raw.size()), out.data(), length, int(out.size())))
        return {};
    out.resize(size_t(length));
    return out;
}

// PNG's forward filters: rows of rowBytes bytes (bpp per pixel) with the filter of each row taken from
// filters (cycled); gives the filter byte and the filtered bytes of every row.
inline std::vector<uint8_t> PngTestFilterRows(const std::vector<uint8_t>& raw, int rowBytes, int bpp,
                                              const std::vector<int>& filters)
{
    const size_t rows = raw.size() / size_t(rowBytes);
    std::vector<uint8_t> out;
    std::vector<uint8_t> zero(size_t(rowBytes), 0);
    for (size_t y = 0; y < rows; ++y) {
        const uint8_t* row = &raw[y * size_t(rowBytes)];
        const uint8_t* up = y ? &raw[(y - 1) * size_t(rowBytes)] : zero.data();
        const int f = filters[y % filters.size()];
        out.push_back(uint8_t(f));
        for (int i = 0; i < rowBytes; ++i) {
            const int a = i >= bpp ? row[i - bpp] : 0, b = up[i], c = i >= bpp ? up[i - bpp] : 0;
            int pred = 0;
            if (f == 1)
                pred = a;
            else if (f == 2)
                pred = b;
            else if (f == 3)
                pred = (a + b) / 2;
            else if (f == 4) {
                const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
                pred = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
            }
            out.push_back(uint8_t(row[i] - pred));
        }
    }
    return out;
}

// Rows of RGBA bytes of 0xAARRGGBB pixels with filter 0, deflated.
inline std::vector<uint8_t> PngTestRgbaStream(const std::vector<uint32_t>& pixels, int w)
{
    std::vector<uint8_t> raw;
    for (size_t i = 0; i < pixels.size(); ++i) {
        if (i % size_t(w) == 0)
            raw.push_back(0);
        const uint32_t c = pixels[i];
        raw.insert(raw.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), uint8_t(c >> 24)});
    }
    return PngTestDeflate(raw);
}

// Rows of samples (channels per pixel, each below 2^depth) packed as PNG stores them: bits from the most
// significant one, 16-bit samples big-endian, every row starting on a byte; no filter bytes.
inline std::vector<uint8_t> PngTestPackRows(const std::vector<uint16_t>& samples, int w, int h, int channels,
                                            int depth)
{
    std::vector<uint8_t> out;
    for (int y = 0; y < h; ++y) {
        const size_t rowStart = out.size();
        int bit = 0;
        for (int i = 0; i < w * channels; ++i) {
            const uint16_t v = samples[size_t(y) * size_t(w * channels) + size_t(i)];
            if (depth == 16) {
                PngTestPut16(out, v);
            } else if (depth == 8) {
                out.push_back(uint8_t(v));
            } else {
                if (bit % 8 == 0)
                    out.push_back(0);
                out[rowStart + size_t(bit / 8)] |= uint8_t(v << (8 - depth - bit % 8));
                bit += depth;
            }
        }
    }
    return out;
}

// A grey (colour type 0) or RGB (2) picture of the depth with the tRNS colour key (one sample per channel,
// 16 bits each): rows of rowBytes packed bytes, filter 0.
inline std::vector<uint8_t> PngTestKeyedFile(int colourType, int depth, uint32_t w, uint32_t h, int rowBytes,
                                             const std::vector<uint8_t>& packedRows, const std::vector<uint32_t>& key)
{
    std::vector<uint8_t> raw, trns;
    for (size_t i = 0; i < packedRows.size(); ++i) {
        if (i % size_t(rowBytes) == 0)
            raw.push_back(0);
        raw.push_back(packedRows[i]);
    }
    for (uint32_t k : key)
        PngTestPut16(trns, k);
    return CPngTestBuilder().Ihdr(w, h, colourType, depth).Chunk("tRNS", trns).Idat(PngTestDeflate(raw)).Iend().bytes;
}
