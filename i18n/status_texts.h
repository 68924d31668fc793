#pragma once
// Status and kind texts: the base names of new layers by kind, the kind names of shape objects and the
// status-bar hints of the tools. Ids 0 to 36; any other id gives an empty text.

#include <QString>

enum : int {
    kStatusLayer = 0,
    kStatusPaste = 1,
    kStatusFolder = 2,
    kStatusFrame = 3,
    kStatusMask = 4,
    kStatusStencil = 5,
    // The kind names of shape objects.
    kStatusKindRect = 6,
    kStatusKindEllipse = 7,
    kStatusKindPolygon = 8,
    kStatusKindLine = 9,
    kStatusKindFrame = 10,
    kStatusKindRectFrame = 11,  // an empty word
    kStatusKindStroke = 12,
    kStatusReasonFolder = 36,  // the brush's reason after the hidden, locked, processed and kind reasons
    kStatusTextCount = 37,
};

// The text of the id in the interface language.
QString trStatus(int id);
// The entry the document model calls: trStatus of the id.
QString textStatusW(int id);
