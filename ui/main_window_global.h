#pragma once
// The main window as dialogs reach it: the main window sets the pointer when it is constructed; it is null
// until then (and in tests).

class QMainWindow;

extern QMainWindow* mainWindow;
