#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <vector>

#include "canvas/app_core.h"
#include "canvas/base/view_options.h"
#include "core/image/rect.h"
#include "document/animation.h"
#include "document/layer.h"
#include "ui/dialogs/export/dialog_onion_color.h"
#include "ui/dialogs/export/dialog_onion_play.h"
#include "ui/widget_central.h"
#include "ui/widget_timeline.h"
#include "dialog_fixture.h"

namespace {

// A canvas of three frames (the ramp at the bottom, then a red and a blue frame held as given) and the
// playback window shown over it, its own timer stopped: ticks come from Tick on the test clock.
struct OnionPlayWindow : DialogTestWindow {
    DialogOnionPlay* play = nullptr;

    explicit OnionPlayWindow(std::vector<int> holds = {1, 1, 1})
    {
        SetNow(100000);
        AddCanvas(DialogRampImage(64, 48));
        Doc()->GetCurrentLayer()->SetFrameNum(holds[0]);
        const uint32_t colours[] = {0xFFFF0000u, 0xFF0000FFu, 0xFF00FF00u};
        for (size_t i = 1; i < holds.size(); ++i) {
            int index = 0;
            CLayer* layer = Doc()->AddLayer32bpp(index, false, false);
            layer->GetTiles32().FillUniform(colours[(i - 1) % 3]);
            layer->SetFrameNum(holds[i]);
            layer->Touch();
        }
        Advance(5000);
        window->onViewAnimePlay();
        play = window->onionPlayDialog();
        play->timer()->stop();
        play->resize(320, 240);
        QApplication::processEvents();
        Advance(300);
    }
    WidgetOnionFrame& Frame() { return *play->frameView(); }
    void Tick(int64_t ms = 125)
    {
        Advance(ms);
        play->timerAnim();
    }
    CLayer* FrameLayer(int n)
    {
        std::vector<int> frames;
        int base = 0;
        Doc()->GetAnimation()->GetFramesExceptBase(frames, base);
        return Doc()->GetLayer(frames[size_t(n)]);
    }
};

}  // namespace

// Each frame stays for its hold count; the second loop is served from the cache without rendering.
TEST(OnionPlay, HoldCountsAndCacheHits)
{
    OnionPlayWindow w({1, 3, 1});
    std::vector<int> shown;
    for (int i = 0; i < 10; ++i) {
        w.Tick();
        shown.push_back(w.Frame().playPosition());
    }
    // Positions after each tick: frame 1 is held three ticks.
    EXPECT_EQ(shown, (std::vector<int>{1, 1, 1, 2, 3, 4, 4, 4, 5, 6}));
    EXPECT_EQ(w.Frame().renderCount(), 3);
    EXPECT_EQ(w.Frame().cachedEntries(), 3);
    EXPECT_TRUE(w.Frame().servedFromCache());
    const koru::CImage32& frame = w.Frame().frameImage();
    const TRect fit = GetFitRect(w.Frame().view().Width(), w.Frame().view().Height(), 64, 48);
    EXPECT_EQ(frame.Width(), fit.w);  // 64 x 48 fitted into the view
    EXPECT_EQ(frame.Height(), fit.h);
    EXPECT_GT(frame.Height(), 1);
    EXPECT_EQ(w.Frame().cacheBytes(), 3 * int64_t(frame.Height()) * frame.Stride());
    // The title: rate, cache size and the cache mark.
    EXPECT_TRUE(w.play->windowTitle().startsWith(QStringLiteral("8.0 fps -> "))) << w.play->windowTitle().toStdString();
    EXPECT_TRUE(w.play->windowTitle().endsWith(QStringLiteral(" MB (Cached)")));

    // High quality switched off drops the cache; the next ticks render again.
    w.play->hqBox()->click();
    EXPECT_FALSE(w.play->hqBox()->isChecked());
    EXPECT_EQ(w.Frame().cachedEntries(), 0);
    EXPECT_EQ(w.Frame().cacheBytes(), 0);
    w.Tick();
    EXPECT_EQ(w.Frame().renderCount(), 4);
    // Play off: the tick ends before rendering.
    w.play->playBox()->setChecked(false);
    const int at = w.Frame().playPosition();
    w.Tick();
    EXPECT_EQ(w.Frame().playPosition(), at);
    EXPECT_EQ(w.Frame().renderCount(), 4);
}

