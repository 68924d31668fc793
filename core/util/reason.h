#pragma once
// The reason a file was refused or could not be written, and the notices of a reading, as records: which
// text (an id of the reason table, which the interface words in its language, i18n/reason_texts.h) and the
// numbers and names that fill its %1, %2... The English text, made where the reason is, stays beside them
// for logs, tests and callers without an interface.

#include <QString>
#include <QStringList>

struct TReason {
    int id = 0;         // kReason...; 0 for none
    QStringList args;   // what fills %1, %2... of the text, in order
    QString english;    // the text in English

    bool IsEmpty() const { return id == 0 && english.isEmpty(); }
    void Clear() { *this = TReason(); }
    bool operator==(const TReason& other) const
    {
        return id == other.id && args == other.args && english == other.english;
    }
    bool operator!=(const TReason& other) const { return !(*this == other); }
};

// The reason id whose English text is format, its %n filled with args.
TReason MakeReason(int id, const char* format, const QStringList& args = QStringList());
// format with every %1..%9 replaced by the argument of that place, in one pass (an argument's own "%1" stays
// as it is); a %n without its argument stays.
QString FillReasonArgs(const QString& format, const QStringList& args);

// A failed call's reason into out (when given); false, for the caller to return.
inline bool FailWith(TReason* out, const TReason& reason)
{
    if (out)
        *out = reason;
    return false;
}
// ok, with the English text of why into text (when given) when ok is false: the text form of a call that
// gives a record.
inline bool EnglishOnFailure(bool ok, const TReason& why, QString* text)
{
    if (!ok && text)
        *text = why.english;
    return ok;
}

// How a caller words a reason: ReasonEnglish, or the interface's wording in its language.
using TReasonWords = QString (*)(const TReason&);
inline QString ReasonEnglish(const TReason& reason) { return reason.english; }

// The joints of reasons put together, words of their own.
constexpr const char* kReasonBecauseText = "%1: %2";  // a message, then why
constexpr const char* kReasonThenText = "%1. %2";     // a sentence without its full stop, then the next
constexpr const char* kReasonListText = ", ";         // between the items of a list
constexpr const char* kReasonSentencesText = "%1 %2"; // a sentence, then the next

// The ids of the reason table, in groups: the joints, the pictures (core/image/picture_file.cpp), the
// system's reasons of a failed write (core/util/file_error.cpp), the PSD reader (fileio/psd_reader.h), the
// APNG reader (fileio/apng_reader.h) and the packed document reader (fileio/packed_document.h). A new
// reason takes the next free id of its group, here and in the table (i18n/reason_texts.cpp).
enum : int {
    kReasonBecause = 1,
    kReasonThen = 2,
    kReasonList = 3,
    kReasonSentences = 4,

    kReasonPictureCannot = 100,
    kReasonPictureNotOpened = 101,
    kReasonPictureEmpty = 102,
    kReasonPictureEndsEarly = 103,
    kReasonPictureUnknownFormat = 104,
    kReasonPictureNoSize = 105,
    kReasonPictureDecoder = 106,
    kReasonPictureOtherKind = 107,
    kReasonPictureOtherKindAny = 108,
    kReasonPictureTooWide = 109,
    kReasonPictureTooMany = 110,
    kReasonPictureDecodesLarger = 111,
    kReasonPictureEndsEarlyNotice = 112,
    kReasonPictureBmpDepth = 113,
    kReasonPictureBmpPlanes = 114,
    kReasonPictureBmpPalette = 115,
    kReasonPictureBmpHeader = 116,
    kReasonPicturePsdHere = 117,
    kReasonPicturePsd = 118,
    kReasonPictureTiffHere = 119,
    kReasonPictureTiffRgb = 120,
    kReasonPictureTiff = 121,
    kReasonPictureNoMemory = 122,

    kReasonFileNoFolder = 200,
    kReasonFileNotFolder = 201,
    kReasonFilePermission = 202,
    kReasonFileReadOnly = 203,
    kReasonFileNoSpace = 204,
    kReasonFileFolderNamed = 205,
    kReasonFileNameTooLong = 206,
    kReasonFileSystem = 207,

    kReasonPsdNotValid = 300,
    kReasonPsdNotPsd = 301,
    kReasonPsdLargeDocument = 302,
    kReasonPsdDepth = 303,
    kReasonPsdLab = 304,
    kReasonPsdDuotone = 305,
    kReasonPsdMultichannel = 306,
    kReasonPsdMode = 307,
    kReasonPsdZip = 308,
    kReasonPsdDamaged = 309,
    kReasonPsdCut = 310,
    kReasonPsdTooManyLayers = 311,
    kReasonPsdMemory = 312,
    kReasonPsdUnreadable = 313,
    kReasonPsdKept = 314,
    kReasonPsdExtraBytes = 315,
    kReasonPsdExtraByte = 316,
    kReasonPsdLeftOut = 317,
    kReasonPsdMayDiffer = 318,
    kReasonPsdAdjustments = 319,
    kReasonPsdEffects = 320,
    kReasonPsdBlendModes = 321,
    kReasonPsdVectorMasks = 322,
    kReasonPsdMaskDensity = 323,
    kReasonPsdMaskFeather = 324,
    kReasonPsdFillOpacity = 325,
    kReasonPsdKnockout = 326,
    kReasonPsdBlendingRanges = 327,
    kReasonPsdSpotChannels = 328,

    kReasonApngInterlaced = 400,
    kReasonApngDamaged = 401,
    kReasonApngSequence = 402,
    kReasonApngLateControl = 403,
    kReasonApngRepeatedControl = 404,
    kReasonApngExtraFrames = 405,
    kReasonApngDataMemory = 406,
    kReasonApngSize = 407,
    kReasonApngPixelFormat = 408,
    kReasonApngImageMemory = 409,
    kReasonApngFrameOutside = 410,
    kReasonApngFrameMemory = 411,
    kReasonApngNoHeader = 412,
    kReasonApngNotPng = 413,
    kReasonApngBudget = 414,
    kReasonApngNoFrame = 415,

    kReasonKvpNotOpened = 500,
    kReasonKvpShort = 501,
    kReasonKvpNotPacked = 502,
    kReasonKvpReserved = 503,
    kReasonKvpXmlPastEnd = 504,
    kReasonKvpXmlTooLarge = 505,
    kReasonKvpNoTempFolder = 506,
    kReasonKvpUnreadable = 507,
    kReasonKvpTempXml = 508,
    kReasonKvpXmlUnreadable = 509,
    kReasonKvpXmlMemory = 510,
    kReasonKvpSize = 511,
    kReasonKvpXmlEmpty = 512,
    kReasonKvpXmlNested = 513,
    kReasonKvpXmlLine = 514,
    kReasonKvpImageDamaged = 515,
    kReasonKvpMaskDamaged = 516,
};
