#pragma once
// One open document as the application core keeps it: the document, its history and its auto-save id.
// The application core owns the document and the history of its holders.

#include <cstdint>

class CDocument;
class CUndoManager;

struct TDocumentHolder {
    CDocument* document = nullptr;
    CUndoManager* undo = nullptr;
    // 0 when the holder is made; a canvas that makes its own holder sets the current time in whole
    // seconds since 1970 (kept above the ids already in use), a canvas restored from an auto-save the number
    // of its folder. 64 bits: the seconds pass the 32-bit range in 2038.
    int64_t autoSaveId = 0;
};