// A frame whose layer changed within a second waits; then it is rendered again, not served stale.
TEST(OnionPlay, EditedFrameWaitsThenRendersAgain)
{
    OnionPlayWindow w;
    for (int i = 0; i < 3; ++i)
        w.Tick();
    ASSERT_EQ(w.Frame().renderCount(), 3);
    ASSERT_EQ(w.Frame().playPosition() % 3, 0);
    w.FrameLayer(0)->Touch();
    w.Tick(100);
    EXPECT_EQ(w.Frame().playPosition() % 3, 0);  // waiting
    EXPECT_EQ(w.Frame().renderCount(), 3);
    w.Tick(1000);
    EXPECT_EQ(w.Frame().playPosition() % 3, 1);
    EXPECT_EQ(w.Frame().renderCount(), 4);
    EXPECT_FALSE(w.Frame().servedFromCache());
    w.Tick();  // frame 1 unchanged: from the cache
    EXPECT_TRUE(w.Frame().servedFromCache());
}

// A changed base layer drops the whole cache once it has rested for a second, and play restarts.
TEST(OnionPlay, BaseLayerChangeDropsTheCache)
{
    OnionPlayWindow w;
    w.Doc()->GetAnimation()->SetBaseLayer(true);
    w.Tick();  // the base counter is taken: drop, position 0
    w.Tick();
    ASSERT_EQ(w.Frame().cachedEntries(), 2);
    const int before = w.Frame().playPosition();
    std::vector<int> frames;
    int base = -1;
    w.Doc()->GetAnimation()->GetFramesExceptBase(frames, base);
    ASSERT_EQ(frames.size(), 2u);
    w.Doc()->GetLayer(base)->Touch();
    w.Tick(100);
    EXPECT_EQ(w.Frame().cachedEntries(), 2);  // still being edited
    EXPECT_GT(w.Frame().playPosition(), before - 1);
    w.Tick(1000);
    EXPECT_EQ(w.Frame().playPosition(), 1);  // dropped, restarted at 0, then advanced
    EXPECT_EQ(w.Frame().cachedEntries(), 1);
}

// A frame that would pass the memory budget is rendered each time and never stored.
TEST(OnionPlay, FramesBeyondTheBudgetAreNotStored)
{
    OnionPlayWindow w;
    w.Tick();
    const int64_t one = w.Frame().cacheBytes();
    ASSERT_GT(one, 0);
    w.Frame().clearCache();
    w.Frame().setCacheBudget(one + one / 2);
    for (int i = 0; i < 6; ++i)
        w.Tick();
    EXPECT_EQ(w.Frame().cachedEntries(), 1);
    EXPECT_EQ(w.Frame().cacheBytes(), one);
    EXPECT_EQ(w.Frame().renderCount(), 1 + 1 + 2 + 2);  // first tick, the stored one once, two frames twice
}

// A closed canvas leaves no pointer and no frames; another canvas never shows the old one's cache.
TEST(OnionPlay, ClosedCanvasAndAnotherCanvas)
{
    OnionPlayWindow w;
    w.Tick();
    EXPECT_EQ(w.Frame().lastCanvas(), w.canvas);
    delete w.canvas->parentWidget();
    w.canvas = nullptr;
    EXPECT_EQ(w.Frame().lastCanvas(), nullptr);
    w.Tick();
    EXPECT_EQ(w.Frame().frameImage().Width(), 1);
    // Without a canvas the view shows only the grey background.
    w.Frame().composeView();
    uint32_t grey = 0;
    EXPECT_TRUE(w.Frame().view().IsUniform(&grey));
    EXPECT_EQ(grey, 0xFF808080u);

    w.AddCanvas(DialogRampImage(32, 32));
    w.Advance(5000);
    w.Tick();
    EXPECT_EQ(w.Frame().lastCanvas(), w.canvas);
    EXPECT_FALSE(w.Frame().servedFromCache());
    EXPECT_EQ(w.Frame().cachedEntries(), 1);
}

// Resizes are taken once they have rested for 250 ms: the view follows the widget and the cache is dropped.
TEST(OnionPlay, DebouncedResize)
{
    OnionPlayWindow w;
    w.Tick();
    ASSERT_EQ(w.Frame().cachedEntries(), 1);
    w.play->resize(w.play->width() + 200, w.play->height() + 100);
    QApplication::processEvents();
    ASSERT_TRUE(w.Frame().resizePending());
    w.Tick(100);
    EXPECT_TRUE(w.Frame().resizePending());
    EXPECT_NE(w.Frame().view().Width(), w.Frame().width());
    w.Tick(200);
    EXPECT_FALSE(w.Frame().resizePending());
    EXPECT_EQ(w.Frame().view().Width(), w.Frame().width());
    EXPECT_EQ(w.Frame().view().Height(), w.Frame().height());
    EXPECT_EQ(w.Frame().playPosition(), 1);  // restarted, then one frame shown
    EXPECT_EQ(w.Frame().cachedEntries(), 1);
}

