#pragma once
// The options and results of reading a document.

#include <QString>

#include <cstdint>
#include <vector>

#include "core/util/reason.h"
#include "objects/base/material.h"

// How long one layer took to read.
struct TLayerLoadTime {
    int64_t ms = 0;
    QString name;
};

struct TLoadOptions {
    bool merge = false;           // add the file's layers to the document; canvas settings stay
    bool reuseLayers = false;     // find each layer by id and set its properties and pixels again
    bool loadPixels = true;       // read the layers' image chunks
    bool refreshDerived = true;   // rebuild what derives from the pixels after they are read
    bool visibleOnly = false;     // pixels only for visible layers

    int noCreateTime = 0;         // 1: no "CreateTime", or the canvas settings were not read
    int64_t createTime = 0;
    int64_t revision = 0;         // the file's "rev" (full loads)
    std::vector<QString> missingChunks;  // layers whose image data is missing or damaged
    std::vector<TLayerLoadTime> layerTimes;
    TReason error;                // why a read failed: what in the file is wrong (kReasonKvp...)

    void Free()
    {
        missingChunks.clear();
        layerTimes.clear();
    }
};

// What ReadDocumentHeader reports.
struct TDocumentHeader {
    int width = 1;
    int height = 1;
    int dpi = 600;
    int layerCount = 0;
    std::vector<TComicPageParams> pageGuides;  // the comic page guides of the vector layers, in order
};
