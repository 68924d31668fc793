#pragma once
// The MP4 export's options: the frame rate, typed or chosen from a list.

#include <QDialog>

class QComboBox;

class DialogMP4 : public QDialog {
    Q_OBJECT

public:
    explicit DialogMP4(QWidget* parent = nullptr);

    // The combo box's text as a number cut to 1..120; 8 when it is not a number.
    int frameRate() const;
    void setFrameRate(int frameRate);

    QComboBox* rateBox() const { return rateCombo; }

protected:
    // The last position of any DialogMP4 is kept while the program runs; the first one shows centred on
    // the main window.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QComboBox* rateCombo = nullptr;
};
