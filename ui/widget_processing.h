#pragma once
// The progress strip below the document area: a progress bar, the busy flag and the start time of the
// current long operation. Hidden until a progress report comes more than a second after the start.

#include <QWidget>

#include <cstdint>

#include "core/util/progress.h"

class QProgressBar;

class WidgetProcessing : public QWidget {
public:
    static constexpr int64_t kShowDelayMs = 1000;

    explicit WidgetProcessing(QWidget* parent = nullptr);

    // Busy from now (the program's elapsed-milliseconds clock); the strip stays hidden.
    void begin();
    // Hidden and not busy.
    void end();
    bool isBusy() const { return m_busy; }
    int64_t startTime() const { return m_startMs; }
    QProgressBar* progressBar() const { return m_bar; }

    // While busy, shown once more than a second has passed since the start; then the record's value:
    // percent "%p%" of 0..100, value of a maximum "%v/%m", busy counter "%v" modulo 100.
    void report(const TProgressInfo& info);

private:
    QProgressBar* m_bar = nullptr;
    bool m_busy = false;
    int64_t m_startMs = 0;
};
