#include "ui/panels/dialog_layer_prop.h"

#include "document/layer.h"

DialogLayerProp::DialogLayerProp(const koru::CImage32& preview, const CLayer& layer, QWidget* parent)
    : QDialog(parent), m_preview(preview)
{
    name = layer.GetNameRef();
    draft = layer.IsDraft();
    colour = layer.GetColor();
    halftoneType = layer.GetHalftoneType();
    halftoneLines = layer.GetHalftoneLines();
    edgeKind = layer.GetEdgeEffect().GetKind();
    edgeWidth = layer.GetEdgeEffect().GetWidth();
    frames = layer.GetFrameNum();
}
