#pragma once
// Plain zlib streams (RFC 1950: header, deflate data, Adler-32) at the default level 6, as used by
// the document's tile payloads and PNG image data: the form of qCompress without its 4-byte size prefix.
// Any valid zlib stream reads back; the bytes written are the deflater's own, not necessarily zlib's.

#include <cstddef>

class CByteBuffer;

// outLength = the stream's length. false, with nothing copied, when it exceeds capacity.
// An input of 0 bytes gives a stream of 0 bytes.
bool ZlibCompress(const void* data, int n, void* destination, int& outLength, int capacity);
// capacity is the expected size. outLength = the inflated length; false, with nothing copied, when
// it exceeds capacity (outLength then tells the true size), when the stream is corrupt or truncated
// (outLength 0), or when it inflates to nothing while capacity > 0.
bool ZlibUncompress(const void* data, int n, void* destination, int& outLength, int capacity);
// Inflates a stream of unknown size and appends the result; false, with nothing appended, when it
// is corrupt, inflates to nothing or cannot be stored.
bool ZlibUncompressAppend(const void* data, int n, CByteBuffer& buffer);
// The same, refusing (nothing appended) a stream that inflates to more than limit bytes: inflation stops there.
bool ZlibUncompressAppend(const void* data, int n, CByteBuffer& buffer, size_t limit);

// One deflater or inflater kept over many calls, for the per-tile streams of the tile payloads: the same
// streams as ZlibCompress and ZlibUncompress without setting up the codec's tables for every tile.
// Not shared between threads.
class CZlibDeflater {
public:
    CZlibDeflater();
    ~CZlibDeflater();
    CZlibDeflater(const CZlibDeflater&) = delete;
    CZlibDeflater& operator=(const CZlibDeflater&) = delete;
    // As ZlibCompress: false when the stream does not fit capacity (or the deflater cannot be had); what
    // the destination holds after a failure is undefined.
    bool Compress(const void* data, int n, void* destination, int& outLength, int capacity);

private:
    struct libdeflate_compressor* m_compressor = nullptr;
};

class CZlibInflater {
public:
    CZlibInflater();
    ~CZlibInflater();
    CZlibInflater(const CZlibInflater&) = delete;
    CZlibInflater& operator=(const CZlibInflater&) = delete;
    // Inflates one whole stream straight into destination; true only when it ends after exactly size
    // bytes. What the destination holds after a failure is undefined.
    bool InflateExact(const void* data, int n, void* destination, int size);
    // Inflates one whole stream of at most capacity bytes straight into destination; outLength = its
    // length. False when the stream is corrupt, truncated or longer than capacity (what the destination
    // holds is undefined then): the work is bounded by capacity, whatever the stream claims.
    bool InflateAtMost(const void* data, int n, void* destination, int capacity, int& outLength);

private:
    struct libdeflate_decompressor* m_decompressor = nullptr;
};
