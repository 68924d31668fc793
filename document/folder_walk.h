#pragma once
// The upward walk through a layer's enclosing folders that every folder query of the document uses.

#include <algorithm>

#include "document/document.h"

enum class EWalkEnd {
    kTop,      // a parent id of -1 was reached
    kMissing,  // a parent id names no layer
    kLoop,     // a parent id leads back to a layer already walked
    kStopped,  // the visitor asked to stop
};

// Visits the folders that enclose the layer at index, innermost first, as visit(folderIndex, folder); each
// layer is walked at most once, so a parent chain that loops ends the walk. visit returns false to stop.
template <class TVisit>
EWalkEnd WalkUp(const CDocument& doc, int index, TVisit&& visit)
{
    const CLayer* layer = doc.GetLayer(index);
    if (!layer)
        return EWalkEnd::kMissing;
    int path[CDocument::kMaxLayers];
    int walked = 0;
    path[walked++] = index;
    for (int parentId = layer->GetParentId(); parentId != -1;) {
        const int folderIndex = doc.FindLayerIndexById(parentId);
        if (folderIndex < 0)
            return EWalkEnd::kMissing;
        if (walked >= CDocument::kMaxLayers || std::find(path, path + walked, folderIndex) != path + walked)
            return EWalkEnd::kLoop;
        path[walked++] = folderIndex;
        CLayer* folder = doc.GetLayer(folderIndex);
        if (!visit(folderIndex, *folder))
            return EWalkEnd::kStopped;
        parentId = folder->GetParentId();
    }
    return EWalkEnd::kTop;
}
