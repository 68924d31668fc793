#pragma once
// The speed-line dialogs: concentrated lines around a picked centre, parallel lines in a picked direction
// and the urchin flash. One design: a column of slider rows, Reset and "Update Randomness" (both acting on
// press), a 50 ms tick that previews once a change has rested 150 ms, and immediate previews on release.
// The dialogs draw the lines themselves: the preview into the canvas's preview copy of the current layer
// at the level of the zoom, the apply as an 8-bit coverage of the canvas filled with the foreground colour
// through the region fill (one undo step, empty caption). The thread's generator is seeded with the
// remembered seed right before every drawing, so the preview shows the lines OK draws.

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <vector>

#include "brush/editor/dialog_helpers.h"
#include "core/image/display_image.h"
#include "core/image/rect.h"
#include "core/raster/line_effect.h"
#include "core/tile/tiled_image.h"
#include "core/util/progress.h"
#include "ui/dialogs/dialog_support.h"

class QLabel;
class QPushButton;
class QSlider;
class CDocument;

// The remembered values of one dialog for the program's run: the picked point as fractions of the picker
// (centre or direction point), the slider values in row order and the seed.
struct TLineDialogValues {
    double pointX = 0.5;
    double pointY = 0.5;
    std::vector<int> sliders;
    uint64_t seed = 0;
};

// One slider row: name text (small id), range, the value label's suffix.
struct TLineSliderRow {
    int textId;
    int minimum;
    int maximum;
    const char* suffix;
    int resetValue;
};

// Where the lines of one drawing go and how: the preview's copy or the apply's coverage.
struct TLineDrawSetup {
    TRect clip;                                  // empty: no clipping
    bool fine = false;                           // the filler's fine quality
    const koru::CImageTile8* selection = nullptr;
    int offsetX = 0;
    int offsetY = 0;
    TProgressFunc progress = nullptr;
    double scale = 1.0;
    TRect canvas;                                // (0, 0, canvas width, canvas height)
    koru::CImageTile32* target32 = nullptr;
    koru::CImageTile8* target8 = nullptr;
    koru::CImageTile1* target1 = nullptr;
    uint32_t colour32 = 0;
    uint8_t value8 = 0;
    uint8_t bit1 = 0;
};

// The selection of the document when it holds anything (an allocated tile or a non-zero uniform value).
const koru::CImageTile8* LineDialogSelection(const CDocument* document);

class DialogFilterLineBase : public QDialog {
public:
    ~DialogFilterLineBase() override;

    // reset: the Reset values into the statics first (the seed too, not the picked point); then the
    // sliders from the statics.
    void loadValues(bool reset);
    // The slider values into the statics.
    void storeValues();
    void updateLabels();
    // Into the preview copy of the current canvas's current layer; nothing without a canvas.
    void preview();
    // Into the current layer (called by the opener after OK); nothing without a canvas.
    void apply();

    int rowCount() const { return int(m_rows.size()); }
    QSlider* slider(int row) const { return m_sliders[size_t(row)]; }
    QLabel* valueLabel(int row) const { return m_valueLabels[size_t(row)]; }
    QLabel* nameLabel(int row) const { return m_nameLabels[size_t(row)]; }
    QPushButton* resetButton() const { return m_reset; }
    QPushButton* seedButton() const { return m_seed; }
    // The value label's text of a row at a value.
    virtual QString labelText(int row, int value) const;
    // How many previews ran (tests watch the debounce through it).
    int previewCount() const { return m_previews; }

    static constexpr int kTickMs = 50;
    static constexpr uint64_t kQuietMs = 150;

protected:
    DialogFilterLineBase(const CTextForwarder& text, std::vector<TLineSliderRow> rows, TLineDialogValues& values,
                         TDialogPlace& place, bool stopTimerAtHide);
    // The picker with its label in the left column when there is one; the slider rows, Reset and "Update
    // Randomness" (resetTextId and the next id) and the OK/Cancel box in the right one.
    void buildControls(QWidget* picker, int pickerTextId, int resetTextId, int width);

    // Draws the lines of the current values (the record filled and the generator seeded) as the setup says.
    virtual void drawLines(const TLineDrawSetup& setup) = 0;
    // The bench log's name of the apply ("LineRyusen: "), or null for none.
    virtual const char* benchName() const { return nullptr; }
    virtual void onPushReset();
    // Called at the end of loadValues.
    virtual void valuesLoaded() {}
    // The picked point's picker, repainted by Reset.
    QWidget* m_picker = nullptr;

    void onSliderMove(int value);
    void onSliderRelease();
    void onPushSeed();

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

