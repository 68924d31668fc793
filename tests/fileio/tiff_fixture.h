#pragma once
// A small TIFF writer for tests and fuzz seeds (the program writes no TIFF): header "II", 42, 8, the directory
// at offset 8 with its entries in ascending tag order and a zero next-directory offset, then the entries'
// out-of-line values, then the pixel rows as one strip.

#include <QByteArray>

#include <algorithm>
#include <cstdint>
#include <vector>

class CTiffFixture {
public:
    enum : uint16_t { kByte = 1, kShort = 3, kLong = 4, kRational = 5 };
    enum : uint16_t {
        kWidth = 256,
        kLength = 257,
        kBitsPerSample = 258,
        kCompression = 259,
        kPhotometric = 262,
        kStripOffsets = 273,
        kSamplesPerPixel = 277,
        kRowsPerStrip = 278,
        kStripByteCounts = 279,
        kXResolution = 282,
        kYResolution = 283,
    };

    // An entry whose value field holds value.
    CTiffFixture& Set(uint16_t tag, uint16_t type, uint32_t count, uint32_t value)
    {
        Entry& e = At(tag);
        e = Entry{tag, type, count, value, QByteArray(), false};
        return *this;
    }
    // An entry whose value field is the offset of data, laid out after the directory.
    CTiffFixture& SetData(uint16_t tag, uint16_t type, uint32_t count, const QByteArray& data)
    {
        Entry& e = At(tag);
        e = Entry{tag, type, count, 0, data, false};
        return *this;
    }
    // StripOffsets with count 1 pointing at the pixel rows, and their byte count.
    CTiffFixture& SetStrip(const QByteArray& rows)
    {
        pixels = rows;
        At(kStripOffsets) = Entry{kStripOffsets, kLong, 1, 0, QByteArray(), true};
        return Set(kStripByteCounts, kLong, 1, uint32_t(rows.size()));
    }
    CTiffFixture& SetRational(uint16_t tag, int32_t numerator, int32_t denominator)
    {
        QByteArray data;
        Le(data, uint32_t(numerator), 4);
        Le(data, uint32_t(denominator), 4);
        return SetData(tag, kRational, 1, data);
    }
    CTiffFixture& Remove(uint16_t tag)
    {
        entries.erase(std::remove_if(entries.begin(), entries.end(), [tag](const Entry& e) { return e.tag == tag; }),
                      entries.end());
        return *this;
    }

    QByteArray Bytes() const
    {
        std::vector<Entry> sorted = entries;
        std::sort(sorted.begin(), sorted.end(), [](const Entry& a, const Entry& b) { return a.tag < b.tag; });
        QByteArray out("II", 2);
        Le(out, 42, 2);
        Le(out, 8, 4);
        const uint32_t dataStart = uint32_t(8 + 2 + 12 * sorted.size() + 4);
        uint32_t at = dataStart;
        QByteArray data;
        for (const Entry& e : sorted)
            if (!e.data.isEmpty()) {
                data.append(e.data);
                at += uint32_t(e.data.size());
            }
        const uint32_t pixelOffset = at;
        Le(out, uint32_t(sorted.size()), 2);
        at = dataStart;
        for (const Entry& e : sorted) {
            Le(out, e.tag, 2);
            Le(out, e.type, 2);
            Le(out, e.count, 4);
            if (!e.data.isEmpty()) {
                Le(out, at, 4);
                at += uint32_t(e.data.size());
            } else {
                Le(out, e.atPixels ? pixelOffset : e.value, 4);
            }
        }
        Le(out, 0, 4);
        out.append(data);
        out.append(pixels);
        return out;
    }

    // Baseline files of the three kinds the reader takes; rows as stored in the file.
    static CTiffFixture Rgb(int w, int h, const QByteArray& rows)
    {
        QByteArray bits;
        for (int i = 0; i < 3; ++i)
            Le(bits, 8, 2);
        CTiffFixture f;
        f.Common(w, h, 2).SetData(kBitsPerSample, kShort, 3, bits).Set(kSamplesPerPixel, kShort, 1, 3);
        f.SetStrip(rows);
        return f;
    }
    static CTiffFixture Grey(int w, int h, const QByteArray& rows, int photometric)
    {
        CTiffFixture f;
        f.Common(w, h, photometric).Set(kBitsPerSample, kShort, 1, 8).Set(kSamplesPerPixel, kShort, 1, 1);
        f.SetStrip(rows);
        return f;
    }
    static CTiffFixture Bilevel(int w, int h, const QByteArray& rows, int photometric)
    {
        CTiffFixture f;
        f.Common(w, h, photometric).Set(kBitsPerSample, kShort, 1, 1).Set(kSamplesPerPixel, kShort, 1, 1);
        f.SetStrip(rows);
        return f;
    }

    static void Le(QByteArray& b, uint32_t v, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            b.append(char((v >> (8 * i)) & 0xFF));
    }

private:
    struct Entry {
        uint16_t tag;
        uint16_t type;
        uint32_t count;
        uint32_t value;
        QByteArray data;
        bool atPixels;
    };

    Entry& At(uint16_t tag)
    {
        for (Entry& e : entries)
            if (e.tag == tag)
                return e;
        entries.push_back(Entry{tag, 0, 0, 0, QByteArray(), false});
        return entries.back();
    }

    CTiffFixture& Common(int w, int h, int photometric)
    {
        Set(kWidth, kLong, 1, uint32_t(w)).Set(kLength, kLong, 1, uint32_t(h)).Set(kCompression, kShort, 1, 1);
        Set(kPhotometric, kShort, 1, uint32_t(photometric)).Set(kRowsPerStrip, kLong, 1, uint32_t(h));
        return *this;
    }

    std::vector<Entry> entries;
    QByteArray pixels;
};
