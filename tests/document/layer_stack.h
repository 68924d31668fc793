#pragma once
// Test helper: one layer of a stack built bottom-up, from its kind, id, parent id and flags: h hidden,
// l locked, d draft, c closed folder, p pass-through (blend mode 0, else 1), k clipping, m masking. The layer
// is named "L<id>". Null when the list is full.

#include <string>

#include <QString>

#include "document/document.h"
#include "document/layer.h"

inline bool HasFlag(const char* flags, char c)
{
    return flags && std::string(flags).find(c) != std::string::npos;
}

inline CLayer* AppendStackLayer(CDocument& doc, int kind, int id, int parentId, const char* flags, int width,
                                int height)
{
    int index = -1;
    CLayer* layer = doc.GetLayers().AppendNewLayer(index);
    if (!layer)
        return nullptr;
    layer->Create(kind, width, height, &doc);
    layer->SetId(id);
    layer->SetParentId(parentId);
    layer->SetName(QStringLiteral("L%1").arg(id));
    layer->SetVisible(!HasFlag(flags, 'h'));
    layer->SetLocked(HasFlag(flags, 'l'));
    layer->SetDraft(HasFlag(flags, 'd'));
    layer->SetFolderOpen(!HasFlag(flags, 'c'));
    layer->SetBlendMode(HasFlag(flags, 'p') ? 0 : 1);
    layer->SetClipping(HasFlag(flags, 'k'));
    layer->SetMasking(HasFlag(flags, 'm'));
    return layer;
}
