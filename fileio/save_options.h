#pragma once
// The options and the result of a document save, passed along every save operation.

#include "core/util/progress.h"

#include <QString>

#include <vector>

class CFileStream;

struct TSaveOptions {
    bool useZlib = true;       // tile method: zlib (0) or FastLZ (2)
    bool writeImages = true;   // the layer image chunks are written
    bool writeThumbnail = true;  // the thumbnail chunk is drawn and written (its XML element stays)
    bool changedOnly = false;  // only layers marked changed or new get image chunks
    int errorCode = 0;         // why a save failed
    CFileStream* binaryStream = nullptr;  // an open stream that takes the chunks instead of a file of its own
    TProgressFunc progress = nullptr;
    // Layers of kinds the format has no form for (16-bit, adjustment): written without image, listed here.
    std::vector<QString> skippedLayers;
};
