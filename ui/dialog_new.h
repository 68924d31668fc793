#pragma once
// The new-image dialog in its least form: exec is Rejected at once, so New acts as cancelled.

#include <QDialog>
#include <QString>

class MainWindow;
class QSettings;
class WidgetCanvas;

class DialogNew : public QDialog {
public:
    explicit DialogNew(QWidget* parent = nullptr) : QDialog(parent) {}
    int exec() override { return QDialog::Rejected; }
};

// Runs DialogNew; the new canvas (not yet in the document area), or null when cancelled.
WidgetCanvas* runNewImageDialog(MainWindow* window, QSettings* settings, const QString& historyPath);
