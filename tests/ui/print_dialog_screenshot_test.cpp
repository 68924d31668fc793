#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>

#include "core/util/display_scale.h"
#include "ui/dialogs/export/dialog_print.h"
#include "ui/panels/widget_image32.h"
#include "dialog_fixture.h"

namespace {

void PrintShotSettle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Pixels of the shot's preview area that are neither paper white nor checkerboard grey.
int PrintShotInk(const QImage& shot, const QRect& area)
{
    int n = 0;
    const QRect r = area.intersected(shot.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = shot.pixel(x, y);
            n += qGray(p) < 200;
        }
    return n;
}

}  // namespace

// The print dialog over a 3000 x 2000 document on A4 at 600 dpi, fitted and at the image's resolution:
// print_dialog_fit.png and print_dialog_resolution.png; at 1200 dpi the document prints far smaller than fitted.
TEST(PrintDialogScreenshot, BothModes)
{
    DialogTestWindow w;
    w.AddCanvas(DialogRampImage(3000, 2000));
    w.Doc()->SetDpi(1200);
    DialogPrint dialog(TRect(0, 0, 4960, 7016), 600, w.window.get(), w.Doc(), nullptr);
    dialog.show();
    PrintShotSettle(300);
    const QRect area = dialog.previewWidget()->geometry();
    const QImage fit = dialog.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    dialog.modeCombo()->setCurrentIndex(kPrintImageResolution);
    PrintShotSettle(300);
    const QImage resolution = dialog.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const int fitInk = PrintShotInk(fit, area);
    const int resolutionInk = PrintShotInk(resolution, area);
    EXPECT_GT(fitInk, 15000);
    EXPECT_GT(resolutionInk, 1000);
    EXPECT_LT(resolutionInk, fitInk);
    fit.save(QDir::current().filePath("print_dialog_fit.png"), "PNG");
    resolution.save(QDir::current().filePath("print_dialog_resolution.png"), "PNG");
}
