/*
 * Maps a position in the joined device to a piece and an offset within it, then copies from the
 * piece's own bytes or reads the source there. The constructor turns negative lengths into 0 and
 * sums the size.
 */
#include "core/image/spliced_device.h"

#include <algorithm>
#include <cstring>
#include <utility>

CSplicedDevice::CSplicedDevice(QIODevice* source, std::vector<TPiece> pieces)
    : m_source(source), m_pieces(std::move(pieces))
{
    for (TPiece& p : m_pieces) {
        p.length = std::max<qint64>(0, p.length);
        m_size += p.length;
    }
}

bool CSplicedDevice::seek(qint64 pos)
{
    if (pos < 0 || !QIODevice::seek(pos))
        return false;
    m_at = pos;
    return true;
}

qint64 CSplicedDevice::readData(char* data, qint64 maxSize)
{
    qint64 done = 0, start = 0;
    for (const TPiece& p : m_pieces) {
        if (done >= maxSize)
            break;
        const qint64 end = start + p.length;
        // m_at moves on with done, so a read crosses into the next piece at offset 0: with pieces
        // of 10 and 5 bytes, m_at = 8 and maxSize = 6, it takes 2 bytes, then 4. Empty pieces
        // never match.
        if (m_at >= start && m_at < end) {
            const qint64 in = m_at - start, n = std::min(maxSize - done, p.length - in);
            qint64 got = n;
            if (p.own) {
                std::memcpy(data + done, p.bytes.constData() + in, size_t(n));
            } else {
                if (!m_source || !m_source->seek(p.from + in))
                    break;
                got = std::max<qint64>(0, m_source->read(data + done, n));
            }
            done += got;
            m_at += got;
            // A source shorter than its piece ends the device there.
            if (got < n)
                return done > 0 ? done : -1;
        }
        start = end;
    }
    return done;
}
