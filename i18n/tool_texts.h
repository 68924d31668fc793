#pragma once
// Texts of the tool table that the auto-save shows: ids 130 to 133; any other id gives an empty text.

#include <QString>

enum : int {
    kToolAutoSaving = 130,
    kToolAutoSaveDone = 131,
    kToolAutoSaveDisabled = 132,
    kToolRecoverAutoSave = 133,
};

// The text of the id in the interface language.
QString trTool(int id);
// The status text of an auto-save whose packed file or backup could not be written (the old files stay).
QString trAutoSaveFailed();
