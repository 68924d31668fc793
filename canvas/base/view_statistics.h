#pragma once
// The canvas view's render statistics: the view group of the profiling counters, switched on while a log
// window shows them.

#include <QStringList>

#include "canvas/base/perf_counters.h"
#include "canvas/base/perf_reports.h"

namespace ViewStatistics {

// The view group's figures as lines of text.
inline QStringList Lines() { return BuildViewProfileReport(); }
// The view group's totals to 0.
inline void Reset() { ResetViewCounters(); }
// Collection on or off (the switch of the whole profiling counters).
inline void SetEnabled(bool on) { GetPerfCounters().SetEnabled(on); }
inline bool IsEnabled() { return GetPerfCounters().IsEnabled(); }

}  // namespace ViewStatistics
