#pragma once
// The program's Qt application: a QApplication that also hands tablet proximity to the main window. The
// tablet state's proximity flags are the input filter's (CInputEventFilter); before the main window is
// stored, proximity events are consumed and change nothing.

#include <QApplication>

class MainWindow;

class TabletApplication : public QApplication {
public:
    TabletApplication(int& argc, char** argv);

    void setMainWindow(MainWindow* window) { m_mainWindow = window; }
    MainWindow* mainWindow() const { return m_mainWindow; }

protected:
    bool event(QEvent* event) override;

private:
    MainWindow* m_mainWindow = nullptr;
};
