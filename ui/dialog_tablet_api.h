#pragma once
// The choice of pen-input interface: three pictures with a radio each (modes 1, 2 and 0 from left to
// right), a note that the choice can be made again from the File menu, OK and Cancel.

#include <QDialog>

class MainWindow;
class QButtonGroup;
class QRadioButton;

class DialogTabletAPI : public QDialog {
public:
    static constexpr int kModeCount = 3;

    explicit DialogTabletAPI(QWidget* parent = nullptr);
    // The checked radio's mode; -1 when none is checked.
    int value() const;
    // Checks the mode's radio; none for a value outside 0..2.
    void setValue(int mode);
    QSize sizeHint() const override;
    QRadioButton* radio(int mode) const;

private:
    QButtonGroup* m_group = nullptr;
};

// Runs the dialog over the window's choice; on OK the choice is stored (-1 when no radio is checked) and
// the tablet mode becomes 1, then the choice when one was made. Cancel changes nothing.
void runTabletApiDialog(MainWindow* window);
