#pragma once
// The background colour dialog: a picker over the colour to show. With a canvas window, every release in
// the picker writes the picked colour into that document's background as a live preview; the opener keeps
// the old colour and puts it back. Without one (the new-image dialog's swatch) it only picks.

#include <QDialog>

#include <cstdint>

#include "ui/dialogs/dialog_support.h"

class WidgetCanvas;
class WidgetColorBG;

class DialogBgColor : public QDialog {
public:
    explicit DialogBgColor(WidgetCanvas* canvas, QWidget* parent = nullptr);
    // The colour the picker starts from at showing; 0xFFFFFFFF until set.
    void setColor(uint32_t colour) { m_color = colour; }
    // The picker's colour.
    uint32_t color() const;
    WidgetColorBG* picker() const { return m_picker; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    WidgetColorBG* m_picker = nullptr;
    uint32_t m_color = 0xFFFFFFFFu;

    static TDialogPlace s_place;
};

// The View menu's background command on a canvas window: the dialog with the live preview, the old colour
// put back, and on OK with another colour one "Change Background Color" step before the new colour; a
// cancelled or unchanged dialog leaves the document as it was, its modified state included.
void runBackgroundColorDialog(WidgetCanvas* canvas);
