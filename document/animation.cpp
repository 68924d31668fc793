#include "document/animation.h"

#include <algorithm>

#include "document/document.h"

CAnimation::CAnimation(CDocument* document) : m_document(document)
{
    m_prevOnionPyramid.SetSource(&m_prevOnion);
    m_nextOnionPyramid.SetSource(&m_nextOnion);
}

// ---- Frames ----

int CAnimation::GetFrameOfIndex(int index) const
{
    if (!m_document || !m_document->GetLayer(index))
        return -1;
    int frame = 0;
    for (int i = 0; i < index; ++i)
        frame += m_document->GetLayer(i)->IsTopLevel() ? 1 : 0;
    return frame;
}

void CAnimation::GetFrames(std::vector<int>& out) const
{
    out.clear();
    const int count = m_document ? m_document->GetLayerCount() : 0;
    for (int i = 0; i < count; ++i) {
        if (m_document->GetLayer(i)->IsTopLevel())
            out.push_back(i);
    }
}

int CAnimation::GetNextFrame() const
{
    std::vector<int> frames;
    GetFrames(frames);
    if (frames.size() < 2)
        return -1;
    const int frame = m_document->GetFrameLayerIndex(m_document->GetCurrentLayerIndex());
    const auto it = std::find(frames.begin(), frames.end(), frame);
    return it == frames.end() || it + 1 == frames.end() ? -1 : *(it + 1);
}

int CAnimation::GetPrevFrame() const
{
    std::vector<int> frames;
    GetFrames(frames);
    if (frames.size() < 2)
        return -1;
    const int frame = m_document->GetFrameLayerIndex(m_document->GetCurrentLayerIndex());
    const auto it = std::find(frames.begin(), frames.end(), frame);
    return it == frames.end() || it == frames.begin() ? -1 : *(it - 1);
}

int CAnimation::SetCurrentFrameOfIndex(int index)
{
    m_currentFrame = GetFrameOfIndex(index);
    return m_currentFrame;
}
