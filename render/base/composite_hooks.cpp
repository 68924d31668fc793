#include "render/base/composite_hooks.h"

TCompositeHooks& GetCompositeHooks()
{
    static TCompositeHooks hooks;
    return hooks;
}

bool CompositeLayersSerial(const TCompositorFront& front, koru::CImage32* target32, koru::CImage64* target64,
                           const TCompositeOptions& options, int band, int xOffset)
{
    const TCompositeLayersFunc f = GetCompositeHooks().compositeLayersSerial.load(std::memory_order_relaxed);
    return f ? f(front, target32, target64, options, band, xOffset) : false;
}
