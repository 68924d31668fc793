#pragma once
// The modal colour-name dialog of the palette and the colour history: a name, the red, green and blue
// bytes in decimal and the same colour as six hexadecimal digits, kept in step, with a swatch of the colour
// the dialog was opened with and one of the colour as edited. The opener sets the title, the name and the
// three bytes, runs it and, when accepted, reads the name and the bytes.

#include <QDialog>

#include <cstdint>

class QLabel;
class QLineEdit;
class QHexValidator;

class DialogPaletteName : public QDialog {
    Q_OBJECT
public:
    explicit DialogPaletteName(QWidget* parent = nullptr);
    QSize sizeHint() const override;

    QLineEdit* nameEdit() const { return m_name; }
    QLineEdit* channelEdit(int channel) const { return m_rgb[channel]; }  // 0 red, 1 green, 2 blue
    QLineEdit* hexEdit() const { return m_hex; }
    // The three edits from the colour's bytes, the hexadecimal edit and the current swatch following.
    void setRgb(uint32_t colour);
    // The opaque colour of the three decimal edits (0 for an edit that holds no number).
    uint32_t rgb() const;
    QString name() const;

    // Six upper-case hexadecimal digits of the three decimal edits.
    QString hexFromRgb() const;
    // The three decimal edits from the hexadecimal edit (0 when it holds no number).
    void rgbFromHex();
    void updateCurrentSwatch();

    // The swatches' colours and code labels (for tests).
    uint32_t swatchColour() const { return m_currentColour; }
    uint32_t previousColour() const { return m_previousColour; }
    QLabel* currentCodeLabel() const { return m_currentCode; }
    QLabel* previousCodeLabel() const { return m_previousCode; }
    QWidget* currentSwatch() const { return m_currentSwatch; }
    QWidget* previousSwatch() const { return m_previousSwatch; }

public slots:
    void accept() override;
    void onTextEdited(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QLineEdit* m_name = nullptr;
    QLineEdit* m_rgb[3] = {};
    QLineEdit* m_hex = nullptr;
    QHexValidator* m_hexValidator = nullptr;
    QLabel* m_previousCode = nullptr;
    QLabel* m_currentCode = nullptr;
    QWidget* m_previousSwatch = nullptr;
    QWidget* m_currentSwatch = nullptr;
    uint32_t m_previousColour = 0xFF000000u;
    uint32_t m_currentColour = 0xFF000000u;
};
