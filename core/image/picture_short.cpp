#include "core/image/picture_short.h"

#include <QIODevice>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// The bytes of a device through a window of its own; the device's position is kept.
class CByteWindow {
public:
    explicit CByteWindow(QIODevice& device) : m_device(device), m_size(device.size()) {}

    qint64 size() const { return m_size; }
    // The byte at pos, or -1 past the end.
    int at(qint64 pos)
    {
        if (pos < 0 || pos >= m_size)
            return -1;
        if (pos < m_base || pos >= m_base + m_bytes.size()) {
            const qint64 was = m_device.pos();
            m_bytes.clear();
            if (m_device.seek(pos))
                m_bytes = m_device.read(kWindow);
            m_device.seek(was);
            m_base = pos;
            if (m_bytes.isEmpty())
                return -1;
        }
        return uchar(m_bytes[int(pos - m_base)]);
    }
    // Little- and big-endian words at pos, or -1 when the file ends first.
    qint64 le(qint64 pos, int bytes)
    {
        qint64 v = 0;
        for (int i = bytes - 1; i >= 0; --i) {
            const int b = at(pos + i);
            if (b < 0)
                return -1;
            v = v << 8 | b;
        }
        return v;
    }
    qint64 be(qint64 pos, int bytes)
    {
        qint64 v = 0;
        for (int i = 0; i < bytes; ++i) {
            const int b = at(pos + i);
            if (b < 0)
                return -1;
            v = v << 8 | b;
        }
        return v;
    }

private:
    static constexpr int kWindow = 1 << 16;
    QIODevice& m_device;
    qint64 m_size;
    qint64 m_base = 0;
    QByteArray m_bytes;
};

// ---- BMP ----

struct TBmpLayout {
    bool read = false;  // a header Qt reads
    bool cut = false;   // the file ends inside the header, the masks or the palette
    int width = 0, height = 0, bits = 0;
    bool topDown = false;
    qint64 compression = 0;
    qint64 pixelsAt = 0;  // where Qt reads the first pixel, from the picture's start
    qint64 size = 0;      // the bytes from the picture's start
};

TBmpLayout BmpLayout(CByteWindow& w, qint64 start)
{
    TBmpLayout l;
    l.size = w.size() - start;
    if (w.at(start) != 'B' || w.at(start + 1) != 'M')
        return l;
    const qint64 headerSize = w.le(start + 14, 4);
    const bool os2 = headerSize == 12;
    if (headerSize >= 0 && !BmpHeaderFormKnown(headerSize))
        return l;
    if (headerSize < 0 || l.size < 14 + headerSize) {
        l.cut = true;
        return l;
    }
    // An OS/2 header's sides are 16-bit, as Qt reads them.
    l.width = os2 ? int(int16_t(w.le(start + 18, 2))) : int(int32_t(w.le(start + 18, 4)));
    const int height = os2 ? int(int16_t(w.le(start + 20, 2))) : int(int32_t(w.le(start + 22, 4)));
    l.bits = int(w.le(start + (os2 ? 24 : 28), 2));
    l.compression = os2 ? 0 : w.le(start + 30, 4);
    if (l.width <= 0 || height == 0 || height == INT32_MIN)
        return l;
    l.topDown = height < 0;
    l.height = l.topDown ? -height : height;
    // The masks of bit fields follow a 40-byte header and are inside the longer ones; then the palette.
    qint64 at = 14 + headerSize + (headerSize == 40 && l.compression == 3 && (l.bits == 16 || l.bits == 32) ? 12 : 0);
    if (l.bits == 1 || l.bits == 4 || l.bits == 8) {
        const qint64 counted = os2 ? 0 : w.le(start + 46, 4);
        const qint64 colours = counted > 0 ? counted : qint64(1) << l.bits;
        if (colours > 256)
            return l;
        at += colours * (os2 ? 3 : 4);
    }
    // Qt refuses a file that ends inside its palette or right after it.
    if (at >= l.size) {
        l.cut = true;
        return l;
    }
    const qint64 offset = int32_t(w.le(start + 10, 4));
    l.pixelsAt = offset > at ? offset : at;
    l.read = true;
    return l;
}

// The run-length codes from from on end before their end code or the picture's last row (as Qt reads
// them: a count and a value, or 0 and an escape: 0 the row's end, 1 the picture's, 2 a jump, more a row of
// literal pixels padded to 2 bytes).
bool BmpRunsEndEarly(CByteWindow& w, qint64 from, int rows, bool fourBits)
{
    qint64 p = from;
    int y = 0;
    while (y < rows) {
        const int count = w.at(p), code = w.at(p + 1);
        p += 2;
        if (count < 0 || code < 0)
            return true;
        if (count > 0)
            continue;
        if (code == 1)
            return false;
        if (code == 0) {
            ++y;
        } else if (code == 2) {
            const int dy = w.at(p + 1);
            if (dy < 0)
                return true;
            y = std::min(y + dy, rows - 1);
            p += 2;
        } else {
            const qint64 bytes = fourBits ? (code + 1) / 2 : code;
            if (w.at(p + bytes - 1) < 0)
                return true;
            p += bytes + (bytes & 1);
        }
    }
    return false;
}

