#pragma once
// "Reference.ini": the ten reference picture paths, keys "path" and "path2" to "path10", a Qt ini file in
// UTF-8. Empty slots are not written; a file with no slot filled is removed.

#include <QString>

#include <array>

using TReferenceSlots = std::array<QString, 10>;

// The key of slot i (0..9).
QString referenceSettingsKey(int slot);
// Reads the keys present into their slots (others are left as they are); false when the file does not exist
// and when the ini guard refuses it (the file is then set aside, unread).
bool readReferenceSettings(const QString& path, TReferenceSlots& paths);
// Writes the non-empty slots, or removes the file when every slot is empty; a refused file is set aside
// first (nothing is written when it cannot be).
void writeReferenceSettings(const QString& path, const TReferenceSlots& paths);
