// Merge down, merge folder, merge all and the paste of an image as a new layer or image object.

#include <algorithm>
#include <vector>

#include "canvas/base/canvas_view.h"
#include "canvas/tool_controller.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/undo/undo_manager.h"
#include "render/base/composite_hooks.h"
#include "render/base/composite_options.h"
#include "render/composite_option_sets.h"

namespace {

bool HasTextObject(const CLayer& layer)
{
    return layer.GetObjectList().HasTextBitmapMaterial();
}

// With preserveText: every object of a vector layer that is not a text object removed, last to first.
void KeepOnlyTextObjects(CLayer& layer)
{
    auto& objects = layer.GetObjectList();
    for (int i = objects.GetCount() - 1; i >= 0; --i)
        if (!objects.GetAt(i) || objects.GetAt(i)->GetKind() != CMaterial::kKindText)
            objects.RemoveAndReselect(i);
}

// The layer's image of the pasted depth grown to at least (x + w) x (y + h), never shrunk, then the image
// copied in at (x, y).
template <class TTiles, class TImage>
void PlaceImage(CLayer& layer, TTiles& tiles, const TImage& image, int x, int y)
{
    const int w = std::max(tiles.Width(), x + image.Width());
    const int h = std::max(tiles.Height(), y + image.Height());
    if (w != tiles.Width() || h != tiles.Height()) {
        if (tiles.Resize(w, h))
            layer.SetSize(w, h);
    }
    if (CDocument* doc = layer.GetOwner())
        doc->FitLayerImages(&layer);
    tiles.CopyImage(x, y, image);
}

// Merge all: every layer that does not stay is removed, from the top down; a layer whose folder went
// moves to top level. Hidden layers stay with preserveInvisible, text layers with preserveText, a folder
// when a member stays for either reason; with preserveText a vector layer keeps only its text objects and
// stays while it has one.
void RemoveMergedLayers(CDocument& doc, bool preserveInvisible, bool preserveText)
{
    const int count = doc.GetLayerCount();
    std::vector<char> stays(size_t(count), 0);
    for (int i = 0; i < count; ++i) {
        CLayer* layer = doc.GetLayer(i);
        bool keep = preserveInvisible && !doc.IsLayerVisible(i);
        if (preserveText && layer->IsText())
            keep = true;
        if (layer->IsFolder()) {
            for (int member : doc.GetFolderContents(i)) {
                const CLayer* m = doc.GetLayer(member);
                if ((preserveInvisible && !m->IsVisible()) ||
                    (preserveText && (m->IsText() || (m->IsVector() && HasTextObject(*m)))))
                    keep = true;
            }
        }
        if (preserveText && layer->IsVector()) {
            KeepOnlyTextObjects(*layer);
            if (layer->GetObjectList().GetCount() > 0)
                keep = true;
        }
        stays[size_t(i)] = keep ? 1 : 0;
    }
    for (int i = count - 1; i >= 0; --i)
        if (!stays[size_t(i)])
            doc.GetLayers().RemoveAndReselect(i);
    for (int i = 0; i < doc.GetLayerCount(); ++i) {
        CLayer* layer = doc.GetLayer(i);
        if (!layer->IsTopLevel() && !doc.FindLayerById(layer->GetParentId()))
            layer->SetParentId(-1);
    }
}

}  // namespace

void CToolController::MergeDown()
{
    RunLayerCommand(
        kLayerCmdWaitCursor | kLayerCmdNeedLayer,
        // A pair the document cannot merge would leave a step that undoes nothing it did.
        [](TLayerCommand& cmd) { return cmd.document->GetLayer(cmd.index - 1) && cmd.document->CanMergeDown(); },
        [](CUndoManager& undo, TLayerCommand& cmd) {
            undo.PushMergeDown(cmd.layer, cmd.index, cmd.document->GetLayer(cmd.index - 1), cmd.index - 1, false,
                               "Merge Down");
        },
        [](TLayerCommand& cmd) {
            cmd.invalidateCaches = cmd.modified = true;
            return cmd.document->MergeDown(cmd.index);
        });
}

void CToolController::MergeFolder()
{
    RunLayerCommand(
        kLayerCmdWaitCursor, nullptr,
        [](CUndoManager& undo, TLayerCommand& cmd) { undo.PushDocument(cmd.document, "Merge Folder", nullptr); },
        [](TLayerCommand& cmd) {
            cmd.invalidateCaches = cmd.modified = true;
            return cmd.document->MergeFolder();
        });
}

