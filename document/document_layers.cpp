#include "document/document.h"

#include <algorithm>

#include "tools/base/selection.h"

int CDocument::GetMaxLayerId() const
{
    int most = 0;
    for (int i = 0; i < GetLayerCount(); ++i)
        most = std::max(most, GetLayer(i)->GetId());
    return most;
}

CLayer* CDocument::FindLayerById(int id) const
{
    if (id == -1)
        return nullptr;
    for (int i = 0; i < GetLayerCount(); ++i) {
        CLayer* layer = GetLayer(i);
        if (layer->GetId() == id)
            return layer;
    }
    return nullptr;
}

QString CDocument::MakeUniqueLayerName(const QString& base) const
{
    const int count = GetLayerCount();
    // Of the candidates 1 .. count + 1 one is always free.
    for (int n = 1;; ++n) {
        const QString candidate = base + QString::number(n);
        bool taken = false;
        for (int i = 0; i < count && !taken; ++i)
            taken = GetLayer(i)->GetNameRef() == candidate;
        if (!taken)
            return candidate;
    }
}

void CDocument::SetCurrentLayer(int index)
{
    const int count = GetLayerCount();
    index = count == 0 ? -1 : std::clamp(index, 0, count - 1);
    if (index >= 0) {
        m_layers.SetCurrentIndex(index);
        m_layers.SelectOnly(index);
    }
    OnCurrentLayerChanged(index);
    RememberActiveInFolders();
}

void CDocument::OnCurrentLayerChanged(int index)
{
    (void)index;
    BackupCurrentLayer();
    ReloadCurrentSelection();
    BackupCurrentMask();
    m_strokeBuffers.Resize(m_width, m_height);
}

void CDocument::RememberActiveInFolders()
{
    const CLayer* current = GetCurrentLayer();
    if (!current || current->IsFolder())
        return;
    // A damaged parent chain may loop: no walk is longer than the list.
    int parentId = current->GetParentId();
    for (int step = 0; step < GetLayerCount() && parentId != -1; ++step) {
        CLayer* folder = FindLayerById(parentId);
        if (!folder)
            break;
        folder->SetLastActiveId(current->GetId());
        parentId = folder->GetParentId();
    }
}

void CDocument::FinishImportedLayer(CLayer* layer)
{
    if (layer) {
        layer->RefreshAll();
        layer->UpdateHistograms();
    }
    SetCurrentLayer(std::max(GetCurrentLayerIndex(), 0));
}
