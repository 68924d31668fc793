// The tool controller's keys, timer and mode: the held-key ring fed by the canvas window's key events, the
// repaints a key change asks for, the NonConvert tap that resets the view rotation, and the 100 ms timer.

#include "brush/base/brush_info.h"
#include "brush/base/paint_context.h"
#include "canvas/base/app_services.h"
#include "canvas/base/canvas_view.h"
#include "canvas/base/refresh_bits.h"
#include "canvas/tool_controller.h"
#include "core/util/progress.h"
#include "document/document.h"
#include "document/layer.h"
#include "tools/base/snap.h"
#include "tools/transform_tool.h"

namespace {
// A NonConvert press and release closer together than this resets the view rotation.
constexpr int64_t kRotationResetTapMs = 200;
// What one timer tick gives each re-rendering pen layer.
constexpr unsigned kPenRenderBudgetMs = 100;
}  // namespace

// Takes the key into the ring, derives the key mode from it, then redraws what depends on held
// keys. The result holds refresh bits and is nonzero only when Escape cancelled a ruler edit.
int CToolController::OnKeyPress(int virtualKey)
{
    CDocument* doc = GetDocument();
    if (doc)
        doc->UpdateModifierKeys();
    if (!m_keyHistory.keyDown(uint64_t(virtualKey)))
        return 0;  // an auto-repeat
    // This has to follow keyDown and precede the rest, because the shift-line check further down
    // reads m_keyMode.
    UpdateKeyMode();
    int flags = 0;
    const TToolState* tool = doc ? doc->GetToolState() : nullptr;
    if (!IsTransformActive() && tool && tool->IsBrushTool() && m_paintContext) {
        const CBrushInfo& brush = m_paintContext->CurrentBrush();
        if (brush.UsesScriptBase(brush.kind)) {
            // The crosshair stands only while Ctrl is held alone. Adding a second key takes the
            // other branch, which hides it and repaints once.
            if (IsOnlyCtrlHeld()) {
                m_crosshairShown = true;
                // A key event carries no pointer position, so the last one the object tool saw is
                // used.
                if (m_view)
                    m_view->ShowCrosshair(m_objectTool.lastWindow.x, m_objectTool.lastWindow.y);
            } else if (m_crosshairShown) {
                m_crosshairShown = false;
                if (m_view)
                    m_view->UpdateAll();
            }
        }
    }
    bool rulerCancelled = false;
    if (IsEscapeDown()) {
        m_clickedPoints.clear();
        if (CSnapRuler* ruler = doc ? doc->GetSnapRuler() : nullptr; ruler && ruler->editing) {
            ruler->CancelEdit();
            rulerCancelled = true;
        }
        if (m_view)
            m_view->UpdateAll();
    }
    if (rulerCancelled)
        flags |= int(refresh_bits::ALIGN);
    if (m_strokeTool.inProgress)
        m_strokeSeen = true;
    const int shapeMode = m_paintContext ? m_paintContext->brushShapeMode : 0;
    if (tool && m_paintContext && shapeMode == 0 && tool->IsDrawKind() && m_keyMode == kKeyModeShiftLine) {
        // doc needs no check here: tool was read from it, so a non-null tool implies a document.
        const CLayer* layer = doc->GetCurrentLayer();
        const CBrushInfo& brush = m_paintContext->CurrentBrush();
        if (layer && layer->IsPixelLayer() && doc->IsCurrentLayerEditable(brush.IsEraseThrough(), brush.IsKind20()))
            DrawShiftLineOverlay(MakePointerOverlayInput());
    }
    if (tool && tool->IsLineDragTool(shapeMode) && m_objectTool.IsMouseDown())
        DrawLineOverlay(MakePointerOverlayInput());
    // A radial ruler being placed shows the keys' effect at once.
    if (const CSnapRuler* ruler = doc ? doc->GetSnapRuler() : nullptr;
        ruler && ruler->kind == CSnapRuler::kRadial && ruler->editing && m_view)
        m_view->UpdateAll();
    const bool movingPointer = m_objectTool.IsMouseDown() && tool && tool->IsMoveTool();
    // The last full repaint is limited to states whose drawing a key can change: a move drag, an
    // active transform, or an anchor under the pointer.
    if (!movingPointer && !IsTransformActive() && !m_handleHit.anchorHit)
        return flags;
    if (m_view)
        m_view->UpdateAll();
    return flags;
}

