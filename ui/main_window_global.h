#pragma once
// The main window as every part of the user interface reaches it: the newest MainWindow sets the pointer
// when it is constructed and clears it when destroyed; null until then (and in tests without one).

class MainWindow;

extern MainWindow* mainWindow;
