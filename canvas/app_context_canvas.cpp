// The members of the application context that reach the canvases and the shared drawing state.

#include <QFileInfo>

#include <algorithm>

#include "brush/base/brush_info.h"
#include "brush/base/paint_context.h"
#include "canvas/app_core.h"
#include "canvas/base/app_context.h"
#include "canvas/base/app_context_text.h"
#include "canvas/base/app_services.h"
#include "canvas/base/brush_display.h"
#include "canvas/base/canvas_record.h"
#include "canvas/base/document_holder.h"
#include "canvas/base/main_window_host.h"
#include "canvas/base/transform_bar_controls.h"
#include "canvas/base/view_options.h"
#include "canvas/canvas_controller.h"
#include "canvas/screen_view.h"
#include "canvas/tool_controller.h"
#include "document/document.h"
#include "document/layer.h"
#include "fileio/base/color_manager.h"

namespace {

const CDocument* RecordDocument(const TCanvasRecord* canvas)
{
    return canvas && canvas->holder ? canvas->holder->document : nullptr;
}

CScreenView* RecordScreenView(const TCanvasRecord* canvas)
{
    // The cast yields null for a view of another type, so callers need a single test for no
    // canvas, no controller and the wrong view.
    return canvas && canvas->controller ? dynamic_cast<CScreenView*>(canvas->controller->GetView()) : nullptr;
}

// The profile a title shows: the RGB profile while colour management is on with one set, the CMYK profile
// instead under the soft proof when one is set; empty otherwise.
QString TitleProfile(const CDocument& doc)
{
    const CColorManager* cm = doc.GetColorManager();
    // An RGB profile name is required even under the soft proof: with just a CMYK name set, the
    // title shows no profile.
    if (!cm || !cm->IsEnabled() || cm->GetRgbProfileName().empty())
        return QString();
    if (cm->IsCmykView() && !cm->GetCmykProfileName().empty())
        return QString::fromStdString(cm->GetCmykProfileName());
    return QString::fromStdString(cm->GetRgbProfileName());
}

// 8-, 32- and 64-bit layers and folders are resampled; the interpolation choice is offered for them.
bool CanInterpolate(const CDocument* doc)
{
    const CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    if (!layer)
        return false;
    const int kind = layer->GetKind();
    return kind == kLayer8bpp || kind == kLayer32bpp || kind == kLayer64bpp || kind == kLayerFolder;
}

// Brings an index into 0 to 2: -1 becomes 0 and 5 becomes 2.
int ClampFilter(int index) { return index < 0 ? 0 : index > 2 ? 2 : index; }

}  // namespace

void CAppContext::applyStartValues(CAppCore& core)
{
    core.GetViewOptions().brushSizeCursor = true;
    SetBrushDirtyMode(true);
    core.GetPaintContext().CurrentBrush().MakeUnified();
}

QString CAppContext::canvasTitle(const TCanvasRecord& canvas) const
{
    const CDocument* doc = RecordDocument(&canvas);
    if (!doc)
        return QString();
    int viewCount = 0;
    // Without a controller or core the count stays 0, and the numbering below is skipped.
    if (canvas.controller && canvas.controller->GetCore())
        viewCount = canvas.controller->GetCore()->GetViewCount(doc);
    int before = 0;
    if (viewCount > 1) {
        for (const TCanvasRecord* other : canvasList()) {
            // Stops by address, so the argument must be the listed record itself, not a copy. For
            // windows showing documents A, B, A, the third gets before = 1, since one earlier
            // window shows the same document.
            if (other == &canvas)
                break;
            if (RecordDocument(other) == doc)
                ++before;
        }
    }
    return CanvasWindowTitle(doc->GetName(), showFullPath, viewCount, before, TitleProfile(*doc));
}

void CAppContext::windowTitle(TCanvasRecord& canvas) const
{
    if (!RecordDocument(&canvas) || !canvas.setWindowTitle)
        return;
    const QString title = canvasTitle(canvas);
    // Skips the call when the title is already right. A canvas without a windowTitle callback
    // cannot be compared, so its title is set each time.
    if (!canvas.windowTitle || canvas.windowTitle() != title)
        canvas.setWindowTitle(title);
}

TCanvasRecord* CAppContext::findCanvasWindow(const QString& path) const
{
    for (TCanvasRecord* canvas : canvasList()) {
        const CDocument* doc = RecordDocument(canvas);
        // Compares the strings as they are, with no path normalising here, and returns the first
        // match in list order.
        if (doc && doc->GetName() == path)
            return canvas;
    }
    return nullptr;
}

std::vector<TCanvasRecord*> CAppContext::canvasList() const
{
    std::vector<TCanvasRecord*> list = MainWindowHost().CanvasList();
    // Lets callers use each entry without a null test. The removal keeps the order, which
    // canvasTitle needs for its numbering.
    list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
    return list;
}

