/*
 * Checks the benchmark window and its paired timing helper by the text they log, which BenchLines
 * collects through its sinks. Time comes from a test clock that moves only when a test advances
 * it, so the expected milliseconds are exact. The multithreading switch and the thread count
 * override are shared state, so the tests put them back when done.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>

#include <vector>

#include "canvas/base/view_statistics.h"
#include "canvas/tool_controller.h"
#include "core/util/parallel_for.h"
#include "ui/dialogs/developer/dialog_bench.h"
#include "dialog_fixture.h"

namespace {

// Lines written by a benchmark.
struct BenchLines {
    QStringList lines;
    // The sinks capture this, so the object must stay in place and alive for as long as a
    // benchmark may log to them.
    TBenchSinks Sinks()
    {
        TBenchSinks sinks;
        sinks.log = [this](const QString& line) { lines << line; };
        sinks.logLines = [this](const QStringList& more) { lines += more; };
        return sinks;
    }
    // Compares whole lines, so a trailing space in the expected text matters.
    int Count(const QString& line) const { return lines.count(line); }
};

const QString kBenchDashes25(25, QLatin1Char('-'));

}  // namespace

// Both runs on the test clock with the switch as each needs it, the improvement only after a multithreaded
// time above 0, and the switch put back.
TEST(BenchWindow, PairedRunLines)
{
    DialogTestWindow w;
    // The factor is single divided by multi: 100 / 40 gives 2.5 and 10 / 3 is printed as 3.33333.
    // With a multi of 0 there is nothing to divide by, so the line is left out.
    const struct {
        const char* what;
        int64_t multi, single;
        bool multiOnly;
        QStringList expected;
    } cases[] = {
        {"both runs", 40, 100, false, {"L (MT): 40 [ms]", "L (ST): 100 [ms]", "Improvement: x2.5"}},
        {"six digits", 3, 10, false, {"L (MT): 3 [ms]", "L (ST): 10 [ms]", "Improvement: x3.33333"}},
        {"multithreaded time 0", 0, 7, false, {"L (MT): 0 [ms]", "L (ST): 7 [ms]"}},
        {"both 0", 0, 0, false, {"L (MT): 0 [ms]", "L (ST): 0 [ms]"}},
        {"multithreaded only", 5, 0, true, {"L (MT): 5 [ms]"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both starting states are tried, because a helper that simply left the switch on would
        // pass with true alone.
        for (const bool before : {true, false}) {
            SetMultiThreadEnabled(before);
            BenchLines out;
            std::vector<bool> switches;
            int run = 0;
            TBenchPairStyle style;
            style.multiOnly = c.multiOnly;
            const TBenchPair times = RunBenchPair(out.Sinks(), QStringLiteral("L"), [&]() -> int64_t {
                switches.push_back(IsMultiThreadEnabled());
                // The multithreaded run comes first, so the first call advances the clock by multi
                // and the second by single.
                w.Advance(run++ == 0 ? c.multi : c.single);
                // A negative result means that the work has no time of its own and the clock's
                // difference counts.
                return -1;
            }, style);
            EXPECT_EQ(out.lines, c.expected);
            EXPECT_EQ(times.multi, c.multi);
            EXPECT_EQ(switches, (c.multiOnly ? std::vector<bool>{true} : std::vector<bool>{true, false}));
            EXPECT_EQ(IsMultiThreadEnabled(), before);
        }
    }
    // The last pass left the switch off, so it is turned on again for whatever runs next.
    SetMultiThreadEnabled(true);
    // A work's own time counts instead of the clock.
    BenchLines own;
    // The clock does not move here, so the 8 in both lines can only be the returned value; 8 / 8
    // gives x1.
    RunBenchPair(own.Sinks(), QStringLiteral("T"), [] { return int64_t(8); });
    EXPECT_EQ(own.lines, (QStringList{"T (MT): 8 [ms]", "T (ST): 8 [ms]", "Improvement: x1"}));
}

// The window's canvas benchmarks: nothing without a canvas; with one, UpdateView's lines and separators
// on a clock that stands still (no fps, no improvement), the folder line for Mipmap, the view cache sizes.
TEST(BenchWindow, CanvasBenchmarks)
{
    DialogTestWindow w;
    DialogBench bench(w.window.get());
    EXPECT_TRUE(bench.logText().startsWith(QString::number(GetIdealThreadCount()) + " Threads CPU"));
    BenchLines out;
    bench.setSinks(out.Sinks());
    bench.setCanvasSource([] { return nullptr; });
    // Buttons are looked up by caption, so renaming one in the window must be matched here.
    for (const char* text : {"UpdateView", "UpdateView Dirty", "UpdateView Dirty MT x10", "ViewCache", "Mipmap",
                             "Update Vector"}) {
        ASSERT_NE(bench.button(QString::fromLatin1(text)), nullptr) << text;
        bench.button(QString::fromLatin1(text))->click();
    }
    EXPECT_TRUE(out.lines.isEmpty()) << out.lines.join("|").toStdString();

    w.AddCanvas(DialogRampImage(64, 48));
    bench.setCanvasSource([&w] { return w.canvas; });
    bench.onUpdateView();
    EXPECT_EQ(out.Count("UpdateView (MT): 0 [ms] "), 1);
    EXPECT_EQ(out.Count("UpdateView (ST): 0 [ms] "), 1);
    EXPECT_EQ(out.Count(kBenchDashes25), 2);
    EXPECT_EQ(out.lines.filter("Improvement").size(), 0);

    // Emptied before each benchmark, so the counts below cover that run alone.
    out.lines.clear();
    bench.onUpdateViewDirty2();
    EXPECT_EQ(out.Count("UpdateView Dirty (MT): 0 [ms]"), 1);
    // This variant runs multithreaded only, so no single-threaded line may appear.
    EXPECT_EQ(out.lines.filter("(ST)").size(), 0);

    out.lines.clear();
    bench.onViewCache();
    EXPECT_EQ(out.Count("Size: 1024 * 1024"), 2);
    EXPECT_EQ(out.Count("Size: 4096 * 4096"), 2);
    EXPECT_EQ(out.Count(QString(43, QLatin1Char('-'))), 3);

    out.lines.clear();
    // The new folder becomes the current layer, which the assertion confirms before the mipmap
    // benchmark relies on it.
    w.Tools()->AddLayer(CToolController::kAddFolder);
    ASSERT_TRUE(w.Doc()->GetCurrentLayer()->IsFolder());
    bench.onOnUpdate();
    EXPECT_EQ(out.lines, QStringList{"Folder mipmap cannot be retrieved"});
}

// The thread combo sets the parallel-for's override; the default item removes it. Showing the window
// switches the render statistics on, hiding it off.
TEST(BenchWindow, ThreadCountAndStatistics)
{
    DialogTestWindow w;
    DialogBench bench(w.window.get());
    bench.show();
    EXPECT_TRUE(ViewStatistics::IsEnabled());
    bench.hide();
    EXPECT_FALSE(ViewStatistics::IsEnabled());
    QComboBox* combo = bench.threadCombo();
    // One default item and the counts 1 to 16, so an item's index is also its thread count.
    ASSERT_EQ(combo->count(), 17);
    EXPECT_EQ(combo->itemText(4), QStringLiteral("4 Threads"));
    // The default is the ideal count limited to 1 to 16: a machine reporting 32 shows 16, one
    // reporting 8 shows 8.
    EXPECT_EQ(combo->itemText(0), QStringLiteral("Default (") +
                                      QString::number(std::max(1, std::min(GetIdealThreadCount(), 16))) + ")");
    combo->setCurrentIndex(4);
    EXPECT_EQ(GetMaxThreadCount(), 4);
    // The argument limits the result too: 2 is returned although 4 threads are allowed.
    EXPECT_EQ(GetThreadCount(2), 2);
    combo->setCurrentIndex(16);
    EXPECT_EQ(GetMaxThreadCount(), 16);
    // Selecting the default also removes the override, so it does not carry over into later tests.
    combo->setCurrentIndex(0);
    EXPECT_EQ(GetMaxThreadCount(), std::max(1, std::min(GetIdealThreadCount(), 16)));
}
