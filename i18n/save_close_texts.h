#pragma once
// The texts of the canvas window's save and close questions (trSaveClose), in the interface language; an id
// without a text gives an empty text. 27 and 28 are our own captions, English in every language.

#include <QString>

QString trSaveClose(int id);

// Ids of the export messages and titles.
enum : int {
    kSaveCloseFailed = 3,
    kSaveCloseNoMemory = 5,
    kSaveCloseCmykTitle = 8,
    kSaveCloseCmykRefused = 9,
    kSaveCloseDeleteCropped = 10,
    kSaveCloseApngTitle = 15,
    kSaveCloseGifTitle = 16,
    kSaveCloseIcoTooLarge = 17,
    kSaveCloseIcoTitle = 18,
    kSaveCloseTimeLapseTitle = 21,
    kSaveCloseTimeLapseConvert = 22,
    kSaveCloseBase64Title = 27,
    kSaveCloseMp4Title = 28,
};
