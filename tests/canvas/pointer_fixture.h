#pragma once
// The canvas fixture for pointer input: a set of held keys behind the key state, a test clock that the
// drags move on, the viewport at the canvas size, and window-point, caption and drag helpers.

#include <cstdint>
#include <set>
#include <string>

#include "canvas_fixture.h"
#include "core/util/progress.h"

struct PointerFixture : CanvasFixture {
    static inline std::set<int32_t> heldKeys;
    static inline int64_t now = 1000;

    void SetUp() override
    {
        CanvasFixture::SetUp();
        heldKeys.clear();
        now = 1000;
        SetKeyStateProvider([](int32_t key) { return heldKeys.count(key) != 0; });
        SetClockSourceForTest([] { return now; });
        view.SetViewportSize(kWidth, kHeight);
    }
    void TearDown() override
    {
        SetKeyStateProvider(nullptr);
        SetClockSourceForTest(nullptr);
    }
    // The window point showing the canvas point.
    TPointD W(double cx, double cy) const { return view.CanvasToWindow(TPointD(cx, cy)); }
    std::string LastCaption() const
    {
        return undo.GetPosition() > 0 ? undo.UndoSide(undo.GetPosition() - 1).caption : std::string();
    }
    // Press at a, moves through the points to b (the clock 10 on per move), release at the last point
    // (canvas points); the release's mask.
    int Drag(TPointD a, TPointD b, int steps = 4, int button = 1)
    {
        TPointD w = W(a.x, a.y);
        controller.OnPress(button, w.x, w.y, 1.0);
        for (int i = 1; i <= steps; ++i) {
            now += 10;
            w = W(a.x + (b.x - a.x) * i / steps, a.y + (b.y - a.y) * i / steps);
            controller.OnDrag(button, w.x, w.y, 1.0);
        }
        return controller.OnRelease(button, w.x, w.y, 1.0);
    }
};
