// The whole window as a user first meets it: a canvas opened from a generated image with one stroke painted
// through mouse events, and the layer, colour, brush and navigator panels beside it. The grab is kept as
// full_window_screenshot.png.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QImage>

#include <cstdlib>
#include <functional>
#include <vector>

#include "brush/base/paint_context.h"
#include "canvas/app_core.h"
#include "canvas/canvas_controller.h"
#include "canvas/base/canvas_view.h"
#include "render/compositor.h"
#include "ui/brush/widget_brush_list.h"
#include "ui/brush/widget_brush_panels.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/main_window.h"
#include "ui/panels/widget_color.h"
#include "ui/panels/widget_layer.h"
#include "ui/panels/widget_navi.h"
#include "mouse_stroke.h"
#include "ui_application.h"

namespace {

void FullShotSettle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

QRect FullShotArea(const QWidget* window, const QWidget* child)
{
    return QRect(child->mapTo(window, QPoint(0, 0)), child->size());
}

int FullShotCount(const QImage& shot, const QRect& area, const std::function<bool(QRgb)>& test)
{
    int n = 0;
    const QRect r = area.intersected(shot.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += test(shot.pixel(x, y));
    return n;
}

bool FullShotNear(QRgb p, QRgb c, int tolerance = 10)
{
    return std::abs(qRed(p) - qRed(c)) <= tolerance && std::abs(qGreen(p) - qGreen(c)) <= tolerance &&
           std::abs(qBlue(p) - qBlue(c)) <= tolerance;
}

}  // namespace

TEST(FullWindowScreenshot, CanvasStrokeAndPanels)
{
    TestDataHome home;
    QDir().mkpath(home.DataFolder());
    InstallCompositor();
    const QRgb bands[] = {0xffe0c010u, 0xff10c020u, 0xff1030e0u};
    koru::CImage32 image(360, 240);
    for (int x = 0; x < 360; ++x)
        image.FillRect(x, 0, 1, 240, bands[x * 3 / 360]);

    MainWindow window;
    auto* canvas = new WidgetCanvas(CAppCore::Get());
    window.addCanvasWindow(canvas, QStringLiteral("Bands"));
    ASSERT_TRUE(canvas->setDocumentImage32(image));
    window.resize(1280, 860);
    window.show();
    for (int panel : {MainWindow::kPanelColor, MainWindow::kPanelBrush, MainWindow::kPanelNavi,
                      MainWindow::kPanelLayer})
        window.dock(panel)->show();
    FullShotSettle(600);
    window.resize(1280, 860);
    FullShotSettle(300);

    // One black stroke with the brush across the middle of the image, as the mouse paints it (whatever tool
    // and colour earlier tests left).
    window.setBrushTool();
    CAppCore::Get()->GetPaintContext().SetForeColor(0xFF000000u);
    std::vector<TPointD> points;
    for (int i = 0; i <= 20; ++i)
        points.emplace_back(60 + 12 * i, 120 + (i % 5) * 4);
    MouseStrokeThrough(canvas, points);
    // Zoomed in, so that the navigator outlines the part in view.
    canvas->zoomIn();
    canvas->zoomIn();
    window.naviPanel()->naviMain()->updateThumbnail(true);
    FullShotSettle(400);

    const QImage shot = window.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    shot.save(QDir::current().filePath("full_window_screenshot.png"), "PNG");
    ASSERT_EQ(shot.size(), QSize(1280, 860) * window.devicePixelRatioF());

    // The image's colours and the dark stroke in the drawing area.
    const QRect drawing = FullShotArea(&window, canvas);
    for (QRgb band : bands)
        EXPECT_GT(FullShotCount(shot, drawing, [band](QRgb p) { return FullShotNear(p, band); }), 500)
            << std::hex << band;
    EXPECT_GT(FullShotCount(shot, drawing, [](QRgb p) { return qGray(p) < 40; }), 50);

    // The layer row of the current layer carries the selection tint.
    const QRect layers = FullShotArea(&window, window.layerPanel());
    EXPECT_GT(FullShotCount(shot, layers, [](QRgb p) { return qBlue(p) > qRed(p) + 40 && qBlue(p) > 150; }), 200);

    // The navigator's thumbnail shows the bands and the red outline of the view.
    WidgetNaviMain* navi = window.naviPanel()->naviMain();
    ASSERT_TRUE(navi->isVisible());
    const QRect naviArea = FullShotArea(&window, navi);
    for (QRgb band : bands)
        EXPECT_GT(FullShotCount(shot, naviArea, [band](QRgb p) { return FullShotNear(p, band, 16); }), 20)
            << std::hex << band;
    EXPECT_GT(FullShotCount(shot, naviArea, [](QRgb p) { return FullShotNear(p, 0xffff0000u, 4); }), 20);

    // The picker's hue ring: saturated colours of many hues.
    const QRect picker = FullShotArea(&window, window.colorPanel()->picker());
    bool hues[12] = {};
    FullShotCount(shot, picker, [&hues](QRgb p) {
        const QColor c(p);
        if (c.hsvSaturation() > 200 && c.value() > 200 && c.hsvHue() >= 0)
            hues[c.hsvHue() / 30] = true;
        return false;
    });
    int hueCount = 0;
    for (bool h : hues)
        hueCount += h;
    EXPECT_GE(hueCount, 10);

    // The brush rows: text drawn in the list.
    const QRect brushes = FullShotArea(&window, window.brushPanel()->brushList());
    EXPECT_GT(FullShotCount(shot, brushes, [](QRgb p) { return qGray(p) < 100; }), 100);
    canvas->GetRecord().unsaved = false;
}
