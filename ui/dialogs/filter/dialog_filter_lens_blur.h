#pragma once
// The lens blur dialog: a mapped radius slider, the brightness exponent (2.00..4.00) and the Preview box.
// Its preview is a job of the lens blur on the current 32-bit layer's preview copy, started at show and
// again once a change has rested 300 ms, advanced one slice of 100 ms per 50 ms tick; the rows done so far
// are copied into the copy the preview holds at that moment (found by the current layer, and only while it
// is the capture the job started from). Unchecking Preview shows the unfiltered layer and drops the job;
// hiding and the destructor free it. The apply runs the lens blur on the layer with its own undo step and
// writes only a finished result.

#include <QDialog>

#include "core/image/rect.h"
#include "filters/lens_blur.h"
#include "ui/dialogs/dialog_support.h"
#include "ui/dialogs/filter/radius_slider.h"

class QCheckBox;
class QLabel;
class QSlider;
class QTimer;

class DialogFilterLensBlur : public QDialog {
public:
    static constexpr uint64_t kQuietMs = 300;
    static constexpr int kTickMs = 50;
    static constexpr int kSliceMs = 100;

    explicit DialogFilterLensBlur(QWidget* parent = nullptr);
    ~DialogFilterLensBlur() override;
    QSize sizeHint() const override;

    double radius() const;
    // The brightness slider / 100.
    double exponent() const;
    // The preview job's radius: radius x scale, rounded half away from zero.
    static int PreviewRadius(double radius, double scale);

    // A fresh capture of the current 32-bit layer and a new job on its copy; nothing for other kinds.
    void startPreviewJob();
    // One slice of the job with the box checked, its rows copied into the preview copy; with the box
    // unchecked the unfiltered layer and no job. Then the canvas is repainted.
    void advancePreview();
    // A tick: the job restarted once a change has rested past the quiet time (box checked), then advanced.
    void onPreviewTick();
    void apply();

    void onValueChange(int value);
    void onPreviewChecked(bool checked);

    QSlider* radiusSlider() const { return m_radius; }
    QSlider* brightnessSlider() const { return m_brightness; }
    QLabel* radiusLabel() const { return m_radiusValue; }
    QLabel* exponentLabel() const { return m_exponentValue; }
    QCheckBox* previewBox() const { return m_preview; }
    QTimer* tickTimer() const { return m_tick; }
    bool previewActive() const { return m_previewActive; }
    const CLensBlur& previewJob() const { return m_job; }
    // Jobs started since construction.
    int jobStarts() const { return m_starts; }

    static int& rememberedPosition();
    static TDialogPlace& place();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void dropJob();
    // The job's rows not yet copied into the preview copy; false when that copy is not the job's capture.
    bool copyJobRows();

    QSlider* m_radius = nullptr;
    QSlider* m_brightness = nullptr;
    QLabel* m_radiusValue = nullptr;
    QLabel* m_exponentValue = nullptr;
    QCheckBox* m_preview = nullptr;
    QTimer* m_tick = nullptr;
    CPreviewDebounce m_debounce{kQuietMs};
    bool m_constructed = false;

    CLensBlur m_job;
    bool m_previewActive = false;
    int m_jobLayer = -1;
    uint64_t m_jobCapture = 0;  // the preview's generation at the job's start
    TRect m_jobRect;            // the rows the job writes
    int m_copiedRow = 0;        // rows before it are in the copy
    int m_starts = 0;
};
