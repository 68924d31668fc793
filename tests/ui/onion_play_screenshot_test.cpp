#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTimer>

#include "document/layer.h"
#include "ui/dialogs/export/dialog_onion_play.h"
#include "dialog_fixture.h"

// The playback window showing the second frame of a three-frame animation (the ramp, a red frame, a blue
// one): the frame fitted and centred on grey, its thin outline, the speed and check boxes below.
TEST(OnionPlayScreenshot, ShowsTheSecondOfThreeFrames)
{
    DialogTestWindow w;
    w.SetNow(100000);
    w.AddCanvas(DialogRampImage(160, 120));
    for (const uint32_t colour : {0xFFE02020u, 0xFF2040E0u}) {
        int index = 0;
        CLayer* layer = w.Doc()->AddLayer32bpp(index, false, false);
        layer->GetTiles32().FillUniform(colour);
        layer->Touch();
    }
    w.Advance(5000);
    w.window->onViewAnimePlay();
    DialogOnionPlay* play = w.window->onionPlayDialog();
    play->timer()->stop();
    play->resize(560, 420);
    QApplication::processEvents();
    // The first tick sizes the view and shows frame 0, the second shows frame 1.
    for (int tick = 0; tick < 2; ++tick) {
        w.Advance(300);
        play->timerAnim();
    }
    ASSERT_EQ(play->frameView()->playPosition() % 3, 2);
    QApplication::processEvents();
    const QImage shot = play->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(shot.isNull());
    shot.save(QDir::current().filePath(QStringLiteral("onion_play_screenshot.png")), "PNG");

    WidgetOnionFrame* frame = play->frameView();
    const QPoint centre = frame->mapTo(play, frame->rect().center());
    const QRgb middle = shot.pixel(centre);
    EXPECT_GT(qRed(middle), 200);
    EXPECT_LT(qBlue(middle), 60);
    const QPoint corner = frame->mapTo(play, QPoint(1, 1));
    const QRgb grey = shot.pixel(corner);
    EXPECT_EQ(qRed(grey), 0x80);
    EXPECT_EQ(qGreen(grey), 0x80);
}
