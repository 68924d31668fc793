#include "objects/base/object_tool.h"

void DestroyVectorStroke(TVectorStroke& stroke)
{
    stroke.dirty = CDirtyGrid();
    stroke.points.Clear();
    stroke.brush = CBrushInfo();
    stroke.rect = TRect();
    stroke.selected = false;
}

void CObjectTool::ReleaseBuffers()
{
    std::vector<int>().swap(indices);
    for (TVectorStroke& s : copiedStrokes)
        DestroyVectorStroke(s);
    std::vector<TVectorStroke>().swap(copiedStrokes);
    workImage.Clear();
}
