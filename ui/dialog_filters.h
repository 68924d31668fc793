#pragma once
// The filter dialogs: the built ones from ui/dialogs/filter, the others in their empty form (exec returns
// Rejected at once and apply does nothing, so those filters act as cancelled).

#include <QDialog>

#include "ui/dialogs/filter/dialog_filter_channel_op.h"
#include "ui/dialogs/filter/dialog_filter_color_balance.h"
#include "ui/dialogs/filter/dialog_filter_hue.h"
#include "ui/dialogs/filter/dialog_filter_level.h"
#include "ui/dialogs/filter/dialog_filter_tone_curve.h"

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

INKTHISTLE_FILTER_DIALOG(DialogFilterBright)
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
