#include "canvas/status_text.h"
#include "canvas/tool_controller.h"
#include "document/document.h"

void CToolController::ShowPixelInfo(const TStatusInputs& in)
{
    SetStatusText(kStatusPositionText, PositionText(in));
    SetStatusText(kStatusInfoText, PixelInfoText(in));
}

void CToolController::ShowHint(const TStatusInputs& in, bool strokeInProgress)
{
    if (strokeInProgress)
        return;
    SetStatusText(kStatusPositionText, PositionText(in));
    SetStatusText(kStatusInfoText, HintText(in));
}

void CToolController::ShowMoveOffset(const TStatusInputs& in)
{
    const QString text = MoveOffsetText(in);
    if (!text.isEmpty())
        SetStatusText(kStatusPositionText, text);
}

void CToolController::ShowDragSize(const TStatusInputs& in)
{
    SetStatusText(kStatusPositionText, DragSizeText(in));
}

void CToolController::ClearPositionText() { SetStatusText(kStatusPositionText, EmptyText()); }

void CToolController::UpdateStatusTexts()
{
    const CDocument* doc = GetDocument();
    if (IsBusy() || !doc)
        return;
    TStatusInputs in;
    if (const TToolState* tool = doc->GetToolState())
        in.tool = *tool;
    in.layer = doc->GetCurrentLayer();
    in.dpi = doc->GetDpi();
    SetStatusText(kStatusInfoText, HintText(in));
}