// Works as a toggle: an active transform is applied, otherwise one of the given kind is started.
// True means that one of the two was attempted; the results of applyTransform and startTransform
// are not passed on.
bool CAppContext::transformSelection(int kind)
{
    TCanvasRecord* canvas = MainWindowHost().CurrentCanvas();
    CScreenView* view = RecordScreenView(canvas);
    if (!view)
        return false;
    const bool active = view->GetTransformTool().IsActive();
    const CDocument* doc = RecordDocument(canvas);
    // A target is needed only for starting; an active transform can be finished without this test.
    if (!active && (!doc || !doc->HasTransformTarget()))
        return false;
    BeginWaitCursor();
    if (active)
        applyTransform();
    else
        startTransform(kind);
    EndWaitCursor();
    return true;
}

// True only for a changed transform. An unchanged one is ended through the other callback and
// gives false, the same as when no transform is active.
bool CAppContext::applyTransform()
{
    TCanvasRecord* canvas = MainWindowHost().CurrentCanvas();
    CScreenView* view = RecordScreenView(canvas);
    if (!view || !view->GetTransformTool().IsActive())
        return false;
    if (view->GetTransformTool().IsChanged()) {
        if (canvas->applyTransform)
            canvas->applyTransform();
        return true;
    }
    if (canvas->endTransform)
        canvas->endTransform();
    return false;
}

int CAppContext::freeTransformFilter() const { return ClampFilter(transformFilter); }

void CAppContext::setTransformFilter(int index)
{
    // Stored as given and clamped when read: an index of 5 stays 5 in the field, while the tools
    // receive 2.
    transformFilter = index;
    for (TCanvasRecord* canvas : canvasList())
        if (canvas->controller)
            canvas->controller->GetToolController()->SetTransformInterpolation(freeTransformFilter());
}

// Kinds 0 and 2 share the free transform bar, kind 1 uses the mesh bar, and other values start
// nothing and return false. The bars are optional; without one, the stored settings go straight to
// the compositor.
bool CAppContext::startTransform(int kind)
{
    const TMainWindowHost& host = MainWindowHost();
    TCanvasRecord* canvas = host.CurrentCanvas();
    CScreenView* view = RecordScreenView(canvas);
    // A view exists only for a non-null canvas, so canvas is used below without another test.
    if (!view)
        return false;
    CDocument* doc = canvas->holder ? canvas->holder->document : nullptr;
    BeginWaitCursor();
    const bool interpolate = CanInterpolate(doc);
    CTransformTool& tool = view->GetTransformTool();
    bool started = false;
    if (kind == 0 || kind == 2) {
        started = kind == 0 ? tool.BeginFree(doc) : tool.BeginDistort(doc);
        if (started) {
            int filter = ClampFilter(transformFilter);
            if (CTransformFreeBarControls* bar = host.TransformBar()) {
                bar->setInterpolationEnabled(interpolate);
                bar->setInterpolation(filter);
                bar->setAnchor(transformAnchor);
                bar->setPerspective(tool.IsPerspective());
                bar->showBar();
                // Read back after setting, so the compositor uses the choice the bar actually
                // holds. The compositor is touched only after a successful start.
                filter = bar->interpolation();
            }
            view->GetCompositor().interpolationMode = uint32_t(filter);
            // Anchor index 0 is the one that keeps the centre fixed.
            tool.SetFixCenter(transformAnchor == 0);
        }
    } else if (kind == 1) {
        CTransformMeshBarControls* bar = host.TransformMeshBar();
        // The bar's indexes count from two divisions: index 0 means 2 columns and index 3 means 5,
        // the value used without a bar. The size has to be set before BeginMesh.
        const int columns = bar ? bar->columnIndex() + 2 : 5;
        const int rows = bar ? bar->rowIndex() + 2 : 5;
        tool.SetMeshSize(columns, rows);
        started = tool.BeginMesh(doc);
        if (started) {
            int filter = ClampFilter(meshFilter);
            if (bar) {
                bar->setDivisionsEnabled(true);
                bar->setInterpolationEnabled(interpolate);
                bar->setInterpolation(filter);
                // Lock and symmetry go from the tool to the bar first; the symmetry is then read
                // back once the bar is shown, so tool and bar agree.
                bar->setLock(tool.IsLockMesh());
                bar->setSymmetry(tool.IsSymmetricX(), tool.IsSymmetricY());
                bar->showBar();
                tool.SetSymmetricX(bar->symmetryLeftRight());
                tool.SetSymmetricY(bar->symmetryTopBottom());
                filter = bar->interpolation();
            }
            view->GetCompositor().interpolationMode = uint32_t(filter);
        }
    }
    // Runs after the bar has been shown, and not when the start failed, so a refused transform
    // leaves the layout alone.
    if (started && canvas->layoutCanvas)
        canvas->layoutCanvas();
    // There is no return between BeginWaitCursor and here; a new early exit would have to end the
    // wait cursor itself.
    EndWaitCursor();
    return started;
}

// Ends without applying and without asking whether a transform is active; that is left to the
// canvas's callback. Without a current canvas or a callback, nothing happens.
void endCanvasTransform()
{
    if (TCanvasRecord* canvas = MainWindowHost().CurrentCanvas())
        if (canvas->endTransform)
            canvas->endTransform();
}
