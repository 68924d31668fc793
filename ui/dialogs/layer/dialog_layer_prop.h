#pragma once
// The layer property dialog: name, draft flag, the colour of 1-bit and 8-bit layers (previewed on the
// layer), the halftone of 8-bit layers, the edge effect of 32-bit layers (previewed) and, in animation
// mode, the display frames of a top-level layer. The opener restores the layer and commits on acceptance.

#include <QDialog>
#include <QPointer>
#include <QString>

#include <cstdint>

#include "core/image/image.h"

class CLayer;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class WidgetCanvas;
class WidgetColorLayer;
class WidgetTrackbarStep;

class DialogLayerProp : public QDialog {
    Q_OBJECT
public:
    // canvas: where the previews go (the layer is its current layer while the dialog runs); may be null.
    DialogLayerProp(const koru::CImage32& preview, const CLayer& layer, QWidget* parent = nullptr,
                    WidgetCanvas* canvas = nullptr);
    ~DialogLayerProp() override;
    static DialogLayerProp* instance();

    const koru::CImage32& preview() const { return m_preview; }

    // ---- Setters of the opener ----
    void setHalftone(const CLayer& layer);
    void setEffect(const CLayer& layer);
    void syncColor();

    // ---- Getters after acceptance ----
    // The swatch grid's colour; 0xFF000000 without the colour section.
    uint32_t color() const;
    bool hasColorSection() const { return m_grid != nullptr; }
    int halftoneType() const;
    int halftoneLines() const;
    int effectKind() const;
    int effectWidth() const;

    QLineEdit* nameEdit() const { return m_name; }
    QCheckBox* draftBox() const { return m_draft; }
    // Null when the section is not shown.
    QSpinBox* framesBox() const { return m_frames; }
    QLineEdit* colourEdit(int channel) const { return m_rgb[channel]; }
    WidgetColorLayer* swatchGrid() const { return m_grid; }
    QCheckBox* halftoneBox() const { return m_halftone; }
    QComboBox* halftoneTypeBox() const { return m_halftoneType; }
    QComboBox* densityBox() const { return m_density; }
    QLabel* linesLabel() const { return m_lines; }
    QComboBox* effectBox() const { return m_effect; }
    WidgetTrackbarStep* widthBar() const { return m_width; }
    QLabel* widthLabel() const { return m_widthLabel; }

    // ---- Previews on the current layer ----
    void applyColor(uint32_t colour);
    void updateEffectWidth(const CLayer& layer);
    static void onColorPicked();
    void onWidthMoved();
    void onWidthReleased();

public slots:
    void onComboEffect();
    void onCheckHalftone(bool);
    void onEditR(const QString& text);
    void onEditG(const QString& text);
    void onEditB(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    CLayer* previewLayer() const;
    void editChannel(int shift, const QString& text);
    void refreshCanvas() const;

    koru::CImage32 m_preview;
    QPointer<WidgetCanvas> m_canvas;
    QLineEdit* m_name = nullptr;
    QCheckBox* m_draft = nullptr;
    QSpinBox* m_frames = nullptr;
    QLineEdit* m_rgb[3] = {nullptr, nullptr, nullptr};
    WidgetColorLayer* m_grid = nullptr;
    QCheckBox* m_halftone = nullptr;
    QComboBox* m_halftoneType = nullptr;
    QComboBox* m_density = nullptr;
    QLabel* m_lines = nullptr;
    QComboBox* m_effect = nullptr;
    WidgetTrackbarStep* m_width = nullptr;
    QLabel* m_widthLabel = nullptr;
    bool m_widthActive = false;
};
