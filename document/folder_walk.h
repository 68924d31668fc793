#pragma once
// The upward walk through a layer's enclosing folders that every folder query of the document uses.

#include <bitset>

#include "document/document.h"

enum class EWalkEnd {
    kTop,      // a parent id of -1 was reached
    kMissing,  // a parent id names no layer
    kLoop,     // a parent id leads back to a layer already walked
    kStopped,  // the visitor asked to stop
};

// The index of the layer with the id (ids are unique in a document), looked for first above index, where a
// well-formed list keeps every enclosing folder, then below it; -1 when no layer has the id.
inline int FindParentIndexFrom(const CDocument& doc, int index, int id)
{
    const int count = doc.GetLayerCount();
    for (int i = index + 1; i < count; ++i)
        if (doc.GetLayer(i)->GetId() == id)
            return i;
    for (int i = 0; i <= index && i < count; ++i)
        if (doc.GetLayer(i)->GetId() == id)
            return i;
    return -1;
}

// Visits the folders that enclose the layer at index, innermost first, as visit(folderIndex, folder); each
// layer is walked at most once, so a parent chain that loops ends the walk. visit returns false to stop.
template <class TVisit>
EWalkEnd WalkUp(const CDocument& doc, int index, TVisit&& visit)
{
    const CLayer* layer = doc.GetLayer(index);
    if (!layer)
        return EWalkEnd::kMissing;
    std::bitset<CDocument::kMaxLayers> walked;
    walked.set(size_t(index));
    for (int parentId = layer->GetParentId(), from = index; parentId != -1;) {
        const int folderIndex = FindParentIndexFrom(doc, from, parentId);
        if (folderIndex < 0)
            return EWalkEnd::kMissing;
        if (walked.test(size_t(folderIndex)))
            return EWalkEnd::kLoop;
        walked.set(size_t(folderIndex));
        CLayer* folder = doc.GetLayer(folderIndex);
        if (!visit(folderIndex, *folder))
            return EWalkEnd::kStopped;
        parentId = folder->GetParentId();
        from = folderIndex;
    }
    return EWalkEnd::kTop;
}
