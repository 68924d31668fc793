/*
 * Renders a canvas with previewed lines and the dialog that produced them, joins the two grabs
 * side by side into one PNG in the working directory, and checks the dialog's layout and the drawn
 * pixels. The dialog's shared values and the scale are fixed first, then the window is shown, and
 * the dialog is opened and asked for its preview. An event-pumping wait follows each of those
 * steps, because the grabs and geometry are meaningful only once layout and painting have run.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSlider>

#include "brush/base/paint_context.h"
#include "canvas/app_core.h"
#include "canvas/canvas_controller.h"
#include "canvas/tool_controller.h"
#include "core/util/display_scale.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/dialogs/filter/dialog_filter_lines.h"
#include "ui/main_window.h"
#include "ui_application.h"

namespace {

void LineShotSettle(int ms)
{
    // Events are pumped until the whole time has passed, not until the queue is empty, so timers
    // and late repaints within ms are served too. With ms at 0 nothing is processed.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Counts pixels with a grey value below 64, after clipping area to the picture; an area wholly
// outside gives an empty rectangle and so 0.
int LineShotDark(const QImage& picture, const QRect& area)
{
    int n = 0;
    const QRect r = area.intersected(picture.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += qGray(picture.pixel(x, y)) < 64;
    return n;
}

}  // namespace

// The concentrated-lines dialog beside its canvas, the lines previewed: line_dialog_screenshot.png.
TEST(LineDialogScreenshot, DialogWithPickerAndCanvasPreview)
{
    TestDataHome home;
    SetDisplayScale(1.0);
    DialogFilterLineConcent::values() = TLineDialogValues{0.35, 0.4, {70, 20, 10, 50, 0, 0}, 1234};
    MainWindow window;
    auto* canvas = new WidgetCanvas(CAppCore::Get());
    window.addCanvasWindow(canvas, QStringLiteral("Lines"));
    koru::CImage32 image(600, 400);
    // White ground and a black pen colour put the lines far below the grey limit of 64 and the
    // paper far above it.
    image.Fill(0xFFFFFFFFu);
    ASSERT_TRUE(canvas->setDocumentImage32(image));
    canvas->GetController()->GetToolController()->GetPaintContext()->SetForeColor(0xFF000000u);
    window.resize(900, 640);
    window.show();
    LineShotSettle(500);

    DialogFilterLineConcent dialog;
    dialog.show();
    LineShotSettle(400);
    dialog.preview();
    LineShotSettle(300);

    const QImage canvasShot = canvas->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage dialogShot = dialog.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    QImage shot(canvasShot.width() + dialogShot.width(), std::max(canvasShot.height(), dialogShot.height()),
                QImage::Format_ARGB32);
    shot.fill(0xFF808080u);
    {
        // The inner block ends the painter before the image is saved.
        QPainter painter(&shot);
        painter.drawImage(0, 0, canvasShot);
        painter.drawImage(canvasShot.width(), 0, dialogShot);
    }
    shot.save(QDir::current().filePath("line_dialog_screenshot.png"), "PNG");

    // The picker is left of the sliders, the buttons below them; the canvas shows the previewed lines.
    WidgetLineConcentCenter* picker = dialog.picker();
    ASSERT_TRUE(picker->isVisible());
    EXPECT_EQ(picker->size(), QSize(150, 150));
    const QPoint pickerAt = picker->mapTo(&dialog, QPoint(0, 0));
    const QPoint sliderAt = dialog.slider(0)->mapTo(&dialog, QPoint(0, 0));
    const QPoint resetAt = dialog.resetButton()->mapTo(&dialog, QPoint(0, 0));
    EXPECT_LT(pickerAt.x() + picker->width(), sliderAt.x());
    EXPECT_GT(resetAt.y(), dialog.slider(5)->mapTo(&dialog, QPoint(0, 0)).y());
    EXPECT_EQ(dialog.valueLabel(5)->text(), QStringLiteral("Square"));
    // Counted on the canvas grab alone, so dark text in the dialog cannot make up the number.
    EXPECT_GT(LineShotDark(canvasShot, canvasShot.rect()), 2000);
    dialog.hide();
}
