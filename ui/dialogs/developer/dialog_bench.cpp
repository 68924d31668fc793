/*
 * Runs drawing benchmarks from buttons and reports their times through two replaceable sinks, by
 * default the main window's benchmark log. Most buttons hand a piece of work to RunBenchPair,
 * which times it with multithreading on and then off and logs the ratio. The stroke buttons
 * instead run a ready benchmark and open the drawn image as a new canvas. Canvas tests look up
 * their target at each click and do nothing without a document. View statistics are collected just
 * while the dialog is visible.
 */
#include "ui/dialogs/developer/dialog_bench.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "brush/base/brush_info.h"
#include "brush/base/paint_context.h"
#include "canvas/app_core.h"
#include "canvas/base/canvas_view.h"
#include "canvas/base/main_window_host.h"
#include "canvas/base/view_statistics.h"
#include "canvas/canvas_controller.h"
#include "canvas/stroke_benchmark.h"
#include "core/image/image.h"
#include "core/util/display_scale.h"
#include "core/util/parallel_for.h"
#include "core/util/progress.h"
#include "document/document.h"
#include "document/layer.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/dialogs/dialog_support.h"
#include "ui/main_window.h"

namespace {

QString BenchRule(int length) { return QString(length, QLatin1Char('-')); }

QString BenchMs(int64_t ms) { return QString::number(ms) + QStringLiteral(" [ms]"); }

// Restores the multithreading switch it found.
class CBenchSwitchScope {
public:
    // Reads the switch on entry and puts it back on destruction, so a measurement may return early
    // without leaving threading off.
    CBenchSwitchScope() : m_multi(IsMultiThreadEnabled()) {}
    ~CBenchSwitchScope() { SetMultiThreadEnabled(m_multi); }
    CBenchSwitchScope(const CBenchSwitchScope&) = delete;
    CBenchSwitchScope& operator=(const CBenchSwitchScope&) = delete;

private:
    bool m_multi;
};

// Work that measures itself returns its time, 0 included; a negative result asks for the clock
// time around the call. That is why most callers return -1.
int64_t BenchTimed(const std::function<int64_t()>& work)
{
    const int64_t start = GetElapsedMs();
    const int64_t own = work();
    return own >= 0 ? own : GetElapsedMs() - start;
}

void BenchLog(const TBenchSinks& sinks, const QString& line)
{
    if (sinks.log)
        sinks.log(line);
}

constexpr int kBenchRuleShort = 25;
constexpr int kBenchRuleLong = 43;
constexpr int kBenchRuleStroke = 23;
constexpr int kStrokeDocumentSide = 5000;
constexpr int kStrokeViewSide = 2000;

}  // namespace

// For example, 200 ms single against 50 ms multi gives x4. The caller must rule out a multi time
// of 0.
QString BenchImprovementLine(int64_t multi, int64_t single)
{
    return QStringLiteral("Improvement: x") + QString::number(double(single) / double(multi), 'g', 6);
}

// Calls the same work twice, so it must be repeatable. The order is fixed: threaded run, its
// result line, single run, its result line, then the ratio.
TBenchPair RunBenchPair(const TBenchSinks& sinks, const QString& label, const std::function<int64_t()>& work,
                        const TBenchPairStyle& style)
{
    TBenchPair times;
    CBenchSwitchScope restoreSwitch;
    CWaitCursorScope wait;
    // The suffix ends the result line itself, while afterResult runs once that line is logged and
    // may add lines of its own.
    const auto result = [&](const char* kind, int64_t ms) {
        BenchLog(sinks, label + QLatin1String(kind) + BenchMs(ms) + (style.suffix ? style.suffix(ms) : QString()));
        if (style.afterResult)
            style.afterResult();
    };
    SetMultiThreadEnabled(true);
    times.multi = BenchTimed(work);
    result(" (MT): ", times.multi);
    // The single time keeps its initial value here, and no ratio is logged.
    if (style.multiOnly)
        return times;
    SetMultiThreadEnabled(false);
    times.single = BenchTimed(work);
    result(" (ST): ", times.single);
    // A run shorter than one millisecond can measure 0, which cannot be divided by; the ratio and
    // its closing hook are then both skipped.
    if (times.multi != 0) {
        BenchLog(sinks, BenchImprovementLine(times.multi, times.single));
        if (style.afterImprovement)
            style.afterImprovement();
    }
    return times;
}