TPictureShortfall PlanBmp(CByteWindow& w, qint64 start, const TBmpLayout& l)
{
    TPictureShortfall plan;
    if (!l.read)
        return plan;
    plan.width = l.width;
    plan.height = l.height;
    plan.topDown = l.topDown;
    if (l.compression == 0 || l.compression == 3) {
        const qint64 stride = (qint64(l.width) * l.bits + 31) / 32 * 4;
        if (stride <= 0)
            return plan;
        // A row is held once its pixel bytes are in the file; the padding of the last one may be missing.
        const qint64 rowBytes = (qint64(l.width) * l.bits + 7) / 8;
        const qint64 bytes = std::max<qint64>(0, l.size - l.pixelsAt);
        const qint64 whole = std::min<qint64>(l.height, bytes / stride);
        const qint64 held = whole < l.height && bytes % stride >= rowBytes ? whole + 1 : whole;
        if (held > whole)
            plan.padBytes = stride - bytes % stride;
        if (held < l.height) {
            plan.kind = TPictureShortfall::EKind::BmpRows;
            plan.endsEarly = true;
            plan.heldRows = int(held);
        }
    } else if ((l.compression == 1 && l.bits == 8) || (l.compression == 2 && l.bits == 4)) {
        plan.kind = TPictureShortfall::EKind::BmpRuns;
        plan.endsEarly = BmpRunsEndEarly(w, start + l.pixelsAt, l.height, l.bits == 4);
    }
    return plan;
}

// ---- GIF ----

struct TGifFrame {
    bool found = false;  // the first image descriptor
    bool cut = false;    // the file ends before the first frame's data does
    qint64 flagsAt = -1;
    int top = 0, height = 0;
};

// Sub-blocks from p on up to the empty one: the offset after it, or -1 when the file ends first.
qint64 GifSkipBlocks(CByteWindow& w, qint64 p)
{
    for (;;) {
        const int n = w.at(p);
        if (n < 0)
            return -1;
        p += 1 + n;
        if (n == 0)
            return p;
    }
}

TGifFrame GifFirstFrame(CByteWindow& w, qint64 start)
{
    TGifFrame f;
    const int screenFlags = w.at(start + 10);
    if (w.at(start) != 'G' || w.at(start + 1) != 'I' || w.at(start + 2) != 'F')
        return f;
    if (screenFlags < 0 || w.at(start + 12) < 0) {
        f.cut = true;
        return f;
    }
    qint64 p = start + 13 + (screenFlags & 0x80 ? 3 << ((screenFlags & 7) + 1) : 0);
    for (;;) {
        const int b = w.at(p);
        if (b < 0) {
            f.cut = true;
            return f;
        }
        if (b == 0x21) {
            p = GifSkipBlocks(w, p + 2);
        } else if (b == 0x2C) {
            const int flags = w.at(p + 9);
            if (flags < 0) {
                f.cut = true;
                return f;
            }
            f.found = true;
            f.top = int(w.le(p + 3, 2));
            f.height = int(w.le(p + 7, 2));
            if (flags & 0x40)
                f.flagsAt = p + 9;
            p += 10 + (flags & 0x80 ? 3 << ((flags & 7) + 1) : 0);
            // The LZW code size, then the data.
            f.cut = w.at(p) < 0 || GifSkipBlocks(w, p + 1) < 0;
            return f;
        } else {
            return f;
        }
        if (p < 0) {
            f.cut = true;
            return f;
        }
    }
}

// The row of an interlaced frame of height rows that is the index-th in stream order's place: passes of
// every 8th row from 0, every 8th from 4, every 4th from 2, every 2nd from 1.
int GifStreamIndexOfRow(int row, int rows)
{
    const int pass1 = (rows + 7) / 8, pass2 = (rows + 3) / 8, pass3 = (rows + 1) / 4;
    if (row % 8 == 0)
        return row / 8;
    if (row % 8 == 4)
        return pass1 + row / 8;
    if (row % 4 == 2)
        return pass1 + pass2 + row / 4;
    return pass1 + pass2 + pass3 + row / 2;
}

// ---- PNG and JPEG, for refusals ----

bool PngEndsEarly(CByteWindow& w, qint64 start)
{
    qint64 p = start + 8;
    for (;;) {
        const qint64 length = w.be(p, 4);
        if (length < 0 || w.at(p + 7) < 0)
            return true;
        if (length > 0x7FFFFFFF)
            return false;
        if (w.at(p + 12 + length - 1) < 0)
            return true;
        if (w.at(p + 4) == 'I' && w.at(p + 5) == 'E' && w.at(p + 6) == 'N' && w.at(p + 7) == 'D')
            return false;
        p += 12 + length;
    }
}

