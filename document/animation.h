#pragma once
// A document's animation settings: every top-level layer or folder is one frame.

#include <cstdint>
#include <vector>

#include "core/tile/tiled_image.h"
#include "render/base/mipmap.h"

class CDocument;
class CLayer;

class CAnimation {
public:
    explicit CAnimation(CDocument* document);
    CAnimation(const CAnimation&) = delete;
    CAnimation& operator=(const CAnimation&) = delete;

    ~CAnimation();

    CDocument* GetDocument() const { return m_document; }
    bool IsEnabled() const { return m_enabled != 0; }
    void SetEnabled(bool on) { m_enabled = on ? 1 : 0; }
    bool IsShowNextPrev() const { return m_showNextPrev != 0; }
    void SetShowNextPrev(bool on) { m_showNextPrev = on ? 1 : 0; }
    bool IsBaseLayer() const { return m_baseLayer != 0; }
    void SetBaseLayer(bool on) { m_baseLayer = on ? 1 : 0; }
    // 0 luminance, 1 opacity.
    int GetOnionMode() const { return m_onionMode; }
    void SetOnionMode(int mode) { m_onionMode = mode == 1 ? 1 : 0; }
    int GetFps() const { return m_fps; }
    // 1 for values of 0 or less, 120 above 120.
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
    // The list index of the n-th top-level layer from the bottom; -1 when there is none.
    int GetIndexOfFrame(int n) const;
    // The frame list; with the base layer on and two frames or more its first entry is taken out into base
    // (else base is 0).
    void GetFramesExceptBase(std::vector<int>& out, int& base) const;
    // The frame number is the current frame, or 0 with the base layer on.
    bool IsFrameShown(int frame) const { return frame == m_currentFrame || (m_baseLayer && frame == 0); }
    bool IsLayerInShownFrame(int index) const { return IsFrameShown(GetFrameOfIndex(index)); }
    // Whether the view draws the previous / next onion for the current index.
    bool ShowsPreviousOnion(int index) const { return !m_baseLayer || GetFrameOfIndex(index) != 1; }
    bool ShowsNextOnion(int index) const { return !m_baseLayer || GetFrameOfIndex(index) != 0; }

    // ---- Onion skins ----
    // Both onion images rendered around the frame of the list index.
    void UpdateOnion(int index);
    // Frame n into the image, or the image emptied when there is no such frame; the pyramid follows.
    void RenderFrameNumber(int n, koru::CImageTile8& image, CMipmap8& pyramid);
    // One frame layer (a layer or a folder with its contents, blend mode and opacity) as 8-bit coverage by
    // the onion mode: its luminance-weighted alpha (0) or its alpha (1). A hidden frame renders empty.
    void RenderFrame(CLayer& frame, koru::CImageTile8& image, CMipmap8& pyramid);
    const CMipmap8& GetPrevOnion() const { return m_prevOnionPyramid; }
    const CMipmap8& GetNextOnion() const { return m_nextOnionPyramid; }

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
