#include "objects/base/object_render.h"

void RenderVectorObject(const CMaterial& object, koru::CImageTile32& target, int width, int height, int antialias,
                        int dx, int dy)
{
    (void)object;
    (void)target;
    (void)width;
    (void)height;
    (void)antialias;
    (void)dx;
    (void)dy;
}