    CTextForwarder m_text;
    std::vector<TLineSliderRow> m_rows;
    TLineDialogValues& m_values;
    TDialogPlace& m_place;
    std::vector<QSlider*> m_sliders;
    std::vector<QLabel*> m_nameLabels;
    std::vector<QLabel*> m_valueLabels;
    QPushButton* m_reset = nullptr;
    QPushButton* m_seed = nullptr;
    CPreviewDebounce m_debounce{kQuietMs};
    int m_timer = 0;
    int m_previews = 0;
    bool m_stopTimerAtHide = true;
};

// The picker of a point as fractions of its square: press and drag move it, release previews.
class WidgetLinePointPicker : public QWidget {
public:
    QSize sizeHint() const override;
    // The fractions of the mouse position, each held in 0..1, into the dialog's statics.
    void setFromMouse(const QPoint& position);
    // The picture of the current values (the backing image, as painted).
    const koru::CImageView& picture() const { return m_view; }
    void render();

protected:
    WidgetLinePointPicker(TLineDialogValues& values, QWidget* parent);
    virtual void draw(koru::CImage32& image) = 0;
    virtual void released() = 0;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    TLineDialogValues& m_values;
    koru::CImageView m_view;
    bool m_dragging = false;
};

class WidgetLineConcentCenter : public WidgetLinePointPicker {
public:
    explicit WidgetLineConcentCenter(QWidget* parent = nullptr);

protected:
    void draw(koru::CImage32& image) override;
    void released() override;
};

class WidgetLineRyusenDir : public WidgetLinePointPicker {
public:
    explicit WidgetLineRyusenDir(QWidget* parent = nullptr);

protected:
    void draw(koru::CImage32& image) override;
    void released() override;
};

class DialogFilterLineConcent : public DialogFilterLineBase {
public:
    explicit DialogFilterLineConcent(QWidget* parent = nullptr);
    ~DialogFilterLineConcent() override;
    // The record of the current values (defaults first); the centre in canvas pixels over the canvas or
    // the selection's content rectangle; the generator seeded.
    void fillParams(TLineConcentParams& params);
    QString labelText(int row, int value) const override;
    double centreX() const { return m_centreX; }
    double centreY() const { return m_centreY; }
    WidgetLineConcentCenter* picker() const { return m_centre; }

    static TLineDialogValues& values();
    static TDialogPlace& place();
    // The open dialog (cleared when it is destroyed).
    static DialogFilterLineConcent* openDialog() { return s_open.data(); }
    static const std::vector<TLineSliderRow>& rows();

protected:
    void drawLines(const TLineDrawSetup& setup) override;

private:
    static QPointer<DialogFilterLineConcent> s_open;
    WidgetLineConcentCenter* m_centre = nullptr;
    double m_centreX = 0.0;
    double m_centreY = 0.0;
};

class DialogFilterLineRyusen : public DialogFilterLineBase {
public:
    explicit DialogFilterLineRyusen(QWidget* parent = nullptr);
    ~DialogFilterLineRyusen() override;
    void fillParams(TLineRyusenParams& params);
    WidgetLineRyusenDir* picker() const { return m_direction; }
    // Atan2Safe(fy - 0.5, fx - 0.5) of the direction point.
    static double directionAngle();

    static TLineDialogValues& values();
    static TDialogPlace& place();
    static DialogFilterLineRyusen* openDialog() { return s_open.data(); }
    static const std::vector<TLineSliderRow>& rows();

protected:
    void drawLines(const TLineDrawSetup& setup) override;
    const char* benchName() const override { return "LineRyusen: "; }
    void onPushReset() override;

private:
    static QPointer<DialogFilterLineRyusen> s_open;
    WidgetLineRyusenDir* m_direction = nullptr;
};

class DialogFilterLineUrchin : public DialogFilterLineBase {
public:
    explicit DialogFilterLineUrchin(QWidget* parent = nullptr);
    void fillParams(TLineUrchinParams& params);
    // The centre (set by loadValues): the middle of the canvas or of the selection's content rectangle,
    // whole pixels.
    int centreX() const { return m_centreX; }
    int centreY() const { return m_centreY; }

    static TLineDialogValues& values();
    static TDialogPlace& place();
    static const std::vector<TLineSliderRow>& rows();

protected:
    void drawLines(const TLineDrawSetup& setup) override;
    void valuesLoaded() override;
    const char* benchName() const override { return "LineUrchin: "; }
    void onPushReset() override;

private:
    int m_centreX = 0;
    int m_centreY = 0;
};
