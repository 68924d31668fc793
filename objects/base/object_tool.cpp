#include "objects/base/object_tool.h"

void DestroyVectorStroke(TVectorStroke& stroke)
{
    stroke = TPenStroke();
}

void CObjectTool::ReleaseBuffers()
{
    std::vector<int>().swap(indices);
    for (TVectorStroke& s : copiedStrokes)
        DestroyVectorStroke(s);
    std::vector<TVectorStroke>().swap(copiedStrokes);
    workImage.Clear();
}
