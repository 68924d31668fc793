#pragma once
// The texts of the canvas window's save and close questions (trSaveClose), in the interface language; an id
// without a text gives an empty text. 27 and 28 are our own captions, English in every language; 29 to 39 our
// own texts of the PSD save's question.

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
    kSaveClosePsdLeftOut = 29,  // the question's first line; the items 30..38 follow, then 39
    kSaveClosePsdMasking = 30,
    kSaveClosePsdText = 31,
    kSaveClosePsdVector = 32,
    kSaveClosePsdPen = 33,
    kSaveClosePsd16Bit = 34,
    kSaveClosePsd64Bit = 35,
    kSaveClosePsdAdjust = 36,
    kSaveClosePsdFrames = 37,
    kSaveClosePsdEdge = 38,
    kSaveClosePsdProceed = 39,
};
