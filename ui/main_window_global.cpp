#include "ui/main_window_global.h"

QMainWindow* mainWindow = nullptr;
