/*
 * Turns fixed runs of profiling slots into labelled text lines, and after a mouse release or a
 * transform hands them to the host's logs and resets the counters. A label belongs to a slot by
 * position alone: MsLine counts up from a first slot, while the stroke report subtracts its
 * group's first slot from the loop index. The builders read the live counters, so the two Write
 * functions must log a report before they reset its group.
 */
#include "canvas/base/perf_reports.h"

#include "canvas/base/app_services.h"
#include "canvas/base/main_window_host.h"
#include "canvas/base/tool_state.h"
#include "core/util/text_helpers.h"

namespace {

// Comma, space, ideographic space.
const QString kStrokeSeparator = QStringLiteral(",\u0020\u3000");

QString Num(int64_t value) { return QString::number(value); }

QString MsItem(const CPerfCounters& c, const char* label, int slot)
{
    return QLatin1String(label) + Num(c.GetMilliseconds(slot));
}
QString TickItem(const CPerfCounters& c, const char* label, int slot)
{
    return QLatin1String(label) + Num(int32_t(c.GetTicks(slot)));
}

// The items of consecutive millisecond slots, their labels carrying the separators.
QString MsLine(const CPerfCounters& c, int first, const std::initializer_list<const char*>& labels)
{
    // The slot advances with the labels, so first 57 with six labels reads slots 57 to 62. Adding
    // or dropping a label in the middle moves the later labels onto other slots.
    QString line;
    int slot = first;
    for (const char* label : labels)
        line += MsItem(c, label, slot++);
    return line;
}

// Indexed by slot minus 20, so the order must follow slots 20 to 30. Entry 0 labels the whole that
// the shares are taken of, and entry 10 labels slot 30, which is printed without a share.
const char* const kDabLabels[] = {"mbd_all ",    "mbd_float ",   "mbd_resize ",  "mbd_rot ",
                                  "mbd_blt ",    "mbd_ave ",     "mbd_tex ",     "mbd_poly ",
                                  "mbd_circle ", "mbd_stretch ", "mbd_draw_times "};

}  // namespace

QStringList BuildViewProfileReport(const CPerfCounters& c)
{
    QString line = MsLine(c, 1,
                          {"rsz tmp ", ",  raster mip ", ",  raster mip count ", ",  draw mip ", ",  draw line ",
                           ",  blt rot ", ",  post "});
    // Slot 3 is left out because its label marks it as a count, which must not be added to
    // milliseconds.
    int64_t total = 0;
    for (int slot : {1, 2, 4, 5, 6, 7})
        total += c.GetMilliseconds(slot);
    line += QStringLiteral(",  [Total] ") + Num(total);
    return {line};
}

QStringList BuildStrokeProfileReport(const TStrokeReportInputs& in, const CPerfCounters& c)
{
    QStringList lines;
    // Slot 8 gates the whole group: while it is zero, slots 9 to 12 are not shown even if they
    // hold time.
    if (c.GetMilliseconds(8) != 0) {
        const char* labels[] = {"draw ", in.watercolourEdge ? "mm+wc " : "mm ", "view ", "ht ", "close "};
        int64_t sum = 0;
        for (int slot = 8; slot <= 12; ++slot)
            sum += c.GetMilliseconds(slot);
        QStringList items;
        for (int slot = 8; slot <= 12; ++slot) {
            // Shares are cut, not rounded: three slots of 10 ms in a sum of 30 show 33 % each, so
            // the line can add up to less than 100.
            const int share = sum != 0 ? int(double(c.GetMilliseconds(slot)) / double(sum) * 100.0) : 0;
            items << MsItem(c, labels[slot - 8], slot) + QStringLiteral(" [") + Num(share) + QStringLiteral(" %]");
        }
        lines << items.join(kStrokeSeparator);
    }
    {
        const char* labels[] = {"mb_list ", "mb_draw ", "mb_blt ", "mb_ave ", "mb_undo ", "mb_last ", "mb_blt_blur "};
        QString line;
        // Zero slots are skipped and each shown one brings its own separator, so the line ends in
        // a separator when slot 19 is zero. With all seven slots zero, an empty line still goes
        // into the report.
        for (int slot = 13; slot <= 18; ++slot)
            if (c.GetMilliseconds(slot) != 0)
                line += MsItem(c, labels[slot - 13], slot) + kStrokeSeparator;
        if (c.GetMilliseconds(19) != 0)
            line += MsItem(c, labels[6], 19);
        lines << line;
    }
    // Slot 20 is both the gate of the dab lines and the divisor of their shares, so the division
    // below never meets a zero.
    const int64_t all = c.GetTicks(20);
    if (all != 0) {
        QString line = TickItem(c, kDabLabels[0], 20) + kStrokeSeparator;
        for (int slot = 21; slot <= 29; ++slot)
            if (c.GetTicks(slot) != 0)
                line += TickItem(c, kDabLabels[slot - 20], slot) + kStrokeSeparator;
        if (c.GetTicks(30) != 0)
            line += TickItem(c, kDabLabels[10], 30);
        lines << line;
        QString shares;
        // Multiplying by 100 before the integer division keeps the share: 250 of 1000 ticks gives
        // 25, where dividing first would give 0.
        for (int slot = 21; slot <= 29; ++slot)
            if (c.GetTicks(slot) != 0)
                shares += QLatin1String(kDabLabels[slot - 20]) + Num(int32_t(c.GetTicks(slot) * 100 / all)) +
                          QStringLiteral("%,  ");
        lines << shares;
    }
    lines << QStringLiteral("input vertex ") + Num(in.inputVertices) + QStringLiteral(" -> ") +
                 QStringLiteral("fragment ") + Num(in.fragments);
    if (in.watercolourEdge) {
        const char* labels[] = {"wc_get ", "wc_ext ", "wc_cpy ", "wc_apl ", "wc_upd "};
        QStringList items;
        // Zero slots are kept here, so with the edge effect on this line has its five items even
        // when nothing was measured.
        for (int slot = 31; slot <= 35; ++slot)
            items << MsItem(c, labels[slot - 31], slot);
        lines << items.join(kStrokeSeparator);
    }
    // The two lengths keep two decimals; the scatter sum loses its fraction in the cast.
    lines << QStringLiteral("frag len: ") + DoubleToWString(in.samplePathLength, 2) + QStringLiteral(" frag len 2: ") +
                 DoubleToWString(in.sampleDistanceSum, 2) + QStringLiteral(" scat sum: ") +
                 Num(int64_t(in.scatterSum));
    // The lines are taken out of the caller's vector through the pointer, although the inputs are
    // const, so a second report does not repeat them.
    if (in.scriptLog && !in.scriptLog->empty()) {
        BeginBusyCursor(true);
        lines << QStringLiteral("Brush Script Log:");
        for (const std::string& logged : *in.scriptLog)
            lines << QString::fromStdString(logged);
        in.scriptLog->clear();
        EndBusyCursor();
    }
    return lines;
}

