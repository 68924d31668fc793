#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>

#include <cstdlib>

#include "canvas/app_core.h"
#include "canvas/canvas_controller.h"
#include "render/compositor.h"
#include "ui/main_window.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/panels/widget_navi.h"
#include "ui/panels/widget_reference.h"
#include "ui_application.h"

namespace {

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
    TestDataHome home;
    QDir().mkpath(home.DataFolder());
    InstallCompositor();
    const QRgb stripes[] = {0xffe0c010u, 0xff10c020u, 0xff1030e0u};
    koru::CImage32 image(300, 200);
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
    window.resize(1024, 768);
    Settle(300);
    for (int i = 0; i < 4; ++i)
        canvas->zoomIn();
    window.naviPanel()->naviMain()->updateThumbnail(true);
    window.referencePanel()->referenceMain()->openReference(referencePath);
    Settle(300);

    const QImage shot = window.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    shot.save(QDir::current().filePath("navigator_screenshot.png"), "PNG");
    WidgetNaviMain* navi = window.naviPanel()->naviMain();
    ASSERT_TRUE(navi->isVisible());
    const QRect naviArea(navi->mapTo(&window, QPoint(0, 0)), navi->size() * window.devicePixelRatioF());
    for (QRgb colour : stripes)
        EXPECT_GT(CountColour(shot, naviArea, colour), 20) << std::hex << colour;
    EXPECT_GT(CountColour(shot, naviArea, 0xffff0000u, 4), 20);
    WidgetReferenceMain* ref = window.referencePanel()->referenceMain();
    ASSERT_TRUE(ref->isVisible());
    const QRect refArea(ref->mapTo(&window, QPoint(0, 0)), ref->size() * window.devicePixelRatioF());
    EXPECT_GT(CountColour(shot, refArea, 0xffc040c0u), 20);
}
