#pragma once
// Progress of a resample that runs on the parallel-for: the runner reports between its batches through
// ForwardResampleProgress, which hands the report to the caller's callback and always answers "continue",
// since a resample, once started, runs to its end. The callback travels in a thread-local slot set for the
// run by CForwardedProgress on the calling thread, where the runner reports.

#include "core/util/progress.h"

namespace koru::resample_detail {

inline thread_local TProgressFunc t_forwardedProgress = nullptr;

inline bool ForwardResampleProgress(TProgressInfo* info)
{
    if (t_forwardedProgress)
        t_forwardedProgress(info);
    return true;
}

class CForwardedProgress {
public:
    explicit CForwardedProgress(TProgressFunc progress) : m_saved(t_forwardedProgress)
    {
        t_forwardedProgress = progress;
    }
    ~CForwardedProgress() { t_forwardedProgress = m_saved; }
    CForwardedProgress(const CForwardedProgress&) = delete;
    CForwardedProgress& operator=(const CForwardedProgress&) = delete;

    // The runner's callback: null when the caller has none.
    static TProgressFunc RunnerCallback(TProgressFunc progress) { return progress ? ForwardResampleProgress : nullptr; }

private:
    TProgressFunc m_saved;
};

}  // namespace koru::resample_detail
