#pragma once
// For tests: tile creations that fail as if memory had run out, after a number that succeed.

namespace koru {

// The next count tile creations after skip successful ones fail (count 0 ends it). FailTileAllocationsForTest
// (tiled_image.h) is the same with skip 0.
void FailTileAllocationsAfterForTest(int skip, int count);

}  // namespace koru