DialogBench::DialogBench(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Benchmark Log"));
    removeHelpButton(this);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    m_sinks.log = [](const QString& line) { MainWindowHost().AddBenchLog(line); };
    m_sinks.logLines = [](const QStringList& lines) { MainWindowHost().AddBenchLogLines(lines); };
    // Asked anew at each click, so the benchmarks follow the canvas that is current then, not the
    // one at opening.
    m_canvasSource = [this]() -> WidgetCanvas* {
        auto* window = dynamic_cast<MainWindow*>(parentWidget());
        return window ? window->currentCanvas() : nullptr;
    };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    m_log = new QPlainTextEdit(this);
    m_log->setReadOnly(true);
    layout->addWidget(m_log, 99);
    auto* clear = new QPushButton(QStringLiteral("Clear Log"), this);
    connect(clear, &QPushButton::clicked, this, &DialogBench::onClear);
    layout->addWidget(clear);
    layout->addSpacing(10);
    // Takes a member function pointer, so a new benchmark needs one more line below. The caption
    // is also the key by which button() finds it.
    const auto add = [this, layout](const char* text, void (DialogBench::*slot)()) {
        auto* button = new QPushButton(QString::fromLatin1(text), this);
        connect(button, &QPushButton::clicked, this, slot);
        layout->addWidget(button);
    };
    add("UpdateView", &DialogBench::onUpdateView);
    add("UpdateView Dirty", &DialogBench::onUpdateViewDirty);
    add("UpdateView Dirty MT x10", &DialogBench::onUpdateViewDirty2);
    add("ViewCache", &DialogBench::onViewCache);
    add("Mipmap", &DialogBench::onOnUpdate);
    add("Update Vector", &DialogBench::onVector);
    add("Stroke", &DialogBench::onStroke);
    add("Stroke (Current)", &DialogBench::onStroke2);
    layout->addSpacing(10);
    add("Theoretical Value", &DialogBench::onTheo);
    add("Theoretical Value 2", &DialogBench::onTheo2);
    layout->addSpacing(10);
    layout->addWidget(new QLabel(QStringLiteral("Set Thread Num"), this));
    m_threads = new QComboBox(this);
    m_threads->setMaxVisibleItems(100);
    const int ideal = GetIdealThreadCount();
    // Shows the processor's thread count held within 1..kMaxThreadItems, so a reported count of 0
    // still reads as 1.
    m_threads->addItem(QStringLiteral("Default (") + QString::number(std::max(1, std::min(ideal, kMaxThreadItems))) +
                       QStringLiteral(")"));
    // Entry 0 is the default, so the index of every later entry equals its thread count. onCombo
    // relies on this and passes the index on unchanged.
    for (int k = 1; k <= kMaxThreadItems; ++k)
        m_threads->addItem(QString::number(k) + QStringLiteral(" Threads"));
    // Connected after the entries are added, because the first addItem moves the index from -1 to
    // 0 and would already set an override.
    connect(m_threads, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &DialogBench::onCombo);
    layout->addWidget(m_threads);

    appendLog(QString::number(std::max(1, ideal)) + QStringLiteral(" Threads CPU"));
    appendLog(QString());
}

QSize DialogBench::sizeHint() const { return QSize(ScaleByDpiCeil(300), ScaleByDpiCeil(500)); }

void DialogBench::appendLog(const QString& text) { m_log->appendPlainText(text); }

QString DialogBench::logText() const { return m_log->toPlainText(); }

