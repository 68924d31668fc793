#pragma once
// The options of File > Export: the file format, the size limit, the black-or-white layer colours and the
// JPEG quality. It only collects values; the canvas window's export writes. The format, the limit switch and
// the quality are remembered for the program's run (also from a cancelled dialog); the two limit numbers
// are kept in the settings ("exportDialog/width", "exportDialog/height", 800 when absent) once an accepted
// dialog's limit is read.

#include <QDialog>

class CDocument;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSlider;

class DialogExport : public QDialog {
public:
    // The black-or-white box is enabled only when document has a 1- or 8-bit layer coloured neither black
    // nor white.
    explicit DialogExport(const CDocument* document, QWidget* parent = nullptr);

    // 0 24-bit PNG, 1 transparent PNG, 2 JPEG, 3 BMP.
    int formatIndex() const;
    // 1..100.
    int jpegQuality() const;
    int quality() const { return jpegQuality(); }
    bool forceBlackWhite() const;
    // False, the outputs untouched, while the limit box is off. Otherwise both edits read as decimal whole
    // numbers (0 for a text that is none); when both are numbers of at least 1 they are stored in the
    // settings and the result is true, else nothing is stored.
    bool sizeLimit(int& width, int& height) const;

    QComboBox* formatBox() const { return m_format; }
    QCheckBox* limitBox() const { return m_limit; }
    QLineEdit* widthEdit() const { return m_width; }
    QLineEdit* heightEdit() const { return m_height; }
    QCheckBox* blackWhiteBox() const { return m_blackWhite; }
    QSlider* qualitySlider() const { return m_quality; }
    QLabel* qualityValue() const { return m_qualityValue; }
    // The JPEG controls are shown (the format is JPEG).
    bool isJpegShown() const;

    // The remembered values back to their starting state (format 0, limit off, quality 90).
    static void resetRemembered();

    void onFormat(int index);
    void onCheckLimit(bool checked);
    void onJpegSliderChanged(int value);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void ShowJpegControls();

    QComboBox* m_format = nullptr;
    QCheckBox* m_limit = nullptr;
    QLineEdit* m_width = nullptr;
    QLineEdit* m_height = nullptr;
    QCheckBox* m_blackWhite = nullptr;
    QLabel* m_qualityCaption = nullptr;
    QSlider* m_quality = nullptr;
    QLabel* m_qualityValue = nullptr;
    QLabel* m_warning = nullptr;
    QLabel* m_advice = nullptr;
};
