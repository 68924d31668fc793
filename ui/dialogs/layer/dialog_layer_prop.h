#pragma once
// The layer property dialog: name, draft flag, layer colour, halftone (8-bit layers), edge effect (32-bit
// layers) and display frames. For now its least form: it holds the values of the layer it was opened on, and
// its exec answers Rejected without showing; a caller (or a test) may change the values.

#include <QDialog>
#include <QString>

#include <cstdint>

#include "core/image/image.h"

class CLayer;

class DialogLayerProp : public QDialog {
public:
    DialogLayerProp(const koru::CImage32& preview, const CLayer& layer, QWidget* parent = nullptr);

    const koru::CImage32& preview() const { return m_preview; }
    QString name;
    bool draft = false;
    uint32_t colour = 0xff000000u;
    int halftoneType = 0;
    int halftoneLines = 0;
    int edgeKind = 0;
    int edgeWidth = 1;
    int frames = 1;

    int exec() override { return QDialog::Rejected; }

private:
    koru::CImage32 m_preview;
};
