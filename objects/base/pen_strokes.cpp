#include "objects/base/pen_strokes.h"

#include <atomic>

namespace {

std::atomic<TPenReplayStep> g_replayStep{nullptr};

}  // namespace

void SetPenReplayStep(TPenReplayStep step) { g_replayStep.store(step); }

void CPenStrokes::StepReplay(koru::CImageTile32& image, koru::CImageTile32& work, bool& finished, int budgetMs)
{
    finished = false;
    const TPenReplayStep step = g_replayStep.load();
    if (step && m_rendering) {
        step(*this, image, work, finished, budgetMs);
        if (finished)
            m_rendering = false;
        return;
    }
    for (TPenStroke& stroke : m_strokes)
        stroke.redraw = false;
    m_replayStroke = -1;
    m_rendering = false;
    finished = true;
}
