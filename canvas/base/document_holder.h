#pragma once
// One open document as the application core keeps it: the document, its history and its auto-save id.
// The application core owns the document and the history of its holders.

class CDocument;
class CUndoManager;

struct TDocumentHolder {
    CDocument* document = nullptr;
    CUndoManager* undo = nullptr;
    // 0 when the holder is made; a canvas that makes its own holder sets the current time in whole
    // seconds since 1970, a canvas restored from an auto-save the number of its folder.
    int autoSaveId = 0;
};
