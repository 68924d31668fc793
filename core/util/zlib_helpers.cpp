#include "core/util/zlib_helpers.h"

#include "core/util/byte_buffer.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

// Every zlib stream of the program is made and read here, by libdeflate: standard streams (RFC 1950), so
// any inflater reads what is written and every valid stream, whoever wrote it, reads back.

namespace {

constexpr int kZlibHelpersLevel = 6;  // zlib's default level
// Results above this are refused, as qUncompress does; it also bounds the work a hostile stream causes.
constexpr size_t kZlibHelpersMaxInflated = size_t(std::numeric_limits<int>::max());

// The most a stream of n bytes can inflate to: deflate codes at least 2 bits per 258 bytes.
size_t ZlibHelpersInflateBound(size_t n)
{
    const uint64_t bound = 1032ull * n + 65536ull;
    return bound < kZlibHelpersMaxInflated ? size_t(bound) : kZlibHelpersMaxInflated;
}

// The compressor and decompressor of the calling thread, for the one-shot calls.
struct TZlibHelpersThreadCodecs {
    libdeflate_compressor* compressor = nullptr;
    libdeflate_decompressor* decompressor = nullptr;
    ~TZlibHelpersThreadCodecs()
    {
        libdeflate_free_compressor(compressor);
        libdeflate_free_decompressor(decompressor);
    }
};
thread_local TZlibHelpersThreadCodecs t_zlibHelpersCodecs;

libdeflate_compressor* ZlibHelpersThreadCompressor()
{
    if (!t_zlibHelpersCodecs.compressor)
        t_zlibHelpersCodecs.compressor = libdeflate_alloc_compressor(kZlibHelpersLevel);
    return t_zlibHelpersCodecs.compressor;
}

libdeflate_decompressor* ZlibHelpersThreadDecompressor()
{
    if (!t_zlibHelpersCodecs.decompressor)
        t_zlibHelpersCodecs.decompressor = libdeflate_alloc_decompressor();
    return t_zlibHelpersCodecs.decompressor;
}

// Inflates one stream of unknown size into a block of its own (the caller frees it): first into guess
// bytes, then into twice as many until the result fits or the room reaches what n bytes can inflate to.
// total = the inflated size. False for a corrupt or truncated stream, a result above the limit (or above
// limit bytes), or no memory.
bool ZlibHelpersInflateGrowing(const void* data, int n, size_t guess, uint8_t*& block, size_t& total,
                               size_t limit = kZlibHelpersMaxInflated)
{
    block = nullptr;
    total = 0;
    libdeflate_decompressor* d = ZlibHelpersThreadDecompressor();
    if (n <= 0 || !data || !d)
        return false;
    const size_t most = std::min(ZlibHelpersInflateBound(size_t(n)), limit);
    size_t room = guess < 1 ? 1 : (guess > most ? most : guess);
    for (;;) {
        auto* grown = static_cast<uint8_t*>(std::realloc(block, room));
        if (!grown)
            break;
        block = grown;
        size_t produced = 0;
        const libdeflate_result r = libdeflate_zlib_decompress(d, data, size_t(n), block, room, &produced);
        if (r == LIBDEFLATE_SUCCESS) {
            total = produced;
            return true;
        }
        if (r != LIBDEFLATE_INSUFFICIENT_SPACE || room >= most)
            break;
        room = room > most / 2 ? most : room * 2;
    }
    std::free(block);
    block = nullptr;
    return false;
}

}  // namespace

