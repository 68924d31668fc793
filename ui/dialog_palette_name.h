#pragma once
// The modal colour-name dialog of the palette and the colour history: a name, the red, green and blue
// bytes in decimal and the same colour as six hexadecimal digits, kept in step, with a swatch of it. The
// opener sets the title and the initial texts, runs it and, when accepted, reads the name and the bytes.

#include <QDialog>

#include <cstdint>

class QLineEdit;

class DialogPaletteName : public QDialog {
public:
    explicit DialogPaletteName(QWidget* parent = nullptr);
    QSize sizeHint() const override;

    QLineEdit* nameEdit() const { return m_name; }
    QLineEdit* channelEdit(int channel) const { return m_rgb[channel]; }  // 0 red, 1 green, 2 blue
    QLineEdit* hexEdit() const { return m_hex; }
    // The three edits from the colour's bytes; the hexadecimal edit and the swatch follow.
    void setRgb(uint32_t colour);
    // The opaque colour of the three decimal edits (0 for an edit that holds no number).
    uint32_t rgb() const;
    QString name() const;
    // The swatch's colour (for tests).
    uint32_t swatchColour() const { return m_swatchColour; }

private:
    void FromChannels();
    void FromHex();
    void UpdateSwatch();

    QLineEdit* m_name = nullptr;
    QLineEdit* m_rgb[3] = {};
    QLineEdit* m_hex = nullptr;
    QWidget* m_swatch = nullptr;
    uint32_t m_swatchColour = 0xFF000000u;
};
