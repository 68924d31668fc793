#pragma once
// The option dialogs of a flat or PSD save: PNG transparency, JPEG quality, the PSD alpha channel. Each only
// collects its value and remembers none of its own (the save routine keeps the JPEG quality); the canvas
// window writes.

#include <QDialog>

class CDocument;
class QCheckBox;
class QLabel;
class QRadioButton;
class QSlider;

class DialogPng : public QDialog {
public:
    explicit DialogPng(QWidget* parent = nullptr);
    // The caller checks one of the two siblings ("Transparent PNG", "24-bit PNG"); the dialog checks neither.
    void setTransparent(bool on);
    bool isTransparent() const;
    QRadioButton* transparentButton() const { return m_transparent; }
    QRadioButton* opaqueButton() const { return m_opaque; }

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QRadioButton* m_transparent = nullptr;
    QRadioButton* m_opaque = nullptr;
};

class DialogJpeg : public QDialog {
public:
    explicit DialogJpeg(QWidget* parent = nullptr);
    // Into the slider, held within 5..100 (the slider starts at 5 until set).
    void setQuality(int quality);
    int quality() const;
    QSlider* slider() const { return m_slider; }
    QLabel* valueLabel() const { return m_value; }

    // The slider's value into the value label.
    void onSliderChange(int value);

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QSlider* m_slider = nullptr;
    QLabel* m_value = nullptr;
};

class DialogPsd : public QDialog {
public:
    explicit DialogPsd(QWidget* parent = nullptr);
    // The box ("Do not save alpha channel (24bpp)", checked when opened) is enabled only for a document
    // the writer can store flat (NeedsLayeredPsd false).
    void setDocument(const CDocument* document);
    bool noAlpha() const;
    QCheckBox* noAlphaBox() const { return m_noAlpha; }

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QCheckBox* m_noAlpha = nullptr;
};
