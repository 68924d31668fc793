#pragma once
// Pictures whose file ends before the pixels its header tells, and the pixels Qt's readers leave unset
// there. Each pixel the file does not hold becomes transparent (0x00000000).
//   - BMP, uncompressed: Qt stops at the first row the file does not hold whole and leaves that row and the
//     rest as the memory was. The rows held are counted from the header, a row once its pixel bytes are in
//     the file (its padding may be missing); a bottom-up file (positive height) loses its top rows, a
//     top-down one its bottom rows.
//   - BMP, run-length coded: Qt leaves every pixel no code reaches unset (skipped by a jump, after the end
//     code, or after the end of the file). The picture is decoded a second time over another fill: the
//     pixels that differ are the unset ones.
//   - GIF cut short in its first frame: Qt leaves the pixels it did not reach 0 (opaque black in a picture
//     without transparency), and in an interlaced frame copies the rows above into the rows of the passes
//     it did not reach. An interlaced frame is decoded a second time in stream order (its interlace bit
//     cleared) and its rows put in place.
// Qt refuses PNG files cut short; libjpeg fills the part of a JPEG file that is missing with grey.

#include <QByteArray>
#include <QImage>
#include <QtGlobal>

class QIODevice;

struct TPictureShortfall {
    enum class EKind { None, BmpRows, BmpRuns, Gif };
    EKind kind = EKind::None;
    bool endsEarly = false;  // the file ends before the pixels its header tells
    int width = 0, height = 0;
    // BmpRows: the rows the file holds (their pixel bytes, if not all their padding), counted in file order.
    int heldRows = 0;
    // An uncompressed BMP whose file ends inside the padding of its last row held: the zero bytes that make
    // the row whole for Qt, which reads whole padded rows only.
    qint64 padBytes = 0;
    bool topDown = false;
    // Gif: the interlaced frame's flags byte (-1: not interlaced) and the rows the frame covers.
    qint64 gifFlagsAt = -1;
    int frameTop = 0, frameHeight = 0;
};

// What the picture of the format ("bmp", "gif") that starts at start on the device, as Qt is to read it,
// lacks: nothing for other formats, a sequential device or a file that holds every pixel (a run-length
// coded BMP is always decoded twice). Leaves the device's position as it was.
TPictureShortfall PlanPictureShortfall(QIODevice& device, qint64 start, const QByteArray& format);
// The file ends before the end of the structure its format ("png", "jpeg", "gif", "bmp") needs: a PNG's
// chunks up to IEND, a JPEG's segments and scan data up to EOI, a GIF's first frame, a BMP's header,
// palette and pixels. False for other formats or a sequential device.
bool PictureFileEndsEarly(QIODevice& device, qint64 start, const QByteArray& format);
// A BMP header size of a form written: OS/2 1.x (12), Windows 3 (40), its versions 2 and 3 (52 and 56 with
// the masks), OS/2 2.x (64), Windows versions 4 and 5 (108, 124).
inline bool BmpHeaderFormKnown(qint64 size)
{
    return size == 12 || size == 40 || size == 52 || size == 56 || size == 64 || size == 108 || size == 124;
}
// The format a file's first bytes tell ("png", "jpeg", "gif", "bmp"), or empty.
QByteArray PictureFormatOfBytes(const QByteArray& head);

// The picture to decode a BmpRuns plan's file into, every index fill (Qt writes into it when it has the
// plan's size and format).
QImage PictureRunsCanvas(const TPictureShortfall& plan, uint8_t fill);
// The pixels the file does not hold made transparent (the picture becomes ARGB32 where any is): a BmpRows
// plan's rows; for BmpRuns the pixels where other, the same file decoded over another fill, differs; for
// Gif those Qt left 0, after putting the rows of sequential (the frame decoded in stream order, null when
// it is not interlaced) in place.
void ClearPixelsNotHeld(const TPictureShortfall& plan, const QImage& other, QImage& image);
