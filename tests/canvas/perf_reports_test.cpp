/*
 * Checks the text reports built from the performance counters and the code that writes them to the
 * logs when a tool is released. Most tests fill chosen slots by repeated Count calls, which give
 * exact totals without any clock, and compare the built lines word for word. The release test
 * instead uses the process-wide counters, because the writers take no counters argument, and
 * catches the output in string lists through the host's callbacks. There the order matters: a
 * report is written first and its group of slots is cleared afterwards.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "canvas/base/main_window_host.h"
#include "canvas/base/perf_reports.h"
#include "canvas/base/tool_state.h"

namespace {

// Counters whose slots hold the given totals (each Count adds 1 to both the milliseconds and the ticks).
struct Counters {
    CPerfCounters c;
    // Takes pairs of slot and total. Counting works only while enabled, so the counters are
    // switched on for the filling and off again before a report reads them.
    Counters(std::initializer_list<std::pair<int, int>> totals)
    {
        c.SetEnabled(true);
        for (const auto& t : totals)
            for (int i = 0; i < t.second; ++i)
                c.Count(t.first);
        c.SetEnabled(false);
    }
};

// A comma, a space and an ideographic space; the stroke report uses it, while the other reports
// separate with a comma and plain spaces.
const QString kSep = QStringLiteral(",\u0020\u3000");

}  // namespace

TEST(PerfReports, ViewReportTotalLeavesOutTheMipCount)
{
    const Counters k{{1, 1}, {2, 2}, {3, 40}, {4, 4}, {5, 5}, {6, 6}, {7, 7}};
    // 1 + 2 + 4 + 5 + 6 + 7 = 25; the 40 in slot 3 is a number of calls, not a time, and would
    // distort the sum.
    EXPECT_EQ(BuildViewProfileReport(k.c),
              QStringList({"rsz tmp 1,  raster mip 2,  raster mip count 40,  draw mip 4,  draw line 5,  blt rot 6,  "
                           "post 7,  [Total] 25"}));
}

TEST(PerfReports, StrokeReportLines)
{
    // The totals are pairs of slot and count, as in Counters above.
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> totals;
        bool watercolour;
        QStringList expected;
    };
    // These two lines close each expected report, with zeros because the inputs keep their
    // defaults apart from the watercolour flag.
    const QString tail = QStringLiteral("input vertex 0 -> fragment 0");
    const QString len = QStringLiteral("frag len: 0 frag len 2: 0 scat sum: 0");
    // Shares are taken of the group's sum: 30 of 30 + 10 + 10 is 60 %. With slot 8 at zero the
    // whole draw line is dropped, even though slot 9 holds 5. Dab shares are taken of slot 20 and
    // cut to whole numbers: 50 of 200 is 25%, 3 of 200 is 1.5 and prints as 1%. Entries at zero
    // are left out of the engine and dab lines, and a separator may then end the line.
    const Case cases[] = {
        {"shares",
         {{8, 30}, {9, 10}, {12, 10}},
         false,
         {QStringLiteral("draw 30 [60 %]") + kSep + "mm 10 [20 %]" + kSep + "view 0 [0 %]" + kSep + "ht 0 [0 %]" +
              kSep + "close 10 [20 %]",
          "", tail, len}},
        {"watercolour edge",
         {{8, 1}, {31, 2}, {35, 3}},
         true,
         {QStringLiteral("draw 1 [100 %]") + kSep + "mm+wc 0 [0 %]" + kSep + "view 0 [0 %]" + kSep + "ht 0 [0 %]" +
              kSep + "close 0 [0 %]",
          "", tail, QStringLiteral("wc_get 2") + kSep + "wc_ext 0" + kSep + "wc_cpy 0" + kSep + "wc_apl 0" + kSep +
                        "wc_upd 3",
          len}},
        {"no draw time starts with the engine line",
         {{9, 5}, {14, 3}, {18, 1}, {19, 2}},
         false,
         {QStringLiteral("mb_draw 3") + kSep + "mb_last 1" + kSep + "mb_blt_blur 2", tail, len}},
        {"engine slots without the last",
         {{13, 4}},
         false,
         {QStringLiteral("mb_list 4") + kSep, tail, len}},
        {"dab ticks and their shares",
         {{20, 200}, {22, 50}, {29, 3}, {30, 7}},
         false,
         {"", QStringLiteral("mbd_all 200") + kSep + "mbd_resize 50" + kSep + "mbd_stretch 3" + kSep +
                  "mbd_draw_times 7",
          "mbd_resize 25%,  mbd_stretch 1%,  ", tail, len}},
        {"dab ticks alone",
         {{20, 9}},
         false,
         {"", QStringLiteral("mbd_all 9") + kSep, "", tail, len}},
    };
    for (const Case& c : cases) {
        CPerfCounters counters;
        counters.SetEnabled(true);
        for (const auto& t : c.totals)
            for (int i = 0; i < t.second; ++i)
                counters.Count(t.first);
        TStrokeReportInputs in;
        in.watercolourEdge = c.watercolour;
        EXPECT_EQ(BuildStrokeProfileReport(in, counters), c.expected) << c.name;
    }
}

TEST(PerfReports, StrokeFiguresAndTheScriptLogWhichIsEmptiedAfterPrinting)
{
    const Counters k{};
    // The second entry is a non-ASCII character in UTF-8, so the report has to decode the log as
    // UTF-8 to match.
    std::vector<std::string> log = {"first", "\xE3\x81\x82"};
    TStrokeReportInputs in;
    in.inputVertices = 12;
    in.fragments = 340;
    in.samplePathLength = 101.256;
    in.sampleDistanceSum = 99.5;
    in.scatterSum = 7.9;
    in.scriptLog = &log;
    // The first length is rounded to two decimals, 101.256 to 101.26, while the scatter sum loses
    // its fraction, 7.9 to 7.
    const QStringList expected = {"",
                                  "input vertex 12 -> fragment 340",
                                  "frag len: 101.26 frag len 2: 99.5 scat sum: 7",
                                  "Brush Script Log:",
                                  "first",
                                  QString::fromUtf8("\xE3\x81\x82")};
    EXPECT_EQ(BuildStrokeProfileReport(in, k.c), expected);
    EXPECT_TRUE(log.empty());
    // With the log emptied, its heading goes as well, leaving the empty line, the vertex line and
    // the length line.
    EXPECT_EQ(BuildStrokeProfileReport(in, k.c).size(), 3);
}

TEST(PerfReports, BucketLassoAndTransformReports)
{
    // The bucket total is 1 + 2 + 3 + 4 = 10 from slots 41 to 49. The other slots set here belong
    // to the lasso and transform groups and must not leak into it.
    const Counters k{{41, 1}, {42, 2}, {45, 3}, {49, 4}, {63, 5}, {65, 6}, {66, 7}, {71, 8}, {57, 9}, {62, 10}};
    EXPECT_EQ(BuildBucketProfileReport(k.c),
              QStringList({"Total: 10", "pre 1,  rast 2,  ext 0,  shr 0",
                           ",  fld 3,  shr 0,  fld 0,  bank 0,  fill 4"}));
    EXPECT_EQ(BuildLassoProfileReport(k.c),
              QStringList({"poly 5,  cut 0,  closed 6",
                           "mono 7,  pre 0,  bucket 0,  bucket times 0,  bucket2 0,  bucket2 times 8"}));
    EXPECT_EQ(BuildTransformProfileReport(k.c),
              QStringList({"restore 9,  undo 0,  cut 0,  trans 0,  move 0,  edit 10"}));
}

TEST(PerfReports, GroupResetsClearOnlyTheirSlots)
{
    // Takes slots from the edges of the groups, plus 36, which lies in none of the four groups
    // reset here.
    Counters k{{0, 1}, {7, 1}, {8, 1}, {19, 1}, {20, 1}, {30, 1}, {31, 1}, {35, 1}, {36, 1},
               {41, 1}, {49, 1}, {63, 1}, {71, 1}, {57, 1}};
    ResetViewCounters(k.c);
    ResetStrokeCounters(k.c);
    ResetBucketCounters(k.c);
    ResetLassoCounters(k.c);
    for (int slot : {0, 7, 8, 19, 20, 30, 31, 35, 41, 49, 63, 71})
        EXPECT_EQ(k.c.GetTicks(slot), 0) << slot;
    EXPECT_EQ(k.c.GetMilliseconds(36), 1);
    EXPECT_EQ(k.c.GetMilliseconds(57), 1);  // the transform group is reset by its writer
}

TEST(PerfReports, ReleaseWritesTheReportsOfTheToolIntoTheBenchmarkLog)
{
    TMainWindowHost host;
    // The host's callbacks append to these lists, so the order of the lines can be checked as well
    // as their text.
    QStringList bench, debug;
    host.addBenchLog = [&](const QString& line) { bench << line; };
    host.addBenchLogLines = [&](const QStringList& lines) { bench += lines; };
    host.addDebugLogLines = [&](const QStringList& lines) { debug += lines; };
    CPerfCounters& global = GetPerfCounters();
    // Other tests in the process share these counters, so the flag is put back at the end.
    const bool wasEnabled = global.IsEnabled();
    global.SetEnabled(true);
    // What earlier tests of the process left in the counters is not this test's.
    ResetViewCounters(global);
    ResetStrokeCounters(global);
    ResetBucketCounters(global);

    TToolState tool;
    tool.SetBrush();
    global.Count(8);
    global.Count(1);
    WriteReleaseProfileReports(tool, true, [] { return QStringList{"stroke"}; }, host);
    EXPECT_TRUE(bench.isEmpty());  // Space held: nothing
    WriteReleaseProfileReports(tool, false, [] { return QStringList{"stroke"}; }, host);
    // Two blocks of three lines: an empty line, a heading and one report line. The counts made
    // before the held-Space call are still there, so that call cleared nothing.
    ASSERT_EQ(bench.size(), 6);
    EXPECT_EQ(bench.mid(0, 3), QStringList({"", "Brush Bench:", "stroke"}));
    EXPECT_EQ(bench.mid(3, 2), QStringList({"", "View Bench:"}));
    EXPECT_TRUE(bench[5].startsWith("rsz tmp 1,"));
    // Writing a report clears its group, so the next release starts from zero.
    EXPECT_EQ(global.GetTicks(8), 0);
    EXPECT_EQ(global.GetTicks(1), 0);

    bench.clear();
    tool.SetBucket();
    global.Count(44);
    // The stroke callback may be null here because the bucket's report comes from the counters
    // alone.
    WriteReleaseProfileReports(tool, false, nullptr, host);
    EXPECT_EQ(bench, QStringList({"", "Bucket Bench:", "Total: 1", "pre 0,  rast 0,  ext 0,  shr 1",
                                  ",  fld 0,  shr 0,  fld 0,  bank 0,  fill 0"}));
    EXPECT_EQ(global.GetTicks(44), 0);

    bench.clear();
    tool.SetFillLasso();
    WriteReleaseProfileReports(tool, false, nullptr, host);
    EXPECT_EQ(bench.mid(0, 2), QStringList({"", "Lasso Bench:"}));
    bench.clear();
    tool.SetHand();
    WriteReleaseProfileReports(tool, false, nullptr, host);
    // The hand tool has no report, so not even a heading is written.
    EXPECT_TRUE(bench.isEmpty());

    global.Count(60);
    WriteTransformProfileReport(host);
    // The transform report goes to the debug log without an empty line or heading, and the writer
    // clears the group itself.
    EXPECT_EQ(debug, QStringList({"restore 0,  undo 0,  cut 0,  trans 1,  move 0,  edit 0"}));
    EXPECT_EQ(global.GetTicks(60), 0);
    global.SetEnabled(wasEnabled);
}
