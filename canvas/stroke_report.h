#pragma once
// The stroke report of one canvas: the profiling counters with the figures of the stroke its brush engine
// drew last.

#include <QStringList>

#include "canvas/base/perf_reports.h"

class CCanvasController;
class CCanvasView;
class CPaintContext;
class CToolController;

// The view's stroke list, the current layer's edge effect, and from the paint context's engine stroke
// layer 0's samples, their two length statistics, the current brush's scatter sum and script slot 0's log.
TStrokeReportInputs GatherStrokeReportInputs(CCanvasView* view, CPaintContext* paint);
QStringList BuildStrokeProfileReport(CToolController& tools);
QStringList BuildStrokeProfileReport(CCanvasController& canvas);