bool ZlibCompress(const void* data, int n, void* destination, int& outLength, int capacity)
{
    outLength = 0;
    if (n < 0 || (n > 0 && !data) || capacity < 0)
        return false;
    if (n == 0)
        return true;
    libdeflate_compressor* c = ZlibHelpersThreadCompressor();
    if (!c)
        return false;
    const size_t bound = libdeflate_zlib_compress_bound(c, size_t(n));
    // Straight into the destination when it surely fits; else through a block of the bound's size,
    // which also tells the length of a stream that does not fit.
    const bool direct = destination && size_t(capacity) >= bound;
    auto* out = direct ? static_cast<uint8_t*>(destination) : static_cast<uint8_t*>(std::malloc(bound));
    if (!out)
        return false;
    const size_t length = libdeflate_zlib_compress(c, data, size_t(n), out, bound);
    bool ok = length > 0 && length <= size_t(std::numeric_limits<int>::max());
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
    // The result is gathered in a block of its own, so that the destination is written only when the whole
    // result fits. A plausible capacity is taken as the size to expect; a huge one costs no huge block.
    constexpr size_t kPlausible = size_t(256) << 20;
    const size_t guess = size_t(capacity) > 0 && size_t(capacity) <= kPlausible ? size_t(capacity)
                                                                                : size_t(n) * 4 + 65536;
    uint8_t* block = nullptr;
    size_t total = 0;
    const bool ok = ZlibHelpersInflateGrowing(data, n, guess, block, total);
    bool fits = false;
    if (ok) {
        outLength = int(total);
        fits = total <= size_t(capacity) && !(total == 0 && capacity > 0);
        if (fits && total)
            std::memcpy(destination, block, total);
    }
    std::free(block);
    return fits;
}

bool ZlibUncompressAppend(const void* data, int n, CByteBuffer& buffer)
{
    return ZlibUncompressAppend(data, n, buffer, kZlibHelpersMaxInflated);
}

bool ZlibUncompressAppend(const void* data, int n, CByteBuffer& buffer, size_t limit)
{
    uint8_t* block = nullptr;
    size_t total = 0;
    if (limit == 0 || !ZlibHelpersInflateGrowing(data, n, size_t(n > 0 ? n : 0) * 4 + 65536, block, total, limit))
        return false;
    const bool ok = total > 0 && buffer.Append(block, total);
    std::free(block);
    return ok;
}

CZlibDeflater::CZlibDeflater() : m_compressor(libdeflate_alloc_compressor(kZlibHelpersLevel)) {}

CZlibDeflater::~CZlibDeflater()
{
    libdeflate_free_compressor(m_compressor);
}

bool CZlibDeflater::Compress(const void* data, int n, void* destination, int& outLength, int capacity)
{
    outLength = 0;
    if (n < 0 || (n > 0 && !data) || capacity < 0)
        return false;
    if (n == 0)
        return true;
    if (!m_compressor || !destination)
        return false;
    const size_t length = libdeflate_zlib_compress(m_compressor, data, size_t(n), destination, size_t(capacity));
    if (length == 0 || length > size_t(capacity))
        return false;
    outLength = int(length);
    return true;
}

CZlibInflater::CZlibInflater() : m_decompressor(libdeflate_alloc_decompressor()) {}

CZlibInflater::~CZlibInflater()
{
    libdeflate_free_decompressor(m_decompressor);
}

bool CZlibInflater::InflateExact(const void* data, int n, void* destination, int size)
{
    if (n <= 0 || !data || size < 0 || (size > 0 && !destination) || !m_decompressor)
        return false;
    uint8_t none = 0;
    void* out = size > 0 ? destination : &none;
    // Without a place for the actual size, only a stream that ends after exactly size bytes succeeds.
    return libdeflate_zlib_decompress(m_decompressor, data, size_t(n), out, size_t(size), nullptr) ==
           LIBDEFLATE_SUCCESS;
}

bool CZlibInflater::InflateAtMost(const void* data, int n, void* destination, int capacity, int& outLength)
{
    outLength = 0;
    if (n <= 0 || !data || capacity < 0 || (capacity > 0 && !destination) || !m_decompressor)
        return false;
    uint8_t none = 0;
    void* out = capacity > 0 ? destination : &none;
    size_t produced = 0;
    if (libdeflate_zlib_decompress(m_decompressor, data, size_t(n), out, size_t(capacity), &produced) !=
        LIBDEFLATE_SUCCESS)
        return false;
    outLength = int(produced);
    return true;
}
