#pragma once
// The tool table: tool names and tips, tool options, dock titles and the tool messages, in the interface
// language; an id without a text gives an empty text.

#include <QString>

enum : int {
    kToolAlreadyOpened = 52,
    kToolAutoSaving = 130,
    kToolAutoSaveDone = 131,
    kToolAutoSaveDisabled = 132,
    kToolRecoverAutoSave = 133,
};

// The text of the id in the interface language. The message "%1 is already opened, proceed?" comes with
// LanguageManager::messageArg in place of "%1"; other texts keep their "%1" for the caller.
QString trTool(int id);
// The status text of an auto-save whose packed file or backup could not be written (the old files stay);
// English in every language.
QString trAutoSaveFailed();