// The speed combo: the table's rates select their items and set the interval; the document's rate changes,
// and the document is marked modified, only when it differs.
TEST(OnionPlay, SpeedComboAndDocumentRate)
{
    OnionPlayWindow w;
    CAnimation* anime = w.Doc()->GetAnimation();
    w.play->setFps(24);
    EXPECT_EQ(w.play->speedCombo()->currentText(), QStringLiteral("24 fps (42 ms)"));
    EXPECT_EQ(w.play->timer()->interval(), 41);
    w.play->setFps(7);
    EXPECT_EQ(w.play->fps(), 24);
    EXPECT_TRUE(w.play->timer()->isSingleShot() == false);
    EXPECT_EQ(w.play->timer()->timerType(), Qt::PreciseTimer);

    anime->SetFps(12);
    w.Doc()->ClearModified();
    w.play->setFps(12);
    EXPECT_EQ(anime->GetFps(), 12);
    EXPECT_FALSE(w.Doc()->IsModified());
    w.play->speedCombo()->setCurrentIndex(0);
    EXPECT_EQ(anime->GetFps(), 60);
    EXPECT_EQ(w.play->timer()->interval(), 16);
    EXPECT_TRUE(w.Doc()->IsModified());
}

// The refresh bit drops the frames; the window is one per main window and goes with it.
TEST(OnionPlay, CreatedOnceAndDroppedByTheRefreshBit)
{
    OnionPlayWindow w;
    w.Tick();
    ASSERT_EQ(w.Frame().cachedEntries(), 1);
    w.window->mangaUpdate(0x200000);
    EXPECT_EQ(w.Frame().cachedEntries(), 0);
    w.window->onViewAnimePlay();
    EXPECT_FALSE(w.window->isOnionPlayVisible());
    w.window->onViewAnimePlay();
    EXPECT_EQ(w.window->onionPlayDialog(), w.play);
    EXPECT_TRUE(w.window->isOnionPlayVisible());
    // Hidden: ticks do nothing.
    w.play->hide();
    const int64_t renders = w.Frame().renderCount();
    w.Tick();
    EXPECT_EQ(w.Frame().renderCount(), renders);
}

// A swatch pick is live; Cancel puts both colours back, OK keeps the pick.
TEST(OnionColor, CancelRestoresAcceptKeeps)
{
    for (const int result : {int(QDialog::Rejected), int(QDialog::Accepted)}) {
        SCOPED_TRACE(result);
        DialogTestWindow w;
        w.AddCanvas(DialogRampImage(16, 16));
        CViewOptions& options = CAppCore::Get()->GetViewOptions();
        options.onionPreviousColor = 0xFFFF0000u;
        options.onionNextColor = 0xFF00FF00u;
        uint32_t live = 0;
        w.Expect<DialogOnionColor>(result, [&](DialogOnionColor& d) {
            EXPECT_EQ(d.nextSwatch()->cursor().shape(), Qt::PointingHandCursor);
            QTest::mouseClick(d.previousSwatch(), Qt::LeftButton);
            live = options.onionPreviousColor;
        });
        w.Expect<QColorDialog>(QDialog::Accepted, [](QColorDialog& d) {
            d.setCurrentColor(QColor(0, 0, 255));
            d.accept();
        });
        w.window->onViewAnimeSettings();
        EXPECT_EQ(live, 0xFF0000FFu);
        EXPECT_EQ(options.onionPreviousColor, result == QDialog::Accepted ? 0xFF0000FFu : 0xFFFF0000u);
        EXPECT_EQ(options.onionNextColor, 0xFF00FF00u);
    }
}

// The timeline strip: a fixed height, the scroll bar along the bottom, the white square at the top left.
TEST(OnionPlay, TimelineStrip)
{
    DialogTestWindow w;
    WidgetTimeline* timeline = w.window->widgetCentral() ? w.window->widgetCentral()->timeline() : nullptr;
    WidgetTimeline own;
    WidgetTimeline& t = timeline ? *timeline : own;
    EXPECT_EQ(t.sizeHint(), QSize(0, 200));
    EXPECT_EQ(t.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    t.resize(300, 120);
    QResizeEvent event(QSize(300, 120), QSize());
    QApplication::sendEvent(&t, &event);
    EXPECT_EQ(t.scrollBar()->geometry(), QRect(0, 100, 300, 20));
    EXPECT_FALSE(t.scrollBar()->isEnabled());
    EXPECT_EQ(*t.image().PixelAddress(119, 0), 0xFFFFFFFFu);
    EXPECT_EQ(*t.image().PixelAddress(119, 119), 0xFFFFFFFFu);
    EXPECT_EQ(*t.image().PixelAddress(120, 0) & 0xFFFFFFu, 0x404040u);
}