// Returns the first button with exactly this caption, or null when there is none.
QPushButton* DialogBench::button(const QString& text) const
{
    for (QPushButton* candidate : findChildren<QPushButton*>())
        if (candidate->text() == text)
            return candidate;
    return nullptr;
}

// Returns a canvas only when its controller and document exist, so callers can use both without
// further checks.
WidgetCanvas* DialogBench::canvas() const
{
    WidgetCanvas* canvas = m_canvasSource ? m_canvasSource() : nullptr;
    return canvas && canvas->GetController() && canvas->GetController()->GetDocument() ? canvas : nullptr;
}

void DialogBench::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ViewStatistics::SetEnabled(true);
}

// Statistics are switched off for the whole program here, whatever their state was before the
// dialog was shown.
void DialogBench::hideEvent(QHideEvent* event)
{
    ViewStatistics::SetEnabled(false);
    QDialog::hideEvent(event);
}

void DialogBench::onClear() { m_log->clear(); }

void DialogBench::onCombo(int index) { SetThreadCountOverride(index); }

void DialogBench::onUpdateView()
{
    WidgetCanvas* target = canvas();
    if (!target)
        return;
    CCanvasView* view = target->GetController()->GetView();
    const TBenchSinks& sinks = m_sinks;
    TBenchPairStyle style;
    style.suffix = [](int64_t ms) {
        // Whole-number division: 16 ms gives 62 fps, and anything above 1000 ms gives 0. A time of
        // 0 has no rate, so only the space is added.
        return QStringLiteral(" ") + (ms != 0 ? QString::number(1000 / ms) + QStringLiteral(" [fps]") : QString());
    };
    style.afterResult = style.afterImprovement = [&sinks] { BenchLog(sinks, BenchRule(kBenchRuleShort)); };
    RunBenchPair(sinks, QStringLiteral("UpdateView"), [&]() -> int64_t {
        // Reset at the start of each run, so the lines logged below describe this run alone and
        // not the threaded one before it.
        ViewStatistics::Reset();
        view->UpdateAll();
        if (sinks.logLines)
            sinks.logLines(ViewStatistics::Lines());
        return -1;
    }, style);
}

// The time logged covers all count refreshes together, so the x10 button shows the sum of ten and
// not an average.
void DialogBench::updateViewDirty(int count)
{
    WidgetCanvas* target = canvas();
    if (!target)
        return;
    CCanvasController* controller = target->GetController();
    const TBenchSinks& sinks = m_sinks;
    TBenchPairStyle style;
    style.afterResult = style.afterImprovement = [&sinks] { BenchLog(sinks, BenchRule(kBenchRuleShort)); };
    // A single refresh is compared with and without threads; the repeated one is run with threads
    // only.
    style.multiOnly = count != 1;
    RunBenchPair(sinks, QStringLiteral("UpdateView Dirty"), [&]() -> int64_t {
        ViewStatistics::Reset();
        for (int i = 0; i < count; ++i)
            controller->RefreshView();
        if (sinks.logLines)
            sinks.logLines(ViewStatistics::Lines());
        return -1;
    }, style);
}

void DialogBench::onUpdateViewDirty() { updateViewDirty(1); }

void DialogBench::onUpdateViewDirty2() { updateViewDirty(10); }

void DialogBench::onViewCache()
{
    WidgetCanvas* target = canvas();
    if (!target)
        return;
    const CCanvasController* controller = target->GetController();
    const TBenchSinks& sinks = m_sinks;
    for (const int side : {4096, 2048, 1024}) {
        // Declared outside the work so that afterResult can report the size GetViewCache really
        // produced, which is logged beside the time. Both runs of a pair fill the same image.
        koru::CImage32 image;
        TBenchPairStyle style;
        style.afterResult = [&] {
            BenchLog(sinks, QStringLiteral("Size: ") + QString::number(image.Width()) + QStringLiteral(" * ") +
                                QString::number(image.Height()));
        };
        RunBenchPair(sinks, QStringLiteral("GetViewCache"), [&]() -> int64_t {
            controller->GetViewCache(side, side, image);
            return -1;
        }, style);
        BenchLog(sinks, BenchRule(kBenchRuleLong));
    }
}

