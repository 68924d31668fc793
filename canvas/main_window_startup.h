#pragma once
// The values the main window sets once when it is built, before any canvas exists; the test harness calls
// the same with a locale of its choice.

#include <QString>

// The script language code from the interface locale ("en", "ja", ...) and the curve ruler's icons. The
// brush-script folder follows the data folder (CAppContext). True when every icon was read.
bool ApplyMainWindowStartup(const QString& localeName);
