/*
 * Grabs the real main window as a picture and checks the pixels its docks show. One test counts
 * pixels near known colours inside a panel's area; the other compares single pixels with a blend
 * worked out from the layer's stored colour. Both let the event loop run after showing or changing
 * widgets, and force the thumbnail to be updated before the grab. The compositor is installed
 * before the window is made.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "brush/base/brush_info.h"
#include "brush/base/paint_context.h"
#include "canvas/app_core.h"
#include "canvas/base/canvas_view.h"
#include "canvas/base/view_options.h"
#include "canvas/canvas_controller.h"
#include "document/document.h"
#include "document/layer.h"
#include "render/compositor.h"
#include "ui/main_window.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/panels/widget_navi.h"
#include "ui/panels/widget_reference.h"
#include "mouse_stroke.h"
#include "ui_application.h"

namespace {

// Tolerance applies to red, green and blue separately and alpha is ignored. The area is clipped to
// the picture first, so pixel() is never asked for a point outside it, and an area wholly outside
// counts 0.
int CountColour(const QImage& picture, const QRect& area, QRgb colour, int tolerance = 8)
{
    int n = 0;
    const QRect r = area.intersected(picture.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = picture.pixel(x, y);
            n += std::abs(qRed(p) - qRed(colour)) <= tolerance && std::abs(qGreen(p) - qGreen(colour)) <= tolerance &&
                 std::abs(qBlue(p) - qBlue(colour)) <= tolerance;
        }
    return n;
}

// Keeps handling events until the time is up, even when none are pending, so that timers and
// repaints falling due meanwhile also run. One pass may overrun the limit.
void Settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

}  // namespace

// The main window at a fixed size with a canvas of stripes zoomed in: the navigator dock shows the stripes'
// colours with the red view outline, and the reference dock shows a picture of its own colours.
TEST(NavigatorScreenshot, DocksShowThumbnailAndReference)
{
    // Declared before the window, so it is destroyed after it and the data folder outlasts the
    // window.
    TestDataHome home;
    QDir().mkpath(home.DataFolder());
    InstallCompositor();
    const QRgb stripes[] = {0xffe0c010u, 0xff10c020u, 0xff1030e0u};
    koru::CImage32 image(300, 200);
    // Three equal vertical bands: x 0 to 99 takes stripe 0, 100 to 199 stripe 1 and 200 to 299
    // stripe 2.
    for (int x = 0; x < 300; ++x)
        image.FillRect(x, 0, 1, 200, stripes[x * 3 / 300]);
    QImage reference(60, 40, QImage::Format_ARGB32);
    reference.fill(0xffc040c0u);
    const QString referencePath = home.dir.path() + QStringLiteral("/reference.png");
    ASSERT_TRUE(reference.save(referencePath, "PNG"));

    MainWindow window;
    auto* canvas = new WidgetCanvas(CAppCore::Get());
    window.addCanvasWindow(canvas, QStringLiteral("Stripes"));
    ASSERT_TRUE(canvas->setDocumentImage32(image));
    window.resize(1024, 768);
    window.show();
    for (int panel : {MainWindow::kPanelNavi, MainWindow::kPanelReference})
        window.dock(panel)->show();
    Settle(600);
    // Asked for again once the show and the docks' layout have been handled, in case they changed
    // the size.
    window.resize(1024, 768);
    Settle(300);
    for (int i = 0; i < 4; ++i)
        canvas->zoomIn();
    window.naviPanel()->naviMain()->updateThumbnail(true);
    window.referencePanel()->referenceMain()->openReference(referencePath);
    Settle(300);

    const QImage shot = window.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // Kept for a person to look at; the result is not checked, so a failed save does not fail the
    // test.
    shot.save(QDir::current().filePath("navigator_screenshot.png"), "PNG");
    WidgetNaviMain* navi = window.naviPanel()->naviMain();
    ASSERT_TRUE(navi->isVisible());
    const QRect naviArea(navi->mapTo(&window, QPoint(0, 0)), navi->size() * window.devicePixelRatioF());
    for (QRgb colour : stripes)
        EXPECT_GT(CountColour(shot, naviArea, colour), 20) << std::hex << colour;
    // No stripe comes near pure red, so these pixels cannot be the thumbnail's own colours.
    EXPECT_GT(CountColour(shot, naviArea, 0xffff0000u, 4), 20);
    WidgetReferenceMain* ref = window.referencePanel()->referenceMain();
    ASSERT_TRUE(ref->isVisible());
    const QRect refArea(ref->mapTo(&window, QPoint(0, 0)), ref->size() * window.devicePixelRatioF());
    EXPECT_GT(CountColour(shot, refArea, 0xffc040c0u), 20);
}

namespace {

// c over the opaque colour under by its alpha, straight: what the canvas shows over its checkerboard.
QRgb StraightOver(uint32_t c, QRgb under)
{
    const int a = int(c >> 24);
    // Adding 127 rounds to the nearest value. With alpha 77, top 0 over bottom 255 gives (255 *
    // 178 + 127) / 255 = 178; alpha 255 gives the top and alpha 0 the bottom.
    const auto mix = [a](int top, int bottom) { return (top * a + bottom * (255 - a) + 127) / 255; };
    return qRgb(mix(int(c >> 16 & 0xFF), qRed(under)), mix(int(c >> 8 & 0xFF), qGreen(under)),
                mix(int(c & 0xFF), qBlue(under)));
}

// The largest difference of the three channels, so a limit on it holds for each channel.
int ChannelDistance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

}  // namespace

// A red stroke at 30 % opacity on a transparent canvas: the navigator shows it over its checkerboard as the
// canvas does, pale pink, not darkened.
TEST(NavigatorScreenshot, HalfTransparentStrokeShowsAsOnTheCanvas)
{
    TestDataHome home;
    QDir().mkpath(home.DataFolder());
    InstallCompositor();
    MainWindow window;
    auto* canvas = new WidgetCanvas(CAppCore::Get());
    window.addCanvasWindow(canvas, QStringLiteral("Glaze"));
    canvas->GetController()->ResetCanvas(240, 160, kLayer32bpp, 350);
    CDocument& doc = *canvas->GetController()->GetDocument();
    // The expected colours below are blends over the checkerboard, so they mean nothing without
    // it.
    ASSERT_TRUE(doc.IsCheckerBg());
    window.resize(1024, 768);
    window.show();
    window.dock(MainWindow::kPanelNavi)->show();
    Settle(600);
    window.resize(1024, 768);
    Settle(300);

    window.setBrushTool();
    CPaintContext& paint = CAppCore::Get()->GetPaintContext();
    // The paint context is shared through the application core, and the brush below is a local of
    // this test, so the earlier brush and colour are kept to be put back.
    CBrushInfo* const savedBrush = paint.strokeList.brush;
    const uint32_t savedColour = paint.ForeColor();
    CBrushInfo brush;
    brush.SetKindPen();
    brush.SetSimple(30.0, false, false, 0.0);
    brush.curR = 30.0;
    brush.alpha = 0.3;
    paint.SetCurrentBrush(&brush);
    paint.SetForeColor(0xFFFF0000u);
    std::vector<TPointD> points;
    // Runs along y = 80 from x = 40 to 200 in steps of 16; the sixth point is (120, 80), the pixel
    // sampled below.
    for (int i = 0; i <= 10; ++i)
        points.emplace_back(40 + 16 * i, 80);
    MouseStrokeThrough(canvas, points);
    // Restored before the next ASSERT, because a failing ASSERT leaves the test at once.
    paint.SetCurrentBrush(savedBrush);
    paint.SetForeColor(savedColour);
    WidgetNaviMain* navi = window.naviPanel()->naviMain();
    navi->updateThumbnail(true);
    Settle(300);

    uint32_t painted = 0;
    doc.GetLayer(0)->GetTiles32().GetPixel(&painted, 120, 80);
    // An opacity of 0.3 is an alpha of about 77. The bounds demand a partly transparent pixel,
    // since an empty or opaque one could not show a wrong blend.
    ASSERT_GT(painted >> 24, 40u) << std::hex << painted;
    ASSERT_LT(painted >> 24, 200u) << std::hex << painted;
    const CViewOptions& options = CAppCore::Get()->GetViewOptions();
    const QRgb checkers[] = {options.checkerColorA, options.checkerColorB};

    // The canvas shows the stroke over one of the checkerboard's colours.
    const QImage canvasShot = canvas->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const TPointD onCanvas = canvas->GetController()->GetView()->CanvasToWindow(TPointD(120, 80));
    const QRgb shown = canvasShot.pixel(int(onCanvas.x), int(onCanvas.y));
    // Which checker square lies under the pixel is not worked out, so the nearer of the two blends
    // counts.
    EXPECT_LE(std::min(ChannelDistance(shown, StraightOver(painted, checkers[0])),
                       ChannelDistance(shown, StraightOver(painted, checkers[1]))),
              2)
        << std::hex << shown;

    // The thumbnail at the same canvas point, from the panel as the window shows it.
    ASSERT_TRUE(navi->isVisible());
    const QImage naviShot = window.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const koru::CImage32& thumbnail = doc.GetPreviewImage();
    ASSERT_GT(thumbnail.Width(), 0);
    const double dpr = window.devicePixelRatioF();
    // The thumbnail is taken as centred in the panel, in device pixels. For a 260 x 150 panel at
    // ratio 1 and a 225 x 150 thumbnail, cx0 is 130 - 112 = 18 and cy0 is 0.
    const int cx0 = int(navi->width() * dpr) / 2 - thumbnail.Width() / 2;
    const int cy0 = int(navi->height() * dpr) / 2 - thumbnail.Height() / 2;
    const QPoint naviOrigin = navi->mapTo(&window, QPoint(0, 0)) * dpr;
    // Scales the canvas point by thumbnail size over the 240 x 160 canvas; in that example 18 +
    // 112 = 130 and 0 + 75 = 75.
    const QPoint inThumbnail(cx0 + 120 * thumbnail.Width() / 240, cy0 + 80 * thumbnail.Height() / 160);
    const QRgb thumb = naviShot.pixel(naviOrigin + inThumbnail);
    EXPECT_LE(std::min(ChannelDistance(thumb, StraightOver(painted, checkers[0])),
                       ChannelDistance(thumb, StraightOver(painted, checkers[1]))),
              2)
        << std::hex << thumb << " for " << painted;
    canvas->GetRecord().unsaved = false;
}
