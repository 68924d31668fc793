/*
 * Collects the figures of the latest stroke from a view and a paint context and passes them to the
 * report builder that takes TStrokeReportInputs. The two overloads differ only in where they find
 * that pair.
 */
#include "canvas/stroke_report.h"

#include "brush/base/paint_context.h"
#include "brush/brush_engine.h"
#include "canvas/app_core.h"
#include "canvas/base/canvas_view.h"
#include "canvas/canvas_controller.h"
#include "canvas/tool_controller.h"
#include "document/document.h"
#include "document/layer.h"

// Either pointer may be null; the fields it would fill then keep their defaults.
TStrokeReportInputs GatherStrokeReportInputs(CCanvasView* view, CPaintContext* paint)
{
    TStrokeReportInputs in;
    if (view) {
        in.inputVertices = view->GetInputTrail().Count();
        const CDocument* doc = view->GetDocument();
        const CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
        in.watercolourEdge = layer && layer->GetEdgeEffect().GetKind() > 0;
    }
    if (paint) {
        in.scatterSum = paint->CurrentBrush().BlockAt(0).scatterState[0];
        if (CBrush* engine = paint->Engine()) {
            in.fragments = int32_t(engine->BlockSamples(0).size());
            in.sampleDistanceSum = engine->SumSampleDistances(0);
            in.samplePathLength = engine->SamplePathLength(0);
            // Only the address of the log is stored, so the inputs must be used up before the
            // engine or its script slot changes.
            if (engine->ScriptSlotCount() > 0)
                in.scriptLog = &engine->GetScriptSlot(0).debugLines;
        }
    }
    return in;
}

QStringList BuildStrokeProfileReport(CToolController& tools)
{
    return BuildStrokeProfileReport(GatherStrokeReportInputs(tools.GetView(), tools.GetPaintContext()));
}

QStringList BuildStrokeProfileReport(CCanvasController& canvas)
{
    // A controller without a core still gets a report, with the paint figures at their defaults.
    CAppCore* core = canvas.GetCore();
    return BuildStrokeProfileReport(
        GatherStrokeReportInputs(canvas.GetView(), core ? &core->GetPaintContext() : nullptr));
}