bool JpegEndsEarly(CByteWindow& w, qint64 start)
{
    qint64 p = start + 2;
    for (;;) {
        if (w.at(p) < 0)
            return true;
        if (w.at(p) != 0xFF)
            return false;
        while (w.at(p) == 0xFF)
            ++p;
        const int marker = w.at(p++);
        if (marker < 0)
            return true;
        if (marker == 0xD9)
            return false;
        if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01)
            continue;
        const qint64 length = w.be(p, 2);
        if (length < 0 || w.at(p + length - 1) < 0)
            return true;
        p += length;
        if (marker != 0xDA)
            continue;
        // The scan's data up to the next marker (0xFF 0x00 is a data byte, restarts belong to the scan).
        for (;;) {
            const int b = w.at(p);
            if (b < 0)
                return true;
            if (b == 0xFF) {
                const int next = w.at(p + 1);
                if (next < 0)
                    return true;
                if (next != 0x00 && !(next >= 0xD0 && next <= 0xD7))
                    break;
                ++p;
            }
            ++p;
        }
    }
}

}  // namespace

TPictureShortfall PlanPictureShortfall(QIODevice& device, qint64 start, const QByteArray& format)
{
    TPictureShortfall plan;
    if (device.isSequential() || start < 0)
        return plan;
    CByteWindow w(device);
    if (format == "bmp")
        return PlanBmp(w, start, BmpLayout(w, start));
    if (format != "gif")
        return plan;
    const TGifFrame frame = GifFirstFrame(w, start);
    if (frame.found && frame.cut) {
        plan.kind = TPictureShortfall::EKind::Gif;
        plan.endsEarly = true;
        plan.gifFlagsAt = frame.flagsAt;
        plan.frameTop = frame.top;
        plan.frameHeight = frame.height;
    }
    return plan;
}

bool PictureFileEndsEarly(QIODevice& device, qint64 start, const QByteArray& format)
{
    if (device.isSequential() || start < 0)
        return false;
    CByteWindow w(device);
    if (format == "png")
        return PngEndsEarly(w, start);
    if (format == "jpeg" || format == "jpg")
        return JpegEndsEarly(w, start);
    if (format == "gif")
        return GifFirstFrame(w, start).cut;
    if (format == "bmp") {
        const TBmpLayout layout = BmpLayout(w, start);
        return layout.cut || PlanBmp(w, start, layout).endsEarly;
    }
    return false;
}

QByteArray PictureFormatOfBytes(const QByteArray& head)
{
    if (head.startsWith("\x89PNG"))
        return "png";
    if (head.startsWith("\xFF\xD8"))
        return "jpeg";
    if (head.startsWith("GIF8"))
        return "gif";
    if (head.startsWith("BM"))
        return "bmp";
    return QByteArray();
}

QImage PictureRunsCanvas(const TPictureShortfall& plan, uint8_t fill)
{
    QImage image(plan.width, plan.height, QImage::Format_Indexed8);
    if (!image.isNull())
        image.fill(uint(fill));
    return image;
}

void ClearPixelsNotHeld(const TPictureShortfall& plan, const QImage& other, QImage& image)
{
    using EKind = TPictureShortfall::EKind;
    if (image.isNull() || plan.kind == EKind::None)
        return;
    if (plan.kind == EKind::Gif) {
        // Qt's colours are opaque: a pixel it did not reach is 0, transparent as ARGB32.
        if (image.format() == QImage::Format_RGB32)
            image.reinterpretAsFormat(QImage::Format_ARGB32);
        if (other.isNull())
            return;
        QImage sequential = other;
        if (sequential.format() == QImage::Format_RGB32)
            sequential.reinterpretAsFormat(QImage::Format_ARGB32);
        if (sequential.size() != image.size() || sequential.format() != image.format())
            return;
        const int rows = std::min(plan.frameHeight, image.height() - plan.frameTop);
        for (int r = 0; r < rows; ++r) {
            const int from = plan.frameTop + GifStreamIndexOfRow(r, plan.frameHeight);
            if (from < image.height())
                std::memcpy(image.scanLine(plan.frameTop + r), sequential.constScanLine(from),
                            size_t(image.bytesPerLine()));
        }
        return;
    }
    if (image.width() != plan.width || image.height() != plan.height)
        return;
    if (plan.kind == EKind::BmpRows) {
        if (image.format() != QImage::Format_ARGB32)
            image = image.convertToFormat(QImage::Format_ARGB32);
        const int lost = plan.height - plan.heldRows;
        const int first = plan.topDown ? plan.heldRows : 0;
        for (int y = first; y < first + lost; ++y)
            std::memset(image.scanLine(y), 0, size_t(image.bytesPerLine()));
        return;
    }
    // Run-length codes: the indices of both decodes, compared row by row.
    if (other.size() != image.size() || other.format() != QImage::Format_Indexed8 ||
        image.format() != QImage::Format_Indexed8)
        return;
    QImage shown;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* a = image.constScanLine(y);
        const uchar* b = other.constScanLine(y);
        if (std::memcmp(a, b, size_t(image.width())) == 0)
            continue;
        if (shown.isNull())
            shown = image.convertToFormat(QImage::Format_ARGB32);
        uint32_t* row = reinterpret_cast<uint32_t*>(shown.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (a[x] != b[x])
                row[x] = 0;
    }
    if (!shown.isNull())
        image = shown;
}