void CToolController::MergeAll(bool preserveInvisible, bool preserveText, bool mergeBackground)
{
    RunLayerCommand(
        kLayerCmdWaitCursor, nullptr,
        [](CUndoManager& undo, TLayerCommand& cmd) { undo.PushDocument(cmd.document, "Merge All", nullptr); },
        [&](TLayerCommand& cmd) {
            CDocument* doc = cmd.document;
            TCompositeOptions options;
            options.background = mergeBackground ? DocumentBackground(*doc) : 0u;
            options.excludeText = preserveText;
            koru::CImageTile32 merged;
            if (!merged.Resize(doc->GetWidth(), doc->GetHeight()))
                return false;
            CompositeDocumentToTiles(TCompositorFront(doc), merged, options);
            RemoveMergedLayers(*doc, preserveInvisible, preserveText);
            if (doc->InsertLayerFromImages(0, &merged, nullptr, nullptr))
                doc->SetCurrentLayer(0);
            if (mergeBackground) {
                doc->SetCheckerBg(true);
                doc->SetBgColor(0);
            }
            doc->UpdatePassThroughChains(false);
            cmd.invalidateCaches = cmd.modified = true;
            return true;
        });
}

void CToolController::PasteAsNewLayer(const koru::CImage32* image32, const koru::CImage8* image8,
                                      const koru::CImage1* image1, int x, int y, const std::string& caption)
{
    if (!image32 && !image8 && !image1)
        return;
    // The step goes in once the layer or object exists: it records where it went.
    int objectIndex = -1;
    int newIndex = -1;
    RunLayerCommand(
        kLayerCmdWaitCursor | kLayerCmdNeedLayer | kLayerCmdPushAfter, nullptr,
        [&](CUndoManager& undo, TLayerCommand& cmd) {
            if (objectIndex >= 0)
                undo.PushShape(cmd.index, objectIndex, caption);
            else
                undo.PushLayerAdd(newIndex, cmd.index, caption);
        },
        [&](TLayerCommand& cmd) {
            CDocument* doc = cmd.document;
            if (cmd.layer->IsVector()) {
                const int k = cmd.layer->GetObjectList().GetCount();
                CMaterial* object = doc->AddMaterialToLayer(cmd.layer, k);
                if (!object)
                    return false;
                objectIndex = k;
                object->Params().kind = CMaterial::kKindImage;
                object->SetImage(image32, image8, image1, x, y, doc->GetDpi());
                cmd.updateLayers.push_back(cmd.layer);
                cmd.modified = true;
                return true;
            }
            bool join = false;
            doc->ShouldJoinClipping(join);
            CLayer* layer = image32  ? doc->AddLayer32bpp(newIndex, true, false)
                            : image8 ? doc->AddLayer8bpp(newIndex, true, 0)
                                     : doc->AddLayer1bpp(newIndex, true);
            if (!layer)
                return false;
            CDocument::SetClippingIf(layer, join);
            if (image32)
                PlaceImage(*layer, layer->GetTiles32(), *image32, x, y);
            else if (image8)
                PlaceImage(*layer, layer->GetTiles8(), *image8, x, y);
            else
                PlaceImage(*layer, layer->GetTiles1(), *image1, x, y);
            cmd.updateLayers.push_back(layer);
            return true;
        });
}

namespace {
// Where a paste into doc goes: the clipboard origin when the clipboard came from doc, else (0, 0).
void PasteOrigin(const CDocument* doc, int& x, int& y)
{
    x = 0;
    y = 0;
    if (doc && doc->GetViewOptions())
        doc->GetViewOptions()->GetClipboardOrigin(doc, x, y);
}
}  // namespace

void CToolController::Paste32bpp(const koru::CImage32& image, const std::string& caption)
{
    int x, y;
    PasteOrigin(GetDocument(), x, y);
    PasteAsNewLayer(&image, nullptr, nullptr, x, y, caption);
}

void CToolController::Paste8bpp(const koru::CImage8& image, const std::string& caption)
{
    int x, y;
    PasteOrigin(GetDocument(), x, y);
    PasteAsNewLayer(nullptr, &image, nullptr, x, y, caption);
}

void CToolController::Paste1bpp(const koru::CImage1& image, const std::string& caption)
{
    int x, y;
    PasteOrigin(GetDocument(), x, y);
    PasteAsNewLayer(nullptr, nullptr, &image, x, y, caption);
}

void CToolController::PasteImageAt(const koru::CImage32& image, int x, int y, const std::string& caption)
{
    PasteAsNewLayer(&image, nullptr, nullptr, x, y, caption);
}
