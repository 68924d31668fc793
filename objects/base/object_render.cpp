/*
 * Draws one visible object: its outline is built under a plain shift by (dx, dy), then passed to
 * the object's own Render with the anti-alias mode.
 */
#include "objects/base/object_render.h"

void RenderVectorObject(const CMaterial& object, koru::CImageTile32& target, int width, int height, int antialias,
                        int dx, int dy)
{
    (void)width;
    (void)height;
    if (!object.Params().visible)
        return;
    TMaterialRenderParams p;
    p.transform.dx = dx;
    p.transform.dy = dy;
    p.aaMode = antialias;
    TMaterialOutline outline;
    object.BuildOutline(outline, p.transform);
    object.Render(target, p, outline, 0, -1);
}
