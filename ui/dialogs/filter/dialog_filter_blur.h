#pragma once
// The Gaussian blur and unsharp mask dialogs (a mapped radius slider, the unsharp amount, the Preview box,
// previewed at show and once a change has rested 500 ms while the box is checked) and the chromatic
// aberration dialog (X and Y offsets, previewed at show and after 50 ms of rest; nothing at zero offsets).

#include <QDialog>

#include "ui/dialogs/dialog_support.h"
#include "ui/dialogs/filter/radius_slider.h"

class CCanvasController;
class QCheckBox;
class QLabel;
class QSlider;
class QTimer;
class QVBoxLayout;

// What the two radius dialogs share: the radius row, the Preview box, the debounced tick.
class DialogFilterRadiusBase : public QDialog {
public:
    static constexpr uint64_t kQuietMs = 500;

    QSize sizeHint() const override;
    double radius() const;

    // The filter of the current values on the preview copies (the box checked) or the unfiltered copies;
    // nothing without a canvas. Clears the pending change.
    void preview();
    // A tick: with the box checked, a preview once a change has rested past the quiet time.
    void onPreviewTick();
    void onPreviewChecked(bool checked);
    virtual void apply() = 0;

    QSlider* radiusSlider() const { return m_radius; }
    QLabel* radiusLabel() const { return m_radiusValue; }
    QCheckBox* previewBox() const { return m_preview; }
    const CPreviewDebounce& debounce() const { return m_debounce; }

protected:
    // The radius row of the dialog's map at the remembered position; the label stretch as the Part's rows.
    DialogFilterRadiusBase(ERadiusMap kind, int base, int remembered);
    // The Preview box (text id) and the buttons; the constructed flag.
    void finishRows(int previewText);
    void onRadiusChange();
    virtual void previewFilter(CCanvasController& controller) = 0;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    virtual TDialogPlace& dialogPlace() const = 0;

    ERadiusMap m_kind;
    CTextForwarder m_text;
    QVBoxLayout* m_layout = nullptr;
    QSlider* m_radius = nullptr;
    QLabel* m_radiusValue = nullptr;
    QCheckBox* m_preview = nullptr;
    QTimer* m_tick = nullptr;
    CPreviewDebounce m_debounce{kQuietMs};
    bool m_constructed = false;
};

class DialogFilterGauss : public DialogFilterRadiusBase {
public:
    explicit DialogFilterGauss(QWidget* parent = nullptr);
    // FilterGauss with the mapped radius: "Filter (Gauss)", the timing line "Gaussian Blur: ".
    void apply() override;
    void onValueChange(int value);

    // The slider position kept for the run (the default radius's at first).
    static int& rememberedPosition();
    static TDialogPlace& place();

protected:
    void previewFilter(CCanvasController& controller) override;
    TDialogPlace& dialogPlace() const override { return place(); }
};

class DialogFilterUnsharpMask : public DialogFilterRadiusBase {
public:
    explicit DialogFilterUnsharpMask(QWidget* parent = nullptr);
    int amount() const;
    // FilterUnsharpMask with the mapped radius and the amount: "Filter (UnsharpMask)", "UnsharpMask: ".
    void apply() override;
    void onValueChange(int value);

    QSlider* amountSlider() const { return m_amount; }
    QLabel* amountLabel() const { return m_amountValue; }

    static int& rememberedPosition();
    static int& rememberedAmount();  // 100 at first
    static TDialogPlace& place();

protected:
    void previewFilter(CCanvasController& controller) override;
    TDialogPlace& dialogPlace() const override { return place(); }

private:
    QSlider* m_amount = nullptr;
    QLabel* m_amountValue = nullptr;
};

class DialogFilterChromaticAbe : public QDialog {
public:
    static constexpr uint64_t kQuietMs = 50;

    explicit DialogFilterChromaticAbe(QWidget* parent = nullptr);
    QSize sizeHint() const override;

    void preview();
    void onPreviewTick();
    // Nothing at X = Y = 0 (no step, no timing line); else FilterChromaticAberration, "ChromaticAbe: ".
    void apply();
    void onValueChange(int value);

    QSlider* xSlider() const { return m_slider[0]; }
    QSlider* ySlider() const { return m_slider[1]; }
    QLabel* valueLabel(int row) const { return m_value[row]; }

    // The offsets kept for the run (5 and 0 at first), stored at every change and at every opening.
    static int& rememberedX();
    static int& rememberedY();
    static TDialogPlace& place();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void storeValues();
    QSlider* m_slider[2] = {};
    QLabel* m_value[2] = {};
    QTimer* m_tick = nullptr;
    CPreviewDebounce m_debounce{kQuietMs};
    bool m_constructed = false;
};
