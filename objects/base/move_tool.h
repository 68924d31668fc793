#pragma once
// The move tool's state that the layer commands read: the pointer held on the canvas, and a move set by a
// nudge that waits for its commit.

class CMoveTool {
public:
    // True between press and release on the canvas.
    bool IsMouseDown() const { return m_mouseDown; }
    void SetMouseDown(bool down) { m_mouseDown = down; }
    bool IsMovePending() const { return m_movePending; }
    void SetMovePending(bool pending) { m_movePending = pending; }

private:
    bool m_mouseDown = false;
    bool m_movePending = false;
};
