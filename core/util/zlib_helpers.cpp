#include "core/util/zlib_helpers.h"

#include "core/util/byte_buffer.h"

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// Results above this are refused, as qUncompress does; it also bounds the work a hostile stream causes.
constexpr uint64_t kMaxInflated = uint64_t(std::numeric_limits<int>::max());

// Inflates one zlib stream chunk by chunk, handing every chunk to sink (which returns false to stop).
// total counts the inflated bytes. False for a corrupt or truncated stream, or when sink stops.
template <class Sink>
bool InflateStream(const void* data, int n, Sink&& sink, uint64_t& total)
{
    total = 0;
    if (n <= 0 || !data)
        return false;
    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    if (inflateInit(&zs) != Z_OK)
        return false;
    zs.next_in = static_cast<Bytef*>(const_cast<void*>(data));
    zs.avail_in = uInt(n);
    Bytef chunk[1 << 15];
    bool ok = false;
    for (;;) {
        zs.next_out = chunk;
        zs.avail_out = sizeof chunk;
        const int ret = inflate(&zs, Z_NO_FLUSH);
        // Z_BUF_ERROR with free output space means the input ended before the stream did.
        if (ret != Z_OK && ret != Z_STREAM_END)
            break;
        const size_t produced = sizeof chunk - zs.avail_out;
        total += produced;
        if (total > kMaxInflated || (produced && !sink(chunk, produced)))
            break;
        if (ret == Z_STREAM_END) {
            ok = true;
            break;
        }
    }
    inflateEnd(&zs);
    return ok;
}

}  // namespace

bool ZlibCompress(const void* data, int n, void* destination, int& outLength, int capacity)
{
    outLength = 0;
    if (n < 0 || (n > 0 && !data) || capacity < 0)
        return false;
    if (n == 0)
        return true;
    const uLong bound = compressBound(uLong(n));
    // Straight into the destination when it surely fits; else through a block of the bound's size,
    // which also tells the length of a stream that does not fit.
    const bool direct = destination && uLong(capacity) >= bound;
    Bytef* out = direct ? static_cast<Bytef*>(destination) : static_cast<Bytef*>(std::malloc(bound));
    if (!out)
        return false;
    uLongf length = bound;
    const int ret = compress2(out, &length, static_cast<const Bytef*>(data), uLong(n), Z_DEFAULT_COMPRESSION);
    bool ok = ret == Z_OK && length <= uLongf(std::numeric_limits<int>::max());
    if (ok) {
        outLength = int(length);
        ok = outLength <= capacity;
        if (ok && !direct)
            std::memcpy(destination, out, length);
    }
    if (!direct)
        std::free(out);
    return ok;
}

bool ZlibUncompress(const void* data, int n, void* destination, int& outLength, int capacity)
{
    outLength = 0;
    if (n < 0 || capacity < 0 || (capacity > 0 && !destination))
        return false;
    if (n == 0)
        return capacity == 0;  // the stream of an empty input
    // The result is gathered in a block that grows with it (capacity is only an upper bound), so
    // that the destination is written only when the whole result fits.
    const size_t limit = size_t(capacity);
    uint8_t* block = nullptr;
    size_t blockSize = 0;
    size_t filled = 0;
    uint64_t total = 0;
    const bool ok = InflateStream(
        data, n,
        [&](const uint8_t* p, size_t len) {
            const size_t take = filled < limit ? (len < limit - filled ? len : limit - filled) : 0;
            if (filled + take > blockSize) {
                size_t grow = blockSize ? blockSize * 2 : size_t(1) << 16;
                if (grow < filled + take)
                    grow = filled + take;
                if (grow > limit)
                    grow = limit;
                void* grown = std::realloc(block, grow);
                if (!grown)
                    return false;
                block = static_cast<uint8_t*>(grown);
                blockSize = grow;
            }
            if (take)
                std::memcpy(block + filled, p, take);
            filled += take;
            return true;  // go on counting past the capacity to report the true size
        },
        total);
    bool fits = false;
    if (ok) {
        outLength = int(total);
        fits = total <= uint64_t(capacity) && !(total == 0 && capacity > 0);
        if (fits && total)
            std::memcpy(destination, block, size_t(total));
    }
    std::free(block);
    return fits;
}

bool ZlibUncompressAppend(const void* data, int n, CByteBuffer& buffer)
{
    CByteBuffer result;
    uint64_t total = 0;
    if (result.IsFailed())
        return false;
    const bool ok = InflateStream(
        data, n, [&](const uint8_t* p, size_t len) { return result.Append(p, len); }, total);
    if (!ok || total == 0)
        return false;
    return buffer.Append(result.GetData(), size_t(result.GetLength()));
}

CZlibDeflater::CZlibDeflater()
{
    auto* zs = static_cast<z_stream*>(std::calloc(1, sizeof(z_stream)));
    if (zs && deflateInit(zs, Z_DEFAULT_COMPRESSION) != Z_OK) {
        std::free(zs);
        zs = nullptr;
    }
    m_stream = zs;
}

CZlibDeflater::~CZlibDeflater()
{
    if (m_stream) {
        deflateEnd(m_stream);
        std::free(m_stream);
    }
}

bool CZlibDeflater::Compress(const void* data, int n, void* destination, int& outLength, int capacity)
{
    outLength = 0;
    if (n < 0 || (n > 0 && !data) || capacity < 0)
        return false;
    if (n == 0)
        return true;
    if (!m_stream || !destination || deflateReset(m_stream) != Z_OK)
        return false;
    m_stream->next_in = static_cast<Bytef*>(const_cast<void*>(data));
    m_stream->avail_in = uInt(n);
    m_stream->next_out = static_cast<Bytef*>(destination);
    m_stream->avail_out = uInt(capacity);
    if (deflate(m_stream, Z_FINISH) != Z_STREAM_END)
        return false;
    outLength = int(m_stream->total_out);
    return true;
}

CZlibInflater::CZlibInflater()
{
    auto* zs = static_cast<z_stream*>(std::calloc(1, sizeof(z_stream)));
    if (zs && inflateInit(zs) != Z_OK) {
        std::free(zs);
        zs = nullptr;
    }
    m_stream = zs;
}

CZlibInflater::~CZlibInflater()
{
    if (m_stream) {
        inflateEnd(m_stream);
        std::free(m_stream);
    }
}

bool CZlibInflater::InflateExact(const void* data, int n, void* destination, int size)
{
    if (n <= 0 || !data || size < 0 || (size > 0 && !destination))
        return false;
    if (!m_stream || inflateReset(m_stream) != Z_OK)
        return false;
    m_stream->next_in = static_cast<Bytef*>(const_cast<void*>(data));
    m_stream->avail_in = uInt(n);
    m_stream->next_out = static_cast<Bytef*>(destination);
    m_stream->avail_out = uInt(size);
    // A stream that needs more room than size stops with Z_OK or Z_BUF_ERROR, not Z_STREAM_END.
    const int ret = inflate(m_stream, Z_FINISH);
    return ret == Z_STREAM_END && m_stream->total_out == uLong(size);
}
