#pragma once
// The move (object) tool's state that the layer commands and the stroke tool read: the pointer held on the
// canvas, where it is and where it was pressed, the tool's mode, and a move set by a nudge that waits for
// its commit.

#include "core/image/point.h"

class CMoveTool {
public:
    // True between press and release on the canvas.
    bool IsMouseDown() const { return m_mouseDown; }
    void SetMouseDown(bool down) { m_mouseDown = down; }
    bool IsMovePending() const { return m_movePending; }
    void SetMovePending(bool pending) { m_movePending = pending; }
    // The current pointer position (the stroke tool writes it while it draws), canvas pixels.
    const TPointD& GetPointerPos() const { return m_pointer; }
    void SetPointerPos(const TPointD& p) { m_pointer = p; }
    // Where the pointer was pressed, canvas pixels.
    const TPointD& GetPressPos() const { return m_press; }
    void SetPressPos(const TPointD& p) { m_press = p; }
    int GetMode() const { return m_mode; }
    void SetMode(int mode) { m_mode = mode; }
    // The temporary pan and rotate the held keys call up (Space; NonConvert or Space with Shift or Alt).
    bool IsTempPan() const { return m_tempPan; }
    void SetTempPan(bool on) { m_tempPan = on; }
    bool IsTempRotate() const { return m_tempRotate; }
    void SetTempRotate(bool on) { m_tempRotate = on; }
    // The anchor of a key zoom: the pointer position when the zoom keys went down.
    const TPointD& GetZoomAnchor() const { return m_zoomAnchor; }
    void SetZoomAnchorFromPointer() { m_zoomAnchor = m_pointer; }

private:
    TPointD m_pointer;
    TPointD m_press;
    TPointD m_zoomAnchor;
    int m_mode = 0;
    bool m_tempPan = false;
    bool m_tempRotate = false;
    bool m_mouseDown = false;
    bool m_movePending = false;
};
