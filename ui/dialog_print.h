#pragma once
// The print dialog in its least form: exec is Rejected at once, so Print acts as cancelled.

#include <QDialog>

class MainWindow;
class WidgetCanvas;

class DialogPrint : public QDialog {
public:
    explicit DialogPrint(QWidget* parent = nullptr) : QDialog(parent) {}
    int exec() override { return QDialog::Rejected; }
};

// Runs DialogPrint for the canvas and prints its merged image when accepted.
void runPrintDialog(MainWindow* window, WidgetCanvas* canvas);
