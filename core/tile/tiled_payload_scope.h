#pragma once
// While a CTilePayloadWriteScope lives, the block buffers the parallel tile-payload writer encodes into are
// kept between payloads instead of being freed at each payload's end, so that a save that writes many
// layers one after another does not fault their memory in afresh for every layer. The last scope to end
// frees them. Scopes may nest and may live on several threads at once.

namespace koru {

class CTilePayloadWriteScope {
public:
    CTilePayloadWriteScope();
    ~CTilePayloadWriteScope();
    CTilePayloadWriteScope(const CTilePayloadWriteScope&) = delete;
    CTilePayloadWriteScope& operator=(const CTilePayloadWriteScope&) = delete;
};

}  // namespace koru
