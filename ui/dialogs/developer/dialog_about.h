#pragma once
// The About dialog: the program's name and version, and OK.

#include <QDialog>

class DialogAbout : public QDialog {
public:
    explicit DialogAbout(QWidget* parent = nullptr);
};
