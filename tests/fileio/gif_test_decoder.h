/*
 * Turns the bytes of a GIF89a file into its header fields, loop setting and decoded frames, so
 * that tests can check what is really stored. The parser walks the blocks in order with one shared
 * position and hands the joined sub-blocks of an image to the LZW decoder. A graphic control
 * extension is held back until the image that follows it. The first error ends the walk while the
 * frames finished before it stay in the result, so check Ok() before using them.
 */
#pragma once
// A small GIF reader for the tests: the blocks of a file as written, and each frame's LZW data decoded to
// its indices, with the clear codes counted.

#include <QFile>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

// The transparent index is stored whatever the flag bit in gcePacked says. The indices of an
// interlaced frame stay in stream order, and their number is not compared with width times height.
struct TGifTestFrame {
    size_t gceOffset = 0;
    int gcePacked = -1;  // -1: no graphic control extension
    int delay = 0;
    int transparent = -1;
    int left = 0, top = 0, width = 0, height = 0;
    int descriptorPacked = 0;
    std::vector<uint8_t> table;  // the local colour table, 3 bytes per entry
    int minCodeSize = 0;
    std::vector<uint8_t> indices;
    int clears = 0;  // clear codes after the first one, the one before the end included
};

struct TGifTestFile {
    std::string error;  // empty when the file parsed whole
    int width = 0, height = 0, packed = 0;
    std::vector<uint8_t> globalTable;
    bool loop = false;
    int loopCount = -1;
    std::vector<TGifTestFrame> frames;

    bool Ok() const { return error.empty(); }
    // Channel c of index i in frame f's table.
    int Colour(size_t f, int i, int c) const { return frames[f].table[size_t(i) * 3 + size_t(c)]; }
};

// A file that cannot be opened gives an empty vector, which the parser then reports as a missing
// header.
inline std::vector<uint8_t> ReadGifTestBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray a = f.readAll();
    return std::vector<uint8_t>(a.begin(), a.end());
}

// Decodes the LZW stream into indices; false on a code the decoder cannot know.
inline bool DecodeGifTestLzw(const std::vector<uint8_t>& data, int minCodeSize, std::vector<uint8_t>& out,
                             int& clears)
{
    const int clear = 1 << minCodeSize, end = clear + 1;
    // A prefix of -1 ends a string, so expand stops after one step for a plain index.
    std::vector<int> prefix(4096, -1);
    std::vector<uint8_t> suffix(4096);
    for (int i = 0; i < clear; ++i)
        suffix[size_t(i)] = uint8_t(i);
    int codeSize = minCodeSize + 1, next = clear + 2, previous = -1;
    size_t bit = 0;
    bool started = false;
    std::vector<uint8_t> string;
    const auto expand = [&](int code) {
        string.clear();
        for (int c = code; c >= 0; c = prefix[size_t(c)])
            string.insert(string.begin(), suffix[size_t(c)]);
    };
    for (;;) {
        // Data that runs out before an end code is a failure. Bits are taken lowest first: codes 4
        // and 1 at 3 bits make the byte 12.
        if (bit + size_t(codeSize) > data.size() * 8)
            return false;
        int code = 0;
        for (int k = 0; k < codeSize; ++k, ++bit)
            code |= ((data[bit / 8] >> (bit % 8)) & 1) << k;
        if (code == clear) {
            if (started)
                ++clears;
            started = true;
            codeSize = minCodeSize + 1;
            next = clear + 2;
            previous = -1;
            continue;
        }
        if (code == end)
            return true;
        // The first code after a clear has no predecessor, so it must be a plain index and adds no
        // table entry.
        if (previous < 0) {
            if (code >= clear)
                return false;
            out.push_back(uint8_t(code));
            previous = code;
            continue;
        }
        uint8_t head = 0;
        if (code < next) {
            expand(code);
            head = string[0];
        } else if (code == next) {
            // The code about to be defined: its string is the previous one plus that string's own
            // first index. With a minimum code size of 2, the codes 4, 1, 6 give the indices 1, 1,
            // 1.
            expand(previous);
            head = string[0];
            string.push_back(head);
        } else {
            return false;
        }
        out.insert(out.end(), string.begin(), string.end());
        if (next < 4096) {
            prefix[size_t(next)] = previous;
            suffix[size_t(next)] = head;
            ++next;
            // The size grows as soon as the next free code needs another bit: from code 6 at 3
            // bits, two new entries make next 8 and the size 4. It stops at 12, and a full table
            // stays as it is until a clear.
            if (next == (1 << codeSize) && codeSize < 12)
                ++codeSize;
        }
        previous = code;
    }
}

