#pragma once
// The layer compositor as the document model reaches it. The compositor reads the document's layers, so
// it lives above the document; it installs its entry points here once at start-up (InstallCompositor in
// render/compositor.h). Until then every entry does nothing and reports false.

#include <atomic>

class CDocument;
struct TCompositeOptions;

namespace koru {
class CImage32;
class CImage64;
}  // namespace koru

// The record the compositor takes for one document; the document owns it.
struct TCompositorFront {
    CDocument* document = nullptr;  // not owned

    explicit TCompositorFront(CDocument* doc) : document(doc) {}
};

// Composites one band of the document into target32 and/or target64: the band's first canvas row is
// band x the target's height, and xOffset is added to every canvas column.
using TCompositeLayersFunc = bool (*)(const TCompositorFront& front, koru::CImage32* target32,
                                      koru::CImage64* target64, const TCompositeOptions& options, int band,
                                      int xOffset);

struct TCompositeHooks {
    std::atomic<TCompositeLayersFunc> compositeLayersSerial{nullptr};
};

TCompositeHooks& GetCompositeHooks();

// The single-threaded compositor (job slot -1); false when no compositor is installed or nothing was drawn.
bool CompositeLayersSerial(const TCompositorFront& front, koru::CImage32* target32, koru::CImage64* target64,
                           const TCompositeOptions& options, int band, int xOffset);
