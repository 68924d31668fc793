/*
 * Composes the panel's picture from two separate images: setBrush renders the stroke into
 * m_stroke, renderPreview draws the size box into m_box and then copies both side by side into
 * m_view, which is what paintEvent shows. A changed brush therefore needs setBrush first and
 * renderPreview after it. A resize gives the images their new sizes and runs both steps, and a
 * click runs them once it has put the size back.
 */
#include "ui/brush/widget_brush_preview.h"

#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <string>
#include <vector>

#include "brush/base/brush_info.h"
#include "brush/base/paint_context.h"
#include "brush/brush_preview.h"
#include "canvas/app_core.h"
#include "canvas/base/canvas_record.h"
#include "canvas/base/canvas_view.h"
#include "canvas/base/main_window_host.h"
#include "canvas/base/style_colors.h"
#include "canvas/canvas_controller.h"
#include "core/image/line_clipped.h"
#include "core/raster/disc_plain.h"
#include "core/util/display_scale.h"
#include "ui/brush/widget_brush_control.h"
#include "ui/brush/widget_brush_list.h"
#include "ui/panel_manager.h"
#include "ui/panels/panel_drawing.h"

namespace {

CBrushInfo* PreviewCurrentBrush()
{
    CAppCore* core = CAppCore::Get();
    return core ? &core->GetPaintContext().CurrentBrush() : nullptr;
}

// The zoom of the current canvas's view; 1 without one.
double CurrentZoom()
{
    const TCanvasRecord* canvas = MainWindowHost().CurrentCanvas();
    if (!canvas || !canvas->controller || !canvas->controller->GetView())
        return 1.0;
    return canvas->controller->GetView()->GetTransform().GetZoom();
}

void DrawSizeDisc(koru::CImage32& box, double r, uint32_t colour)
{
    const int bw = box.Width();
    const int bh = box.Height();
    if (r > std::max(bw, bh))
        box.Fill(colour);
    else
        DrawDiscAA32(box, bw * 0.5, bh * 0.5, r, colour, 255);
}

}  // namespace

WidgetBrushPreview::WidgetBrushPreview(QWidget* parent) : PanelWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_stroke.Resize(1, 1);
}

QSize WidgetBrushPreview::sizeHint() const { return QSize(ScaleByDpiCeil(240), ScaleByDpiCeil(80)); }
QSize WidgetBrushPreview::minimumSizeHint() const { return QSize(ScaleByDpiCeil(50), ScaleByDpiCeil(40)); }

// A 240 x 80 panel gives min(80, 96), a square of 80 with 160 left for the stroke; at 100 x 80 the
// box narrows to 40. The lower clamp keeps it at 1 when w / 5 is 0.
int WidgetBrushPreview::boxWidth(int w, int h) { return std::clamp(std::min(h, 2 * (w / 5)), 1, kMaxImageWidth); }

void WidgetBrushPreview::setBrush()
{
    CBrushInfo* brush = PreviewCurrentBrush();
    if (!brush)
        return;
    std::vector<std::string> log;
    PreviewStrokeToImage(*brush, m_stroke, 0, &log);
    if (!log.empty()) {
        QStringList lines;
        for (const std::string& line : log)
            lines << QString::fromStdString(line);
        MainWindowHost().AddDebugLogLines(lines);
    }
}

void WidgetBrushPreview::renderPreview()
{
    const bool dark = isDarkStyle();
    m_box.Fill(dark ? 0xFF505050u : 0xFFFFFFFFu);
    m_view.Fill(0xFF808080u);
    if (const CBrushInfo* brush = PreviewCurrentBrush()) {
        // curR counts as a diameter: 30 at zoom 2 gives a radius of 30 pixels. minR is a factor on
        // that radius, and its disc is drawn second so that the larger one doesn't cover it.
        const double r = brush->curR * 0.5 * CurrentZoom();
        DrawSizeDisc(m_box, r, dark ? 0xFFA0A0A0u : 0xFF808080u);
        DrawSizeDisc(m_box, r * brush->minR, dark ? 0xFF707070u : 0xFF000000u);
        if (brush->curR != brush->R && m_box.PaintImage()) {
            QPainter painter(m_box.PaintImage());
            painter.setPen(dark ? Qt::gray : Qt::black);
            painter.drawText(ScaleByDpiCeil(4), ScaleByDpiCeil(12), QStringLiteral("*"));
        }
        DrawRectOutline(m_box, 0, 0, m_box.Width(), m_box.Height(), 0xFF000000u, 96);
    }
    m_view.CopyImage(0, 0, m_box);
    m_view.CopyImage(m_box.Width(), 0, m_stroke);
    update();
}

void WidgetBrushPreview::resizeEvent(QResizeEvent*)
{
    const int w = std::max(1, width());
    const int h = std::max(1, height());
    const int b = boxWidth(w, h);
    m_view.Resize(w, h);
    m_box.Resize(b, h);
    // The stroke takes what the box leaves, up to 512: a 700 x 80 panel uses 80 + 512 and shows
    // the grey of m_view in the last 108 columns.
    m_stroke.Resize(std::clamp(w - b, 1, kMaxImageWidth), h);
    setBrush();
    renderPreview();
}

void WidgetBrushPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_view.DrawAt(&painter, 0, 0);
}

void WidgetBrushPreview::mousePressEvent(QMouseEvent*)
{
    CBrushInfo* brush = PreviewCurrentBrush();
    const TCanvasRecord* canvas = MainWindowHost().CurrentCanvas();
    if (!brush || (canvas && canvas->IsInputBusy()))
        return;
    brush->SetCurrentRadius(brush->R);
    if (WidgetBrushList* list = PanelManager::instance().brushList())
        list->update();
    if (WidgetBrushControl* control = PanelManager::instance().brushControl)
        control->updateControl();
    setBrush();
    renderPreview();
}
