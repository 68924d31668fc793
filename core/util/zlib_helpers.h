#pragma once
// Plain zlib streams (RFC 1950: header, deflate data, Adler-32) at the default level, as used by
// the document's tile payloads and PNG image data. The streams are those of qCompress without its
// 4-byte size prefix.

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
