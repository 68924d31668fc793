/*
 * Clears the stroke buffers around a brush stroke, but lets the edge buffers live on while Ctrl is
 * held. BeginStroke sets the hold for an opaque-edge brush, and EndStroke keeps it only if Ctrl is
 * still down.
 */
#include "brush/base/brush_info.h"
#include "core/util/progress.h"
#include "document/document.h"

void CDocument::BeginStroke(const CBrushInfo& brush)
{
    const bool ctrl = IsKeyDown(kKeyControl);
    if (!m_toolState)
        return;
    // Tests the hold left by the previous stroke, so it must come before the new value is set.
    if (m_toolState->strokeBufferHold && !ctrl)
        m_strokeBuffers.ClearEdge();
    m_toolState->strokeBufferHold = brush.IsOpaqueEdge() && ctrl;
}

void CDocument::EndStroke(const CBrushInfo& brush)
{
    const bool ctrl = IsKeyDown(kKeyControl);
    const bool liquify = m_toolState && m_toolState->IsLiquifyTool();
    const bool severalLayers = brush.IsKind20() && brush.options.kind20Flag;
    if (m_toolState && m_toolState->strokeBufferHold && ctrl) {
        // The edge buffers and the hold stay for the next stroke.
    } else {
        m_strokeBuffers.ClearEdge();
        if (m_toolState)
            m_toolState->strokeBufferHold = false;
    }
    // The second argument is false only for a liquify tool without the several-layers option.
    m_strokeBuffers.ClearStrokeBuffers(false, !(liquify && !severalLayers));
    if ((liquify && severalLayers) || brush.IsEraseThrough())
        ClearLayerWorkImages();
}
