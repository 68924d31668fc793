#pragma once
// The pointer members of the tool controller that the canvas controller drives: press, drag, release and
// hover with a button code in viewport pixels, the cancel of a held pointer, the wheel zoom steps and the
// stroke state. A stand-in over the controller's freehand stroke tool and object-tool state: the primary
// button draws with the stroke tool when it can take input; the other buttons, the object tool's own
// handlers, liquify and the per-tool zoom cursors are left out.

#include <cstdint>

class CToolController;

class CToolPointerInput {
public:
    explicit CToolPointerInput(CToolController* tools) : m_tools(tools) {}

    // Panel-refresh bits a recorded stroke asks for: the layer list and the navigator.
    static constexpr int kRefreshStroke = 0x0021;

    int OnPress(int button, double x, double y, double pressure);
    int OnDrag(int button, double x, double y, double pressure);
    int OnRelease(int button, double x, double y, double pressure);
    int OnHover(double x, double y);
    // A held pointer's stroke is cancelled (the layer restored) and the pointer let go; nothing otherwise.
    void CancelPointer();
    void AfterMove() {}
    void AfterRelease() {}
    // A pending liquify edit is committed as its own step.
    void FinishLiquifyIfPending();
    // One zoom step in or out keeping the canvas point under the pointer where it is.
    int ZoomInAtPointer() { return ZoomAtPointer(true); }
    int ZoomOutAtPointer() { return ZoomAtPointer(false); }

    // The stroke tool is in a stroke.
    bool IsStroking() const;
    // The object tool's pointer is down.
    bool IsPointerDown() const;
    void SetPointerDown(bool down);
    // Set while two or more pointers are held.
    void SetMultiTouch(bool on) { m_multiTouch = on; }
    bool IsMultiTouch() const { return m_multiTouch; }
    // Whether the current stroke may run on the canvas's input thread; a tool whose stroke must stay on the
    // user-interface thread clears it.
    bool AllowsThreadedInput() const { return threadedInputAllowed; }
    bool threadedInputAllowed = true;

private:
    int ZoomAtPointer(bool in);

    CToolController* m_tools = nullptr;  // not owned
    bool m_multiTouch = false;
    // Viewport position of the last press, drag or hover.
    double m_pointerX = 0.0;
    double m_pointerY = 0.0;
};
