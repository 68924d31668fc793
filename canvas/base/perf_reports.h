#pragma once
// Text reports over groups of the profiling slots, and the group resets. Each report is a list of lines;
// the counters are only read. The stroke report also shows figures of the stroke that was drawn, handed
// in by the caller that can reach the canvas's brush engine.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "canvas/base/perf_counters.h"

struct TMainWindowHost;
struct TToolState;

// What the stroke report shows besides the counters.
struct TStrokeReportInputs {
    bool watercolourEdge = false;  // the current layer has an edge effect of a kind above 0
    int32_t inputVertices = 0;     // accepted points of the stroke list
    int32_t fragments = 0;         // dab samples of stroke layer 0
    double sampleDistanceSum = 0;  // the engine's first length statistic of stroke layer 0
    double samplePathLength = 0;   // its second
    double scatterSum = 0;         // of the current brush's first unified block
    // The script slot 0's debug log; the report takes the lines and leaves it empty. Null: none.
    std::vector<std::string>* scriptLog = nullptr;
};

QStringList BuildViewProfileReport(const CPerfCounters& counters = GetPerfCounters());
QStringList BuildStrokeProfileReport(const TStrokeReportInputs& inputs,
                                     const CPerfCounters& counters = GetPerfCounters());
QStringList BuildBucketProfileReport(const CPerfCounters& counters = GetPerfCounters());
QStringList BuildLassoProfileReport(const CPerfCounters& counters = GetPerfCounters());
QStringList BuildTransformProfileReport(const CPerfCounters& counters = GetPerfCounters());

void ResetViewCounters(CPerfCounters& counters = GetPerfCounters());
// Stroke tool, brush engine, edge effect and dabs, in that order.
void ResetStrokeCounters(CPerfCounters& counters = GetPerfCounters());
void ResetBucketCounters(CPerfCounters& counters = GetPerfCounters());
void ResetLassoCounters(CPerfCounters& counters = GetPerfCounters());

// After a mouse release with Space not held: the stroke and view reports for a drawing tool, the bucket
// report for the bucket, the lasso report for the fill lasso, each into the "Benchmark Log" and its group
// reset. strokeReport builds the stroke report of the canvas (called only for a drawing tool).
void WriteReleaseProfileReports(const TToolState& tool, bool spaceHeld,
                                const std::function<QStringList()>& strokeReport, const TMainWindowHost& host);
// After a transform commit: the transform report into the "Debug Log", then its group reset.
void WriteTransformProfileReport(const TMainWindowHost& host);
