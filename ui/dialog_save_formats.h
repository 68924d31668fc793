#pragma once
// The option dialogs of a flat or PSD save: PNG transparency, JPEG quality, the PSD alpha channel. Each only
// collects its value; the canvas window writes.

#include <QDialog>

class CDocument;
class QCheckBox;
class QRadioButton;
class QSlider;
class QLabel;

class DialogPng : public QDialog {
public:
    explicit DialogPng(QWidget* parent = nullptr);
    // The two choices (one is always on): a transparent PNG, or a 24-bit PNG without alpha.
    void setTransparent(bool on);
    bool isTransparent() const;
    QRadioButton* transparentButton() const { return m_transparent; }
    QRadioButton* opaqueButton() const { return m_opaque; }

private:
    QRadioButton* m_transparent = nullptr;
    QRadioButton* m_opaque = nullptr;
};

class DialogJpeg : public QDialog {
public:
    explicit DialogJpeg(QWidget* parent = nullptr);
    // 1..100, held there.
    void setQuality(int quality);
    int quality() const;
    QSlider* slider() const { return m_slider; }

private:
    QSlider* m_slider = nullptr;
    QLabel* m_value = nullptr;
};

class DialogPsd : public QDialog {
public:
    explicit DialogPsd(QWidget* parent = nullptr);
    // The document the save is for (its alpha choice starts off).
    void setDocument(const CDocument* document);
    bool noAlpha() const;
    QCheckBox* noAlphaBox() const { return m_noAlpha; }

private:
    QCheckBox* m_noAlpha = nullptr;
};