void DialogBench::onOnUpdate()
{
    WidgetCanvas* target = canvas();
    CLayer* layer = target ? target->GetController()->GetDocument()->GetCurrentLayer() : nullptr;
    if (!layer)
        return;
    // A folder is answered with a log line instead of a measurement.
    if (layer->IsFolder()) {
        BenchLog(m_sinks, QStringLiteral("Folder mipmap cannot be retrieved"));
        return;
    }
    RunBenchPair(m_sinks, QStringLiteral("Layer Mipmap"), [layer]() -> int64_t {
        layer->Refresh(true);
        return -1;
    });
}

void DialogBench::onVector()
{
    WidgetCanvas* target = canvas();
    CLayer* layer = target ? target->GetController()->GetDocument()->GetCurrentLayer() : nullptr;
    if (!layer)
        return;
    RunBenchPair(m_sinks, QStringLiteral("UpdateVectorBuffer"), [layer]() -> int64_t {
        layer->RasterizeVector();
        return -1;
    });
}

void DialogBench::theoretical(int mode, const QString& label)
{
    // The benchmark returns its own time. A negative value is raised to 0, since BenchTimed would
    // otherwise take it as a request for the clock time.
    RunBenchPair(m_sinks, label, [mode]() -> int64_t { return std::max<int64_t>(0, RunTheoreticalBenchmark(mode)); });
}

void DialogBench::onTheo() { theoretical(0, QStringLiteral("Theoretical")); }

void DialogBench::onTheo2() { theoretical(1, QStringLiteral("Theoretical 2")); }

void DialogBench::openStrokeImage(const koru::CImageTile32& image)
{
    // A canvas needs a document slot; without one the drawing is only timed.
    if (!CAppCore::Get()->HasFreeSlot()) {
        BenchLog(m_sinks, QStringLiteral("No free document slot: the stroke is not opened as a canvas"));
        return;
    }
    // With any other parent, or none, the image is dropped after timing.
    if (auto* window = dynamic_cast<MainWindow*>(parentWidget()))
        window->openImageAsCanvas(window, image);
}

void DialogBench::onStroke()
{
    // Each of the four kinds is logged and opened before the next starts, so the check for a free
    // slot sees the canvases opened by the earlier ones.
    for (int kind = 0; kind < 4; ++kind) {
        koru::CImageTile32 image;
        QStringList lines;
        {
            // The inner block ends the wait cursor before the lines are logged and the canvas is
            // opened.
            CWaitCursorScope wait;
            RunBuiltinStrokeBenchmark(kind, image, lines);
        }
        if (m_sinks.logLines)
            m_sinks.logLines(lines);
        openStrokeImage(image);
    }
}

void DialogBench::onStroke2()
{
    const CBrushInfo& brush = CAppCore::Get()->GetPaintContext().CurrentBrush();
    koru::CImageTile32 image;
    QStringList brushLines, viewLines;
    int64_t ms = 0;
    {
        CWaitCursorScope wait;
        // Draws with the current brush on a square document of 5000 pixels and a view of 2000. The
        // image and both line lists are filled by the call.
        ms = RunStrokeBenchmark(kStrokeDocumentSide, kStrokeDocumentSide, kStrokeViewSide, kStrokeViewSide, brush,
                                image, brushLines, viewLines);
    }
    QStringList lines;
    // Gathered into one list so the header, brush lines and view lines reach the log in a single
    // call.
    lines << QString() << BenchRule(kBenchRuleStroke) << brush.name + QStringLiteral("  ") + BenchMs(ms)
          << BenchRule(kBenchRuleStroke) << QStringLiteral("[Brush]");
    lines += brushLines;
    lines << QString() << QStringLiteral("[View]");
    lines += viewLines;
    if (m_sinks.logLines)
        m_sinks.logLines(lines);
    openStrokeImage(image);
}