inline TGifTestFile ParseGifTestFile(const std::vector<uint8_t>& b)
{
    TGifTestFile file;
    size_t at = 0;
    const auto need = [&](size_t n) { return at + n <= b.size(); };
    const auto le16 = [&](size_t p) { return int(b[p]) | int(b[p + 1]) << 8; };
    if (!need(13) || std::string(b.begin(), b.begin() + 6) != "GIF89a") {
        file.error = "no GIF89a header";
        return file;
    }
    file.width = le16(6);
    file.height = le16(8);
    file.packed = b[10];
    at = 13;
    if (file.packed & 0x80) {
        // The low three bits give the table size: 0x81 means 3 << 2, which is 12 bytes for four
        // colours.
        const size_t n = size_t(3) << ((file.packed & 7) + 1);
        if (!need(n)) {
            file.error = "short global table";
            return file;
        }
        file.globalTable.assign(b.begin() + long(at), b.begin() + long(at + n));
        at += n;
    }
    TGifTestFrame pending;
    // Reads length-prefixed chunks up to the zero length and leaves the position just after it. A
    // null target skips the data.
    const auto subBlocks = [&](std::vector<uint8_t>* data) {
        while (need(1)) {
            const size_t n = b[at++];
            if (n == 0)
                return true;
            if (!need(n))
                return false;
            if (data)
                data->insert(data->end(), b.begin() + long(at), b.begin() + long(at + n));
            at += n;
        }
        return false;
    };
    while (need(1)) {
        const int kind = b[at];
        // The trailer is the one way out without an error; bytes after it are not looked at.
        if (kind == 0x3B)
            return file;
        if (kind == 0x21 && need(2)) {
            const int label = b[at + 1];
            if (label == 0xF9) {
                if (!need(8) || b[at + 2] != 4) {
                    file.error = "bad graphic control extension";
                    return file;
                }
                pending.gceOffset = at;
                pending.gcePacked = b[at + 3];
                pending.delay = le16(at + 4);
                pending.transparent = b[at + 6];
                at += 8;
                continue;
            }
            // The loop count is read ahead without moving the position, because the general skip
            // below still has to walk the same sub-blocks.
            if (label == 0xFF && need(19) && std::string(b.begin() + long(at) + 3, b.begin() + long(at) + 14) == "NETSCAPE2.0") {
                file.loop = true;
                file.loopCount = le16(at + 16);
            }
            at += 2;
            if (!subBlocks(nullptr)) {
                file.error = "cut extension";
                return file;
            }
            continue;
        }
        if (kind == 0x2C && need(10)) {
            TGifTestFrame frame = pending;
            // Reset so that a control extension applies to one frame.
            pending = TGifTestFrame();
            frame.left = le16(at + 1);
            frame.top = le16(at + 3);
            frame.width = le16(at + 5);
            frame.height = le16(at + 7);
            frame.descriptorPacked = b[at + 9];
            at += 10;
            if (frame.descriptorPacked & 0x80) {
                const size_t n = size_t(3) << ((frame.descriptorPacked & 7) + 1);
                if (!need(n)) {
                    file.error = "short local table";
                    return file;
                }
                frame.table.assign(b.begin() + long(at), b.begin() + long(at + n));
                at += n;
            }
            if (!need(1)) {
                file.error = "no code size";
                return file;
            }
            frame.minCodeSize = b[at++];
            std::vector<uint8_t> data;
            // The size is checked before the decoder runs. At 11 the first codes already have 12
            // bits, the widest the decoder grows to.
            if (!subBlocks(&data) || frame.minCodeSize < 1 || frame.minCodeSize > 11 ||
                !DecodeGifTestLzw(data, frame.minCodeSize, frame.indices, frame.clears)) {
                file.error = "bad image data";
                return file;
            }
            file.frames.push_back(frame);
            continue;
        }
        // An image descriptor cut short ends up here as well.
        file.error = "unknown block " + std::to_string(kind) + " at " + std::to_string(at);
        return file;
    }
    file.error = "no trailer";
    return file;
}