// Mirrors OnKeyPress, but some steps need the mode from before the release, so UpdateKeyMode runs
// late here.
int CToolController::OnKeyRelease(int virtualKey)
{
    CDocument* doc = GetDocument();
    if (doc)
        doc->UpdateModifierKeys();
    // The crosshair goes on any release, before the ring is asked, so it also disappears for a key
    // the ring doesn't know.
    if (m_crosshairShown && m_view)
        m_view->UpdateAll();
    m_crosshairShown = false;
    if (!m_keyHistory.keyUp(uint64_t(virtualKey)))
        return 0;
    m_keyText.clear();
    int flags = 0;
    TToolState* tool = doc ? doc->GetToolState() : nullptr;
    // The held stroke buffers are let go once no stroke is running and Ctrl is no longer held
    // alone. Clearing the flag makes this happen once per hold.
    if (tool && tool->strokeBufferHold && !m_strokeTool.inProgress && !IsOnlyCtrlHeld()) {
        doc->GetStrokeBuffers().ClearEdge();
        tool->strokeBufferHold = false;
    }
    int64_t tap = 0;
    // The limit is exclusive: a tap of 150 ms resets the angle, one of 200 ms doesn't.
    if (m_keyHistory.tapDuration(kKeyNonConvert, tap) && tap < kRotationResetTapMs && m_view) {
        m_view->GetTransform().SetAngle(0.0);
        m_view->SyncScrollBars();
        m_view->UpdateAll();
        flags |= 16;
    }
    if (virtualKey == kKeySpace)
        RefreshViewWithWaitCursor();
    // m_keyMode still holds the mode from before this release, which is how the end of a rotation
    // is noticed. Moving UpdateKeyMode above this line would lose the refresh.
    if (m_keyMode == kKeyModeRotate)
        RefreshViewWithWaitCursor();
    const bool movingPointer = m_objectTool.IsMouseDown() && tool && tool->IsMoveTool();
    if ((movingPointer || IsTransformActive() || m_handleHit.anchorHit) && m_view)
        m_view->UpdateAll();
    UpdateKeyMode();
    // A release the ring never saw must not leave a key stuck.
    if (noKeyHeld()) {
        m_keyHistory.clear();
        UpdateKeyMode();
    }
    if (m_view)
        m_view->AddDirtyAll();
    const int shapeMode = m_paintContext ? m_paintContext->brushShapeMode : 0;
    if (tool && tool->IsLineDragTool(shapeMode) && m_objectTool.IsMouseDown())
        DrawLineOverlay(MakePointerOverlayInput());
    return flags;
}

// The mode is derived again after the ring is emptied; otherwise m_keyMode would still name keys
// that are no longer held.
void CToolController::ResetKeys()
{
    m_keyHistory.clear();
    UpdateKeyMode();
}

// The callback tells whether a key is physically down. When the ring had nothing to drop, the key
// text and mode stay untouched and the result is false.
bool CToolController::ReleaseKeysNotDown(bool (*down)(int32_t virtualKey))
{
    if (!m_keyHistory.releaseKeysNotDown(down))
        return false;
    m_keyText.clear();
    UpdateKeyMode();
    return true;
}

// The counterpart of ReleaseKeysNotDown: it adds keys that are down but missing from the ring, for
// Shift, Control and Alt only.
bool CToolController::PressModifiersDown(bool (*down)(int32_t virtualKey))
{
    if (!m_keyHistory.pressKeysDown({kKeyShift, kKeyControl, kKeyAlt}, down))
        return false;
    m_keyText.clear();
    UpdateKeyMode();
    return true;
}

// With clearKeys false the ring and the mode survive, so keys still held keep working after the
// tools are reset.
void CToolController::Reset(bool clearKeys)
{
    m_objectTool.ResetIdle();
    m_strokeTool.inProgress = false;
    if (m_paintContext)
        m_paintContext->strokeList.Clear();
    m_clickedPoints.clear();
    if (clearKeys) {
        m_keyMode = kKeyModeNone;
        m_keyHistory.clear();
    }
}

// Both outputs are set before any return. A long press is reported through longHold even without a
// document or during a transform, although the returned flags are then 0.
int CToolController::OnTimer(bool& longHold, bool& rendered)
{
    longHold = false;
    rendered = false;
    int longPress = m_objectTool.LongPressTick();
    if (longPress != 0)
        longHold = true;
    CDocument* doc = GetDocument();
    if (!doc || IsTransformActive())
        return 0;
    int flags = longPress;
    // Pen layers that re-render: one pass each within the budget; a finished one refreshes its panels.
    for (int i = 0; i < doc->GetLayerCount(); ++i) {
        CLayer* layer = doc->GetLayer(i);
        if (!layer || !layer->IsPenRendering())
            continue;
        TRect changed;
        bool done = false;
        // The budget is per layer, not per tick, so three layers still rendering can take about
        // 300 ms in one call.
        layer->ContinuePenRender(doc->GetBackup32(), kPenRenderBudgetMs, changed, done);
        rendered = true;
        if (m_view)
            m_view->UpdateLayer(layer);
        // Every pass repaints the layer, but the thumbnail and the panel refresh bits wait until
        // the render is complete.
        if (done) {
            layer->UpdateThumbnail();
            flags |= int(refresh_bits::NAVI_R | refresh_bits::LAYER_R);
        }
    }
    return flags;
}

int CToolController::SendPointerUp(int source, double x, double y, double pressure)
{
    (void)source;
    // The pending state is dropped before OnRelease runs, so the release is handled with no stroke
    // waiting.
    SetStrokePending(false);
    return OnRelease(1, x, y, pressure);
}

void CToolController::setPenPressed(bool pressed)
{
    // The time is taken only on the change from up to down, so repeated pressed reports don't move
    // the start of the contact.
    if (pressed && !m_penPressed)
        m_penPressTime = GetElapsedMs();
    m_penPressed = pressed;
    m_objectTool.SetPenContact(pressed);
}
