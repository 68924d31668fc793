#pragma once
// The filter dialogs still in their empty form: exec returns Rejected at once and apply does nothing, so
// their filters act as cancelled until the dialogs are built.

#include <QDialog>

// One filter dialog: modal, built with no parent; apply runs the filter on the current canvas.
class DialogFilterBase : public QDialog {
public:
    explicit DialogFilterBase(QWidget* parent = nullptr) : QDialog(parent) {}
    int exec() override { return QDialog::Rejected; }
    void apply() {}
};

#define INKTHISTLE_FILTER_DIALOG(Name)                                           \
    class Name : public DialogFilterBase {                                       \
    public:                                                                      \
        explicit Name(QWidget* parent = nullptr) : DialogFilterBase(parent) {}   \
    };

INKTHISTLE_FILTER_DIALOG(DialogFilterChromaticAbe)
INKTHISTLE_FILTER_DIALOG(DialogFilterGauss)
INKTHISTLE_FILTER_DIALOG(DialogFilterLensBlur)
INKTHISTLE_FILTER_DIALOG(DialogFilterNoise)
INKTHISTLE_FILTER_DIALOG(DialogFilterPoster)
INKTHISTLE_FILTER_DIALOG(DialogFilterSwirl)
INKTHISTLE_FILTER_DIALOG(DialogFilterUnsharpMask)
INKTHISTLE_FILTER_DIALOG(DialogFilterWave)
INKTHISTLE_FILTER_DIALOG(DialogMosaic)

#undef INKTHISTLE_FILTER_DIALOG
