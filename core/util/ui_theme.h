#pragma once
// The user interface's dark theme, one value for the process: the main window sets it from the preferences;
// the brush previews pick their colours by it. Off until set.

void SetDarkTheme(bool on);
bool IsDarkTheme();
