#pragma once
// A document's animation settings: every top-level layer or folder is one frame.

#include <cstdint>
#include <vector>

#include "core/tile/tiled_image.h"
#include "render/base/mipmap.h"

class CDocument;

class CAnimation {
public:
    explicit CAnimation(CDocument* document);
    CAnimation(const CAnimation&) = delete;
    CAnimation& operator=(const CAnimation&) = delete;

    CDocument* GetDocument() const { return m_document; }
    bool IsEnabled() const { return m_enabled != 0; }
    void SetEnabled(bool on) { m_enabled = on ? 1 : 0; }
    int GetFps() const { return m_fps; }
    // 1..120.
    void SetFps(int fps) { m_fps = fps < 1 ? 1 : fps > 120 ? 120 : fps; }
    int GetCurrentFrame() const { return m_currentFrame; }

    // ---- Frames ----
    // The number of top-level layers below the list index; -1 outside the list.
    int GetFrameOfIndex(int index) const;
    // The list indices of the top-level layers, ascending.
    void GetFrames(std::vector<int>& out) const;
    // The frame after / before the current layer's frame; -1 past the ends or with fewer than two frames.
    int GetNextFrame() const;
    int GetPrevFrame() const;
    // The current frame becomes the frame of the list index; returns it.
    int SetCurrentFrameOfIndex(int index);

private:
    CDocument* m_document = nullptr;  // not owned
    uint8_t m_enabled = 0;
    uint8_t m_showNextPrev = 1;
    int m_fps = 24;
    int m_currentFrame = 0;
    uint8_t m_baseLayer = 0;
    uint8_t m_onionMode = 0;
    koru::CImageTile8 m_prevOnion;
    CMipmap8 m_prevOnionPyramid;  // level 0 = m_prevOnion
    koru::CImageTile8 m_nextOnion;
    CMipmap8 m_nextOnionPyramid;  // level 0 = m_nextOnion
};
