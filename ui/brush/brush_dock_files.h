#pragma once
// What the brush dock makes of files: tip pictures and scripts copied into their folders under a free
// name, bitmap and script brushes made from them, the timed trial of a dropped script, and the kind of a
// dropped file by its suffix.

#include <QString>

class CBrushInfo;

// A dropped file by its lower-case suffix: "png"/"kvp" a tip picture, "kvb" a brush, "bs" a script.
enum class EBrushDropKind { kNone, kTip, kBrush, kScript };
EBrushDropKind brushDropKindOf(const QString& path);

// True for a picture that loads or a document whose packed header reads.
bool isUsableTipFile(const QString& path);
// The source copied into the tip folder (or the script folder) as "<seconds since 1970>_<file name>",
// with "_2", "_3" ... before the suffix when that name is taken; baseName gets the source's name up to its
// first point. The new file name, or empty when the copy failed (nothing is left behind).
QString copyImageToTipFolder(const QString& path, QString& baseName);
QString copyScriptToScriptFolder(const QString& path, QString& baseName);

// A bitmap brush of the tip file (minimum 0.8, size and base size 70).
void makeBitmapBrush(CBrushInfo& brush, const QString& tipFile, const QString& name);
// A script brush of the script file (minimum 0.8, size and base size 70).
void makeScriptBrush(CBrushInfo& brush, const QString& scriptFile, const QString& name);

// The trial of a script before it becomes a brush: main once in a private engine of the script host, then
// the sample stroke; either taking more than a second (or running past the host's time limit) is too slow.
struct TScriptTrial {
    enum EResult { kPassed, kTooSlow, kFailed };
    EResult result = kPassed;
    QString error;  // the engine's error text for kFailed
};
TScriptTrial tryBrushScript(const QString& path);
// The time beyond which a trial step counts as too slow.
constexpr int64_t kScriptTrialLimitMs = 1000;
