// The command slots whose commands come later: each does nothing yet.

#include "ui/main_window.h"

// File
void MainWindow::onFileNew() {}
void MainWindow::onFileNewClip() {}
void MainWindow::onFileMRU0() {}
void MainWindow::onFileMRU1() {}
void MainWindow::onFileMRU2() {}
void MainWindow::onFileMRU3() {}
void MainWindow::onFileMRU4() {}
void MainWindow::onFileMRU5() {}
void MainWindow::onFileMRU6() {}
void MainWindow::onFileMRU7() {}
void MainWindow::onFileMRUFolder0() {}
void MainWindow::onFileMRUFolder1() {}
void MainWindow::onFileMRUFolder2() {}
void MainWindow::onFileMRUFolder3() {}
void MainWindow::onFileMRUFolder4() {}
void MainWindow::onFileMRUFolder5() {}
void MainWindow::onFileMRUFolder6() {}
void MainWindow::onFileMRUFolder7() {}
void MainWindow::onFileOpenAsLayer() {}
void MainWindow::onFileAutoBackup() {}
void MainWindow::onFileSave() {}
void MainWindow::onFileSaveAs() {}
void MainWindow::onFileSaveAsDate() {}
void MainWindow::onFileExport() {}
void MainWindow::onFileExportCMYK() {}
void MainWindow::onFileExportICO() {}
void MainWindow::onFileExportBase64() {}
void MainWindow::onFileExportAGIF() {}
void MainWindow::onFileExportAPNG() {}
void MainWindow::onFileExportMP4() {}
void MainWindow::onFileLapseBegin() {}
void MainWindow::onFileLapseEnd() {}
void MainWindow::onFileRasterize() {}
void MainWindow::onFileSerial() {}
void MainWindow::onFilePrint() {}
void MainWindow::onFileEnv() {}
void MainWindow::onFileEnvBrush() {}
void MainWindow::onFileClose() {}
// Edit: main_window_edit.cpp
// Layer: main_window_layer.cpp
// Select: main_window_select.cpp
// Color: main_window_color.cpp
// Brush
// Window: main_window_docks.cpp
// Help
