/*
 * Creates a paint context's CBrush on first request, together with the function that deletes it,
 * and returns the existing one afterwards.
 */
#include "brush/paint_engine.h"

#include "brush/base/paint_context.h"
#include "brush/brush_engine.h"

namespace {

void ReleaseEngine(CBrush* engine) { delete engine; }

}  // namespace

CBrush& AttachPaintEngine(CPaintContext& context)
{
    if (!context.Engine())
        context.SetEngine(new CBrush(), &ReleaseEngine);
    return *context.Engine();
}
