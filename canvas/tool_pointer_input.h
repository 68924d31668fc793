#pragma once
// What the canvas controller drives of its tool controller: press, drag, release and hover with a button
// code in viewport pixels, the cancel of a held pointer, the wheel zoom steps and the stroke state. The
// pointer calls go to the tool controller; the liquify commit and the wheel zoom about the pointer are
// done here over the controller's view, its navigator and the document.

#include <cstdint>

class CToolController;

class CToolPointerInput {
public:
    explicit CToolPointerInput(CToolController* tools) : m_tools(tools) {}

    int OnPress(int button, double x, double y, double pressure);
    int OnDrag(int button, double x, double y, double pressure);
    int OnRelease(int button, double x, double y, double pressure);
    // flag: the hover comes from the first held pointer.
    int OnHover(double x, double y, bool flag);
    // A held pointer's stroke is cancelled (the layer restored) and the pointer let go; nothing otherwise.
    void CancelPointer();
    void AfterMove();
    void AfterRelease();
    // The tool controller's press step: a pending liquify edit is committed unless the liquify tool is
    // current.
    void FinishLiquifyIfPending();
    // One zoom step in or out about the pointer (CViewNavigator::ZoomInAt, ZoomOutAt): the canvas point
    // under it, clamped into the canvas, ends under it.
    int ZoomInAtPointer() { return ZoomAtPointer(true); }
    int ZoomOutAtPointer() { return ZoomAtPointer(false); }

    // The stroke tool is in a stroke.
    bool IsStroking() const;
    // The object tool's pointer is down.
    bool IsPointerDown() const;
    void SetPointerDown(bool down);
    // Set while two or more pointers are held.
    void SetMultiTouch(bool on);
    bool IsMultiTouch() const;
    // Whether the current stroke may run on the canvas's input thread: the stroke tool's answer, unless a
    // caller that must stay on the user-interface thread cleared threadedInputAllowed.
    bool AllowsThreadedInput() const;
    bool threadedInputAllowed = true;

private:
    int ZoomAtPointer(bool in);

    CToolController* m_tools = nullptr;  // not owned
    // Viewport position of the last press, drag or hover.
    double m_pointerX = 0.0;
    double m_pointerY = 0.0;
};
