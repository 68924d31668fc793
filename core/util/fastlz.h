#pragma once
// FastLZ block compression, levels 1 and 2.
//
// A block is a bare sequence of instructions: no header, no stored size, no checksum. The caller keeps
// the compressed length and knows (or bounds) the uncompressed size. The level is in the top 3 bits of
// the first byte (000 = level 1, 001 = level 2). Input and output buffers must not overlap.

// Compresses length bytes of input into output at level 1 or 2 and returns the compressed size.
// Another level, a null buffer or a length <= 0 returns 0 and writes nothing.
// There is no capacity argument: output must hold at least max(66, ceil(1.05 * length)) bytes
// (the exact worst case is length + ceil(length / 32), reached by data that does not compress).
// Inputs of up to 16 bytes become a single literal run of length + 1 bytes; the last 5 input bytes
// are always stored as literals. The bytes written are deterministic for a given input and level.
int fastlz_compress_level(int level, const void* input, int length, void* output);

// fastlz_compress_level with the level chosen by size: level 1 below 65,536 bytes, level 2 from
// 65,536 bytes on. Same output-buffer rule.
int fastlz_compress(const void* input, int length, void* output);

// fastlz_compress for data that may not compress (undo snapshots): after 64 input positions in a row
// without a match it tries positions with a step that grows by one every 64 misses, and extends a match
// found so backwards. Same levels, output-buffer rule and decoder; the blocks equal fastlz_compress's
// while no 65 positions in a row miss, and are at most a little larger otherwise.
int fastlz_compress_skipping(const void* input, int length, void* output);

// Decompresses one block of length bytes into output, which holds maxout bytes, and returns the number
// of bytes produced. Returns 0 on empty input, an undefined level tag, an instruction that runs past the
// end of the input, a back reference before the start of the output, or output that would exceed
// maxout; it never reads or writes outside the two buffers. On failure the instructions before the
// failing one stay written. A smaller result than expected is not an error here: compare it with the
// size you expect.
int fastlz_decompress(const void* input, int length, void* output, int maxout);
