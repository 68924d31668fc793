#pragma once
// The page of one stroke layer of a unified brush inside the unified option page. For now an empty page:
// it shows and stores nothing, so the layer's fields stay as they are.

#include <QWidget>

class CBrushInfo;

class WidgetBrushEditStroke : public QWidget {
public:
    WidgetBrushEditStroke(int layer, QWidget* parent = nullptr) : QWidget(parent), m_layer(layer) {}

    int layer() const { return m_layer; }
    // Shows the layer with the tip.
    void getBrushUnified(CBrushInfo&, int, int) {}
    // Writes the page into the layer.
    void setBrushUnified(CBrushInfo&, int) {}
    void enableDisable(const CBrushInfo&, int, int) {}
    // The tip list's current index and its selection.
    int currentTipIndex() const { return 0; }
    void selectTip(int) {}
    // Refills the material list from the brush bitmap folder.
    void ReloadTipCombo() {}

private:
    int m_layer;
};
