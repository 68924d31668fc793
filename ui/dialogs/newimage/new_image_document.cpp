/*
 * Grows a fresh one-layer document to the wanted frame count, either with plain layers or with a
 * folder around each new layer, and stops at the first layer or folder it is refused.
 */
#include "ui/dialogs/newimage/new_image_document.h"

#include "document/document.h"
#include "document/layer.h"
#include "i18n/panel_texts.h"
#include "i18n/status_texts.h"

int addAnimationFrames(CDocument& document, int frames, bool folderPerFrame)
{
    // The existing first layer counts as a frame, so 8 frames without folders need 7 more.
    int toAdd = frames - 1;
    if (folderPerFrame) {
        document.GetLayers().RemoveAndReselect(0);
        toAdd = frames;
    }
    int added = 0;
    for (int n = 1; n <= toAdd; ++n) {
        int index = -1;
        CLayer* layer = document.AddLayer32bpp(index, false, false);
        if (!layer)
            break;
        if (folderPerFrame) {
            layer->SetName(trStatus(kStatusLayer));
            int folderIndex = -1;
            CLayer* folder = document.AddFolder(folderIndex, false);
            if (!folder)
                break;
            folder->SetName(trNewImage(63) + QLatin1Char(' ') + QString::number(n));
            layer->SetParentId(folder->GetId());
        }
        ++added;
    }
    return added;
}
