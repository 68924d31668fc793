#pragma once
// The "Debug Log" window: nine information lines, the log, "Clear", "Information" and the "Add Log" and
// "Add WM Log" switches; and the debug dialog with its dump button. Non-modal; closing them only hides them.

#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class WidgetCanvas;

class DialogDebug : public QDialog {
public:
    static constexpr int kInfoLines = 9;

    explicit DialogDebug(QWidget* parent = nullptr);

    // Line index 0..8; other indices are ignored.
    void setInfo(int index, const QString& text);
    void setInfoText(int index, const QString& text) { setInfo(index, text); }
    QString info(int index) const;
    // One line per call.
    void appendLog(const QString& text);
    QString logText() const;
    bool isAddLog() const;
    bool isAddWmLog() const;
    QCheckBox* addLogBox() const { return m_addLog; }
    QCheckBox* addWmLogBox() const { return m_addWmLog; }
    QPushButton* clearButton() const { return m_clear; }
    QPushButton* informationButton() const { return m_information; }

    void onClear();
    // The primary screen's logical dots per inch and the UI scale.
    void onInfo();
    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QLabel* m_info[kInfoLines] = {};
    QPlainTextEdit* m_log = nullptr;
    QCheckBox* m_addLog = nullptr;
    QCheckBox* m_addWmLog = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_information = nullptr;
};

// The debug dialog: "Show Img/Copy" dumps the current layer's images and dirty grid (while dumping is on)
// and opens the debug folder; the other two buttons do nothing.
class DialogDebug2 : public QDialog {
public:
    explicit DialogDebug2(QWidget* parent = nullptr);

    // The canvas "Show Img/Copy" works on: the main window's current canvas unless replaced.
    void setCanvasSource(std::function<WidgetCanvas*()> source) { m_canvasSource = std::move(source); }
    void onButton0();
    void onButton1() {}
    void onButton2() {}
    QPushButton* showButton() const { return m_show; }
    QSize sizeHint() const override;

private:
    std::function<WidgetCanvas*()> m_canvasSource;
    QPushButton* m_show = nullptr;
};
