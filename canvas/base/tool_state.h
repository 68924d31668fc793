#pragma once
// The application's current-tool record; every document keeps a pointer to it. A fresh record is the
// brush tool with the stroke-buffer hold off.

#include <cstdint>

struct TToolState {
    // Set at the start of a stroke when Ctrl is held and the brush allows it: an edge stroke keeps its
    // buffers for the next one.
    bool strokeBufferHold = false;
    int32_t kind = 0;           // 0 draw, 1 fill, 3 path, 4 frame divide, 5 select, 6 move, 7 view, 8 text, 9 gradation
    int32_t drawSubKind = 0;    // 0 brush, 1 eraser, 2 dot pen, 3 pattern pen, 4 liquify
    int32_t fillSubKind = 0;
    int32_t selectSubKind = 0;  // 5: selection pen or eraser
    int32_t pathSubKind = 0;
    int32_t moveSubKind = 0;
    int32_t viewSubKind = 0;

    bool IsDrawKind() const { return kind == 0; }
    bool IsBrushTool() const { return kind == 0 && drawSubKind == 0; }
    bool IsEraserTool() const { return kind == 0 && drawSubKind == 1; }
    bool IsDotTool() const { return kind == 0 && drawSubKind == 2; }
    bool IsDrawSubKind3() const { return kind == 0 && drawSubKind == 3; }
    bool IsLiquifyTool() const { return kind == 0 && drawSubKind == 4; }
    bool IsSelectKind() const { return kind == 5; }
    bool IsSelectPenTool() const { return kind == 5 && selectSubKind == 5; }
    bool IsDrawOrSelectPen() const { return IsDrawKind() || IsSelectPenTool(); }

    void SetBrush() { SetDraw(0); }
    void SetEraser() { SetDraw(1); }
    void SetDot() { SetDraw(2); }
    void SetLiquify() { SetDraw(4); }
    void SetSelectPen()
    {
        kind = 5;
        selectSubKind = 5;
    }

private:
    void SetDraw(int subKind)
    {
        kind = 0;
        drawSubKind = subKind;
    }
};
