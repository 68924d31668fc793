/*
 * Drives the central document area through the global busy and progress functions and through
 * hand-built drop events, and reads the results back from its processing strip. Time comes from a
 * fake clock that the tests set by hand, and the wait cursor is replaced by two counters, so
 * nothing here sleeps. The fixture installs both before it builds the area and removes them after
 * destroying it. Busy depth, clock, cursor hooks and document slots are process-wide, so each test
 * has to leave them as it found them.
 */
#include <gtest/gtest.h>

#include <QDropEvent>
#include <QMimeData>
#include <QProgressBar>
#include <QUrl>

#include <memory>
#include <vector>

#include "canvas/app_core.h"
#include "canvas/base/app_services.h"
#include "core/util/progress.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/widget_central.h"
#include "ui/widget_processing.h"
#include "ui_application.h"

namespace {

// Milliseconds. Time moves only when a test assigns this, so a delay can be hit to the exact
// millisecond.
int64_t g_now = 0;
int64_t TestClock() { return g_now; }

int UsedSlots(const CAppCore& core)
{
    // Counts every occupied slot of the shared core, including any held by canvases the calling
    // test did not create.
    int used = 0;
    for (int i = 0; i < CAppCore::kSlotCount; ++i)
        used += core.GetHolder(i) != nullptr;
    return used;
}

int g_cursorShown = 0;
int g_cursorRestored = 0;

// Drop events sent from a test never reach the handler through Qt's drag manager: called directly.
struct DropCentral : WidgetCentral {
    using WidgetCentral::dropEvent;
};

struct CentralFixture : ::testing::Test {
    std::unique_ptr<DropCentral> central;

