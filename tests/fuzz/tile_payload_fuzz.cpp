// ReadTilePayload of every pixel format.
// fuzz-link: core

#include "tests/fuzz/payload_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_payload::Dispatch(data, size, [](auto& image, const uint8_t* payload, size_t n) {
        image.ReadTilePayload(payload, n);
    });
    return 0;
}
