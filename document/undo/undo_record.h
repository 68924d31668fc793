#pragma once
// One side of one undo step: its kind, caption and what it keeps of the document.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/image/point.h"
#include "core/image/rect.h"
#include "core/tile/tiled_image.h"
#include "document/layer_props.h"
#include "document/undo/tile_snapshot.h"
#include "objects/base/material.h"
#include "objects/base/pen_strokes.h"

// The step kind, 0..45. Kinds 11, 34, 35, 36, 38 and 44 are never recorded.
using TUndoKind = int;

enum : TUndoKind {
    kUndoDocument = 0,
    kUndoDpi = 1,
    kUndoBackground = 2,
    kUndoCanvasRotate = 3,
    kUndoPixels32 = 4,
    kUndoPixels8 = 5,
    kUndoPixels1 = 6,
    kUndoSelection = 7,
    kUndoPixels64 = 8,
    kUndoMaskPixels = 9,
    kUndoLayer = 10,
    kUndoLayerFlip = 12,
    kUndoFolder = 13,
    kUndoLayers = 14,
    kUndoLayersTiles = 15,
    kUndoLiquify = 16,
    kUndoLiquifyDone = 17,
    kUndoLayerAdd = 18,
    kUndoLayerDelete = 19,
    kUndoLayerInsert = 20,
    kUndoLayerInserts = 21,
    kUndoLayerMask = 22,
    kUndoRemoveMask = 23,
    kUndoMergeDown = 24,
    kUndoLayerProps = 25,
    kUndoLayersProps = 26,
    kUndoLayerMaskEnable = 27,
    kUndoLayerVisible = 28,
    kUndoCombineInFolder = 29,
    kUndoLayerMove = 30,
    kUndoLayersMove = 31,
    kUndoVector = 32,
    kUndoShape = 33,
    kUndoMoveVector = 37,
    kUndoAddMaterial = 39,
    kUndoDeleteMaterial = 40,
    kUndoMaterialEdit = 41,
    kUndoMaterialOrder = 42,
    kUndoPenStroke = 43,
    kUndoMaterialState = 45,
    kUndoKindCount = 46
};

// True for the kinds a push can record.
bool IsRecordedUndoKind(TUndoKind kind);

struct TLayerSnapshot;
struct TDocSnapshot;

// How a record frees and measures the layer and document snapshots it owns. The snapshot code installs these
// (InstallUndoSnapshotOps) before it gives a record a snapshot; until then no record holds one.
using TLayerSnapshotFreeFunc = void (*)(TLayerSnapshot* snapshot);
using TLayerSnapshotSizeFunc = int64_t (*)(const TLayerSnapshot& snapshot);
using TLayerSnapshotCompleteFunc = bool (*)(const TLayerSnapshot& snapshot);
using TDocSnapshotFreeFunc = void (*)(TDocSnapshot* snapshot);
using TDocSnapshotSizeFunc = int64_t (*)(const TDocSnapshot& snapshot);
using TDocSnapshotCompleteFunc = bool (*)(const TDocSnapshot& snapshot);

struct TUndoSnapshotOps {
    std::atomic<TLayerSnapshotFreeFunc> freeLayer{nullptr};
    std::atomic<TLayerSnapshotSizeFunc> layerSize{nullptr};
    std::atomic<TLayerSnapshotCompleteFunc> layerComplete{nullptr};
    std::atomic<TDocSnapshotFreeFunc> freeDoc{nullptr};
    std::atomic<TDocSnapshotSizeFunc> docSize{nullptr};
    std::atomic<TDocSnapshotCompleteFunc> docComplete{nullptr};
};

TUndoSnapshotOps& GetUndoSnapshotOps();
void InstallUndoSnapshotOps(TLayerSnapshotFreeFunc freeLayer, TLayerSnapshotSizeFunc layerSize,
                            TLayerSnapshotCompleteFunc layerComplete, TDocSnapshotFreeFunc freeDoc,
                            TDocSnapshotSizeFunc docSize, TDocSnapshotCompleteFunc docComplete);

struct TLayerSnapshotDelete {
    void operator()(TLayerSnapshot* snapshot) const;
};
struct TDocSnapshotDelete {
    void operator()(TDocSnapshot* snapshot) const;
};

// Bytes a layer or document snapshot holds, by the installed size functions; 0 for null.
int64_t GetSnapshotSize(const TLayerSnapshot* snapshot);
int64_t GetSnapshotSize(const TDocSnapshot* snapshot);

struct TUndoRecord {
    TUndoRecord() = default;
    ~TUndoRecord() = default;
    TUndoRecord(const TUndoRecord&) = delete;
    TUndoRecord& operator=(const TUndoRecord&) = delete;

    // Back to the constructed state: every owned object deleted, the caption and the vectors emptied with
    // their memory, every value 0 and the record valid, so that a step fills an empty record.
    void Free();
    // kind, caption, rect, the eight ints and the eight numbers of src.
    void CopyValuesFrom(const TUndoRecord& src);
    // False when the step was marked invalid or one of its snapshots did not get its memory: applying it
    // would restore a partial state.
    bool IsValid() const;
    void MarkInvalid() { invalid = true; }
    // Bytes held by the snapshots and buffers the record owns: the frame image's tiles, the stream capacity of
    // every tile snapshot, the layer and document snapshots, the pen stroke's points and the vectors.
    int64_t GetMemorySize() const;

    int kind = 0;
    std::string caption;
    std::unique_ptr<koru::CImageTile32> frameImage;  // kinds 39, 40
    TRect rect;
    std::unique_ptr<TTileSnapshot> snap64;
    std::unique_ptr<TTileSnapshot> snap32;
    std::unique_ptr<TTileSnapshot> snapMask;  // a layer mask's 16-bit image
    std::unique_ptr<TTileSnapshot> snap8;     // an 8-bit layer or a selection mask
    std::unique_ptr<TTileSnapshot> snap1;
    std::unique_ptr<TDocSnapshot, TDocSnapshotDelete> docSnap;
    std::unique_ptr<TLayerSnapshot, TLayerSnapshotDelete> layerSnap;
    std::unique_ptr<TLayerSnapshot, TLayerSnapshotDelete> layerSnap2;  // the lower layer of a merge down
    std::unique_ptr<CMaterial> material;
    std::unique_ptr<TLayerProps> layerProps;
    std::unique_ptr<TMaterialParams> materialProps;
    std::unique_ptr<std::array<int, 3>> edgeEffect;  // kind, width, strength
    std::unique_ptr<TPenStroke> penStroke;
    std::vector<TLayerProps> propsList;
    int index = 0;
    int value1 = 0;
    int value2 = 0;
    int value3 = 0;
    int value4 = 0;
    int value5 = 0;
    int value6 = 0;
    int value7 = 0;
    double num0 = 0.0;
    double num1 = 0.0;
    double num2 = 0.0;
    double num3 = 0.0;
    double num4 = 0.0;
    double num5 = 0.0;
    double num6 = 0.0;
    double num7 = 0.0;
    std::vector<int> intList;
    std::vector<int> idList;
    std::vector<TPointD> points;
    int frameAttr = 0;
    int selState = 0;
    int rotateCode = 0;
    bool invalid = false;
};