    void SetUp() override
    {
        // The application object has to exist before any widget is constructed.
        UiTestApplication();
        g_now = 10000;
        SetClockSourceForTest(TestClock);
        g_cursorShown = g_cursorRestored = 0;
        SetWaitCursorProvider({[] { ++g_cursorShown; }, [] { ++g_cursorRestored; }});
        central = std::make_unique<DropCentral>();
    }
    void TearDown() override
    {
        // A test that stops early can leave operations open. They are ended while the area and the
        // cursor counters still exist, so no busy depth leaks into the next test.
        while (GetBusyDepth() > 0)
            endProcessing();
        central.reset();
        SetWaitCursorProvider({});
        SetClockSourceForTest(nullptr);
    }
    // Valid only while the fixture's area exists; after central.reset() a test has to ask another
    // area for its strip.
    WidgetProcessing& Strip() { return *central->processingStrip(); }
};

TEST_F(CentralFixture, StripShowsAfterASecondWithTheFormatOfEachKind)
{
    beginProcessing();
    EXPECT_TRUE(WidgetCentral::isProcessing());
    EXPECT_EQ(Strip().startTime(), 10000);
    TProgressInfo info;
    info.kind = 0;
    info.percent = 42.9;
    g_now = 10900;
    EXPECT_TRUE(progressCallback(&info));
    EXPECT_TRUE(Strip().isHidden());  // 900 ms: only the wait cursor
    g_now = 11000;
    progressCallback(&info);
    EXPECT_TRUE(Strip().isHidden());  // exactly 1,000 ms is not more than the delay
    g_now = 11001;
    progressCallback(&info);
    EXPECT_FALSE(Strip().isHidden());

    struct Case {
        TProgressInfo info;
        const char* format;
        int maximum;
        int value;
    };
    // Each case sets only the fields its kind reads. The percentage is cut, not rounded (42.9
    // gives 42), and the plain counter wraps at 100: 250 shows as 50, while 99 stays 99.
    std::vector<Case> cases(4);
    cases[0].info.kind = 0, cases[0].info.percent = 42.9, cases[0].format = "%p%", cases[0].maximum = 100,
    cases[0].value = 42;
    cases[1].info.kind = 1, cases[1].info.value = 7, cases[1].info.maximum = 12, cases[1].format = "%v/%m",
    cases[1].maximum = 12, cases[1].value = 7;
    cases[2].info.kind = 2, cases[2].info.counter = 250, cases[2].format = "%v", cases[2].maximum = 100,
    cases[2].value = 50;
    cases[3].info.kind = 2, cases[3].info.counter = 99, cases[3].format = "%v", cases[3].maximum = 100,
    cases[3].value = 99;
    for (Case& c : cases) {
        EXPECT_TRUE(progressCallback(&c.info));
        QProgressBar* bar = Strip().progressBar();
        EXPECT_EQ(bar->format(), QLatin1String(c.format));
        EXPECT_EQ(bar->maximum(), c.maximum);
        EXPECT_EQ(bar->value(), c.value) << c.format;
    }
    endProcessing();
    EXPECT_TRUE(Strip().isHidden());
    EXPECT_FALSE(WidgetCentral::isProcessing());

    // A report outside any operation shows nothing, however late.
    g_now = 50000;
    progressCallback(&cases[0].info);
    EXPECT_TRUE(Strip().isHidden());
}

TEST_F(CentralFixture, NestedPairsCountedOnlyTheOutermostEndFinishes)
{
    beginProcessing();
    g_now = 10500;
    beginProcessing();
    // The later visibility check could not tell the two starts apart: at 12000 both 2,000 ms and
    // 1,500 ms exceed the delay.
    EXPECT_EQ(Strip().startTime(), 10000);  // the outer operation's start
    g_now = 12000;
    TProgressInfo info;
    progressCallback(&info);
    EXPECT_FALSE(Strip().isHidden());
    endProcessing();
    EXPECT_TRUE(WidgetCentral::isProcessing());
    EXPECT_FALSE(Strip().isHidden());
    EXPECT_EQ(g_cursorRestored, 0);
    endProcessing();
    EXPECT_FALSE(WidgetCentral::isProcessing());
    EXPECT_TRUE(Strip().isHidden());
    EXPECT_EQ(g_cursorShown, 1);
    EXPECT_EQ(g_cursorRestored, 1);
    // An extra end changes nothing.
    endProcessing();
    EXPECT_EQ(g_cursorRestored, 1);
    EXPECT_FALSE(WidgetCentral::isProcessing());
}

TEST_F(CentralFixture, TheCoresBusyStateIsTheAreas)
{
    // Goes through the core's own functions instead of beginProcessing, to show that both share
    // one state.
    BeginBusyCursor(false);
    EXPECT_TRUE(WidgetCentral::isProcessing());
    EndBusyCursor();
    EXPECT_FALSE(WidgetCentral::isProcessing());
    EXPECT_EQ(GetAppProgress(), &progressCallback);
    // The newest area holds the hooks; an older one's end leaves them.
    auto newer = std::make_unique<WidgetCentral>();
    // The older area is destroyed after the newer one took the hooks. If its destructor cleared
    // them unconditionally, the next begin would not reach the newer strip.
    central.reset();
    beginProcessing();
    EXPECT_TRUE(WidgetCentral::isProcessing());
    EXPECT_TRUE(newer->processingStrip()->isBusy());
    endProcessing();
    newer.reset();
    EXPECT_EQ(GetAppProgress(), nullptr);
    // With no area left, a begin has nothing to report to. The matching end still keeps the pair
    // balanced.
    beginProcessing();
    EXPECT_FALSE(WidgetCentral::isProcessing());
    endProcessing();
}

TEST_F(CentralFixture, DropsOpenFilesWhileDocumentSlotsAreFree)
{
    CAppCore* core = CAppCore::Get();
    std::vector<std::unique_ptr<WidgetCanvas>> open;
    // Leaves the count at 30, whatever was occupied before.
    while (UsedSlots(*core) < 30) {
        open.push_back(std::make_unique<WidgetCanvas>(core));
        ASSERT_TRUE(open.back()->IsReady());
    }
    QStringList opened;
    // The opener creates a real canvas per file, so each accepted path uses up a slot before the
    // next is considered. Of five files, two are opened, taking the count from 30 to 32, and the
    // other three are dropped.
    central->setFileOpener([&](const QString& path) {
        opened.push_back(path);
        open.push_back(std::make_unique<WidgetCanvas>(core));
    });
    QMimeData data;
    QList<QUrl> urls;
    for (int i = 0; i < 5; ++i)
        urls.push_back(QUrl::fromLocalFile(QStringLiteral("/tmp/drop %1.kvp").arg(i)));
    data.setUrls(urls);
    // The event keeps only a pointer to the mime data, which therefore has to outlive it.
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    central->dropEvent(&drop);
    EXPECT_EQ(opened, (QStringList{QStringLiteral("/tmp/drop 0.kvp"), QStringLiteral("/tmp/drop 1.kvp")}));

    // Data without URLs opens nothing.
    opened.clear();
    // Frees slots first, so that an empty result below can only come from the missing URLs and not
    // from a full core.
    open.resize(3);
    QMimeData text;
    text.setText(QStringLiteral("/tmp/drop 0.kvp"));
    QDropEvent textDrop(QPointF(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    central->dropEvent(&textDrop);
    EXPECT_TRUE(opened.isEmpty());
}

}  // namespace
