// The command slots live by menu: File main_window_file.cpp, Edit main_window_edit.cpp, Layer
// main_window_layer.cpp, Select main_window_select.cpp, Color main_window_color.cpp, Filter
// main_window_filter.cpp, View and Animation main_window_view.cpp, Brush main_window_brush.cpp, Window
// main_window_docks.cpp, Help main_window_help.cpp.

#include "ui/main_window.h"
