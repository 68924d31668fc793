#pragma once
// The "Benchmark Log" window: the timing lines of the program while it is visible, and benchmarks of the
// parallel raster work, each run with multithreading on and then off. Non-modal; closing it only hides it.

#include <QDialog>
#include <QStringList>

#include <cstdint>
#include <functional>

#include "core/tile/tiled_image.h"

class QComboBox;
class QPlainTextEdit;
class QPushButton;
class WidgetCanvas;

// Where the benchmark lines go, and what they time.
struct TBenchSinks {
    std::function<void(const QString& line)> log;
    std::function<void(const QStringList& lines)> logLines;
};

// How a paired run writes its lines besides label + " (MT): " / " (ST): " + ms + " [ms]".
struct TBenchPairStyle {
    std::function<QString(int64_t ms)> suffix;  // appended to each result line
    std::function<void()> afterResult;          // after each result line
    std::function<void()> afterImprovement;     // after the improvement line
    bool multiOnly = false;                     // no single-threaded run, no improvement
};
struct TBenchPair {
    int64_t multi = 0;
    int64_t single = 0;
};
// One paired run: work with multithreading on, then off, the switch restored afterwards and the wait
// cursor shown meanwhile. A run is timed by GetElapsedMs unless work returns a time of its own (>= 0).
// When the multithreaded time is not 0 the improvement line follows.
TBenchPair RunBenchPair(const TBenchSinks& sinks, const QString& label, const std::function<int64_t()>& work,
                        const TBenchPairStyle& style = TBenchPairStyle());
// "Improvement: x" + single / multi with up to six significant digits.
QString BenchImprovementLine(int64_t multi, int64_t single);

class DialogBench : public QDialog {
public:
    static constexpr int kMaxThreadItems = 16;

    explicit DialogBench(QWidget* parent = nullptr);

    // One line per call.
    void appendLog(const QString& text);
    QString logText() const;

    // The canvas the canvas benchmarks use: the main window's current canvas unless replaced.
    void setCanvasSource(std::function<WidgetCanvas*()> source) { m_canvasSource = std::move(source); }
    // The lines' destination: the host record's Benchmark Log sinks unless replaced.
    void setSinks(const TBenchSinks& sinks) { m_sinks = sinks; }

    void onClear();
    void onUpdateView();
    void onUpdateViewDirty();
    void onUpdateViewDirty2();
    void onViewCache();
    void onOnUpdate();
    void onVector();
    void onStroke();
    void onStroke2();
    void onTheo();
    void onTheo2();
    void onCombo(int index);

    QComboBox* threadCombo() const { return m_threads; }
    // The benchmark button with the plain text, else null.
    QPushButton* button(const QString& text) const;
    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    WidgetCanvas* canvas() const;
    void updateViewDirty(int count);
    void theoretical(int mode, const QString& label);
    // Opens the drawn stroke as a new canvas, or logs why it cannot.
    void openStrokeImage(const koru::CImageTile32& image);

    QPlainTextEdit* m_log = nullptr;
    QComboBox* m_threads = nullptr;
    std::function<WidgetCanvas*()> m_canvasSource;
    TBenchSinks m_sinks;
};
