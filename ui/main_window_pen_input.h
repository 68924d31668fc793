#pragma once
// The main window and its current canvas as the pen-input handler drives them.

// Points the process's pen-input handler at the newest main window (through the global pointer, so a
// destroyed window is never reached).
void InstallMainWindowPenInput();