QStringList BuildBucketProfileReport(const CPerfCounters& c)
{
    int64_t total = 0;
    for (int slot = 41; slot <= 49; ++slot)
        total += c.GetMilliseconds(slot);
    // Four labels cover slots 41 to 44 and five cover 45 to 49, together the nine slots of the
    // total. A change to either list must keep the second start and the total's range in step.
    return {QStringLiteral("Total: ") + Num(total), MsLine(c, 41, {"pre ", ",  rast ", ",  ext ", ",  shr "}),
            MsLine(c, 45, {",  fld ", ",  shr ", ",  fld ", ",  bank ", ",  fill "})};
}

QStringList BuildLassoProfileReport(const CPerfCounters& c)
{
    // The two runs meet: three labels from 63 end at 65, six from 66 end at 71.
    return {MsLine(c, 63, {"poly ", ",  cut ", ",  closed "}),
            MsLine(c, 66, {"mono ", ",  pre ", ",  bucket ", ",  bucket times ", ",  bucket2 ", ",  bucket2 times "})};
}

QStringList BuildTransformProfileReport(const CPerfCounters& c)
{
    return {MsLine(c, 57, {"restore ", ",  undo ", ",  cut ", ",  trans ", ",  move ", ",  edit "})};
}

void ResetViewCounters(CPerfCounters& c) { c.ResetView(); }

void ResetStrokeCounters(CPerfCounters& c)
{
    c.ResetStrokeTool();
    c.ResetBrushEngine();
    c.ResetEdgeEffect();
    c.ResetDabs();
}

void ResetBucketCounters(CPerfCounters& c) { c.ResetBucket(); }

void ResetLassoCounters(CPerfCounters& c)
{
    c.ResetLassoPolygon();
    c.ResetLassoFill();
}

void WriteReleaseProfileReports(const TToolState& tool, bool spaceHeld,
                                const std::function<QStringList()>& strokeReport, const TMainWindowHost& host)
{
    // Leaves before any reset, so the counters keep their figures when nothing is logged.
    if (spaceHeld)
        return;
    if (tool.IsDrawKind()) {
        BeginBusyCursor(true);
        host.AddBenchLog(QString());
        host.AddBenchLog(QStringLiteral("Brush Bench:"));
        // The callback has to run before the reset below, which would wipe the figures it reads.
        // An empty callback logs no lines, but the counters are reset all the same.
        host.AddBenchLogLines(strokeReport ? strokeReport() : QStringList());
        ResetStrokeCounters();
        host.AddBenchLog(QString());
        host.AddBenchLog(QStringLiteral("View Bench:"));
        host.AddBenchLogLines(BuildViewProfileReport());
        ResetViewCounters();
        EndBusyCursor();
    } else if (tool.IsBucketTool()) {
        host.AddBenchLog(QString());
        host.AddBenchLog(QStringLiteral("Bucket Bench:"));
        host.AddBenchLogLines(BuildBucketProfileReport());
        ResetBucketCounters();
    } else if (tool.IsFillLassoTool()) {
        host.AddBenchLog(QString());
        host.AddBenchLog(QStringLiteral("Lasso Bench:"));
        host.AddBenchLogLines(BuildLassoProfileReport());
        ResetLassoCounters();
    }
}

void WriteTransformProfileReport(const TMainWindowHost& host)
{
    host.AddDebugLogLines(BuildTransformProfileReport());
    GetPerfCounters().ResetTransform();
}
