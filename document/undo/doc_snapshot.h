#pragma once
// What undo keeps of a document: a settings-only copy, one layer snapshot per covered layer, the current
// selection's mask and index, the current layer index and the snap ruler. It covers every layer (Capture), a list of
// layers (CaptureLayers, CaptureLayerTiles) or a run of consecutive layers (CaptureRange).

#include <cstdint>
#include <memory>
#include <vector>

#include "core/image/rect.h"
#include "core/util/progress.h"
#include "document/undo/layer_snapshot.h"
#include "tools/base/snap.h"

class CDocument;

struct TDocSnapshot {
    TDocSnapshot();
    ~TDocSnapshot();
    TDocSnapshot(const TDocSnapshot&) = delete;
    TDocSnapshot& operator=(const TDocSnapshot&) = delete;

    // Each capture first deletes what the snapshot held. Layer indices must be valid; false when some
    // image snapshot ran out of memory (IsComplete).
    // Every layer in full form, the selection, the current index and the snap ruler; progress per layer.
    bool Capture(CDocument& source, TProgressFunc progress);
    // The listed layers in full form, the selection with keepSelection.
    bool CaptureLayers(CDocument& source, const std::vector<int>& indices, bool keepSelection);
    // The listed layers in rectangle form (canvas pixels); no selection.
    bool CaptureLayerTiles(CDocument& source, const std::vector<int>& indices, const TRect& rect, bool keepWork);
    // Layers first..last in full form; none when last < first.
    bool CaptureRange(CDocument& source, int first, int last);

    // Nothing, false, unless Capture took the document, the layers and the selection: the document takes
    // the recorded settings and size with that many new layers, each restored, then the selection, the snap
    // ruler and the current layer. The kept selection goes back into its recorded index, which becomes
    // current; the other selections keep their masks where they have the restored canvas size (the
    // others come back empty).
    bool Restore(CDocument& target, TProgressFunc progress);
    // Entry i onto the layer at indices[i] (full restore), then the selection when one was taken.
    bool RestoreLayers(CDocument& target, const std::vector<int>& indices);
    // Entry i onto the layer at indices[i] (rectangle restore).
    bool RestoreLayerTiles(CDocument& target, const std::vector<int>& indices);
    // Entry i onto the layer at first + i (full restore).
    bool RestoreRange(CDocument& target, int first);

    // Every buffer the snapshot owns, in bytes: the document copy, the selection stream, every layer snapshot.
    int64_t GetSize() const;
    // Every snapshot it holds got the memory it needed.
    bool IsComplete() const;
    void Free();

    std::unique_ptr<CDocument> document;  // the settings copy
    std::vector<std::unique_ptr<TLayerSnapshot>> layers;
    int mode = TTileSnapshot::kModeFastLZ;
    int layerCount = 0;
    int currentIndex = -1;  // full form only
    std::unique_ptr<TTileSnapshot> selection;
    int selectionWidth = 0;
    int selectionHeight = 0;
    int selectionState = 0;
    int selectionIndex = 0;  // the current selection's index when captured
    CSnapRuler snapRuler;  // holds no state yet, so copying it is a no-op

private:
    // Frees, then the settings copy of source.
    void Begin(const CDocument& source);
    bool CaptureSelection(const CDocument& source);
    bool RestoreSelection(CDocument& target);
    // Entry i onto indices[i]; tiles picks the rectangle restore.
    bool RestoreOnto(CDocument& target, const std::vector<int>& indices, bool tiles);
};
