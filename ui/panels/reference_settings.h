#pragma once
// "Reference.ini": the ten reference picture paths, keys "path" and "path2" to "path10", a Qt ini file in
// UTF-8. Empty slots are not written; a file with no slot filled is removed.

#include <QString>

#include <array>

using TReferenceSlots = std::array<QString, 10>;

// The key of slot i (0..9).
QString referenceSettingsKey(int slot);
// Reads the keys present into their slots (others are left as they are); false when the file does not exist.
bool readReferenceSettings(const QString& path, TReferenceSlots& paths);
// Writes the non-empty slots, or removes the file when every slot is empty.
void writeReferenceSettings(const QString& path, const TReferenceSlots& paths);
