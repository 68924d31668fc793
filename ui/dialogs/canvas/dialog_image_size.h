#pragma once
// The image-size dialogs: width and height in one of four units, the resolution in dots per inch and the
// proportion link to the size at opening. DialogCanvasReso2 serves the image-size command, its twin
// DialogTimeline the timeline-settings command; each remembers its own place. They only collect values;
// the runners resample or change the resolution.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class WidgetCanvas;
struct TDialogPlace;

class DialogImageSizeBase : public QDialog {
public:
    // Nothing when a side is 0 or less; otherwise the three fields, the initial and current sizes.
    void setValues(int width, int height, int resolution);
    // The fields' pixels (1..20000) at resolution().
    int newWidth() const;
    int newHeight() const;
    // The resolution field's whole number; while it is not valid, the resolution at opening.
    int resolution() const;
    // Both size fields hold acceptable input and the resolution is a whole number in 1..2400 (or the
    // resolution the dialog opened with).
    bool isInputValid() const;

    QLineEdit* widthEdit() const { return m_width; }
    QLineEdit* heightEdit() const { return m_height; }
    QLineEdit* resolutionEdit() const { return m_resolution; }
    QComboBox* widthUnit() const { return m_widthUnit; }
    QComboBox* heightUnit() const { return m_heightUnit; }
    QCheckBox* constrain() const { return m_constrain; }
    QPushButton* okButton() const { return m_ok; }

    void onEditWidth(const QString& text);
    void onEditHeight(const QString& text);
    void onComboWidthUnit(int index);
    void onComboHeightUnit(int index);

    // Refused while the input is not valid.
    void accept() override;

protected:
    DialogImageSizeBase(QWidget* parent, TDialogPlace& place);
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QString text(int id) const;
    // The linked side's text from the edited side's pixels a; then its current value.
    void DeriveSide(bool height);
    void UpdateOk();

    TDialogPlace& m_place;
    QLineEdit* m_width = nullptr;
    QLineEdit* m_height = nullptr;
    QComboBox* m_widthUnit = nullptr;
    QComboBox* m_heightUnit = nullptr;
    QLineEdit* m_resolution = nullptr;
    QCheckBox* m_constrain = nullptr;
    QPushButton* m_ok = nullptr;
    int m_openingDpi = 600;
    int m_initialWidth = 1;
    int m_initialHeight = 1;
    int m_currentWidth = 1;
    int m_currentHeight = 1;
};

class DialogCanvasReso2 : public DialogImageSizeBase {
public:
    explicit DialogCanvasReso2(QWidget* parent = nullptr);
};

class DialogTimeline : public DialogImageSizeBase {
public:
    explicit DialogTimeline(QWidget* parent = nullptr);
};

// The image-size command of one canvas window: a new size resamples with one undo step ("Resolution"), a
// new resolution alone is one resolution step, nothing else records anything.
void runImageSizeDialog(WidgetCanvas* canvas);
// The timeline-settings twin: refused while the menus are forbidden; the resampling records an untitled
// whole-document step without progress and logs no times.
void runTimelineImageSizeDialog(WidgetCanvas* canvas);
