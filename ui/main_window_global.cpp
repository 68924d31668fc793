/*
 * Defines the one shared window pointer, null until it is set.
 */
#include "ui/main_window_global.h"

MainWindow* mainWindow = nullptr;
