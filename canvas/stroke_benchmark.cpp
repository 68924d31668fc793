/*
 * Drives a complete pressure-varying stroke through a private canvas and measures how long the
 * pointer calls take. BenchmarkStroke configures a brush and clears the counters, then
 * RunStrokeBenchmark builds the core and controller, feeds press, moves and release, and gathers
 * the painted tiles and both reports while the canvas still exists. The performance counters are
 * shared state outside the private core, so they are cleared before and after a run and their
 * enabled switch is put back at the end.
 */
#include "canvas/stroke_benchmark.h"

#include <cmath>
#include <memory>

#include "brush/base/brush_info.h"
#include "brush/base/brush_kind.h"
#include "brush/base/paint_context.h"
#include "canvas/app_core.h"
#include "canvas/base/canvas_view.h"
#include "canvas/base/perf_counters.h"
#include "canvas/base/perf_reports.h"
#include "canvas/base/view_navigator.h"
#include "canvas/canvas_controller.h"
#include "canvas/stroke_report.h"
#include "canvas/tool_controller.h"
#include "core/util/progress.h"
#include "document/document.h"
#include "document/layer.h"

namespace {

constexpr int kSamples = 1000;
constexpr int32_t kBenchPointerId = 123;
const char kRule[] = "--------------------------------";

// Leaves image as it was when there is no document or no layer 0, and copies no tile when the
// resize fails. The copy goes by tile index, which relies on Resize having given both images the
// same pixel size.
void CopyFirstLayer(const CDocument* doc, koru::CImageTile32& image)
{
    const CLayer* layer = doc ? doc->GetLayer(0) : nullptr;
    if (!layer)
        return;
    const koru::CImageTile32& source = layer->GetTiles32();
    if (!image.Resize(source.Width(), source.Height()))
        return;
    for (int row = 0; row < source.TilesY(); ++row)
        for (int col = 0; col < source.TilesX(); ++col)
            image.CopyTile(col, row, source);
}

}  // namespace

int64_t RunStrokeBenchmark(int width, int height, int viewWidth, int viewHeight, const CBrushInfo& brush,
                           koru::CImageTile32& image, QStringList& strokeReport, QStringList& viewReport)
{
    CPerfCounters& counters = GetPerfCounters();
    const bool wasEnabled = counters.IsEnabled();
    counters.SetEnabled(true);
    int64_t elapsed = 0;
    {
        // Lifetimes matter in this block: the context keeps a pointer to strokeBrush, which is
        // destroyed before core because it is declared later. The canvas is therefore released
        // first, then the brush pointer is cleared, and only then do the locals go.
        CAppCore core;
        CBrushInfo strokeBrush(brush);
        core.GetPaintContext().SetCurrentBrush(&strokeBrush);
        std::unique_ptr<CCanvasController> canvas = CCanvasController::Create(&core);
        // Without a controller nothing is drawn: the result stays 0, and image and both reports
        // keep what the caller passed in.
        if (canvas) {
            canvas->ResetCanvas(width, height, kLayer32bpp, 350);
            canvas->ResizeViewport(viewWidth, viewHeight);
            // The pointer tool in its drawing mode, as the canvas window sets it up for the brush tool.
            canvas->GetToolController()->GetMoveTool().SetMode(1);
            CCanvasView& view = *canvas->GetView();
            view.GetNavigator().FitToWindow();
            view.UpdateAll();

            const int halfW = width / 2;
            const int halfH = height / 2;
            const int64_t t0 = GetElapsedMs();
            for (int i = 0; i < kSamples; ++i) {
                // On a 5000 x 5000 canvas sample 0 lies at (4750, 2500) and sample 250 at (2500,
                // 4750). The last sample, 999, stops one step short of closing the circle.
                // Pressure climbs from 0.1 through 0.55 at sample 500 to 0.9991.
                const double angle = double(i) / kSamples * 2.0 * M_PI;
                const TPointD point(halfW * std::cos(angle) * 0.9 + halfW, halfH * std::sin(angle) * 0.9 + halfH);
                const TPointD at = view.CanvasToWindow(point);
                const double pressure = double(i) / kSamples * 0.9 + 0.1;
                if (i == 0)
                    canvas->OnPointerPress(at.x, at.y, pressure, kBenchPointerId, kSourceMouse);
                else if (i == kSamples - 1)
                    canvas->OnPointerRelease(at.x, at.y, pressure, kBenchPointerId, kSourceMouse);
                else
                    canvas->OnPointerMove(at.x, at.y, pressure, kBenchPointerId, kSourceMouse);
            }
            // Read before the layer copy and the reports, so that their cost stays out of the
            // result.
            elapsed = GetElapsedMs() - t0;

            CopyFirstLayer(canvas->GetDocument(), image);
            strokeReport = BuildStrokeProfileReport(*canvas);
            viewReport = BuildViewProfileReport();
            canvas.reset();
        }
        core.GetPaintContext().SetCurrentBrush(nullptr);
    }
    counters.SetEnabled(wasEnabled);
    return elapsed;
}

int64_t BenchmarkStroke(int setup, koru::CImageTile32& image, QStringList& lines)
{
    ResetStrokeCounters();
    ResetViewCounters();
    CBrushInfo brush;
    QString title;
    // The common base of set-ups 1 to 3. The interval and alpha are set after ResetUnified so that
    // it cannot overwrite them; each case then changes at most one further setting.
    const auto unified = [&brush] {
        brush.SetKind(kBrushUnified);
        brush.ResetUnified();
        brush.blocks[0].uInterval = 0.05;
        brush.alpha = 1.0;
    };
    switch (setup) {
    case 0:
        brush.SetKindPen();
        title = QStringLiteral("Stroke OldPen (8): ");
        break;
    case 1:
        unified();
        title = QStringLiteral("Stroke Unified (16): ");
        break;
    case 2:
        unified();
        brush.uDest = kDestColor;
        title = QStringLiteral("Stroke Unified (64): ");
        break;
    case 3:
        unified();
        brush.blocks[0].uAASoftness = 3;
        title = QStringLiteral("Stroke Unified (AA Soft): ");
        break;
    default:
        break;
    }
    brush.SetRadius(50.0, true);

    QStringList strokeReport, viewReport;
    const int64_t ms = RunStrokeBenchmark(5000, 5000, 2000, 2000, brush, image, strokeReport, viewReport);
    lines << QString() << QLatin1String(kRule) << title + QStringLiteral(" ") + QString::number(ms) + QStringLiteral(" ms")
          << QLatin1String(kRule) << QStringLiteral("[Brush]");
    lines += strokeReport;
    lines << QString() << QStringLiteral("[View]");
    lines += viewReport;
    // The counters are cleared again once the reports are text, so this run does not add to the
    // figures of later strokes.
    ResetStrokeCounters();
    ResetViewCounters();
    return ms;
}
