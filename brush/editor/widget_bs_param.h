#pragma once
// The script editor's parameter column: the language the script sees, the width slider, one row per
// script parameter (a slider, or a check box for a 0..1 switch) and the debug-log lines of the last test
// run. A press or release of a slider and a click of a check box write the values into the target brush
// and ask for a test run; dragging only updates the value labels.

#include <QWidget>

class CBrushInfo;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QSlider;

class WidgetBSParam : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRows = 10;

    explicit WidgetBSParam(QWidget* parent = nullptr);

    // The record the controls write into when they change (not owned; null writes nothing).
    void SetTarget(CBrushInfo* brush) { m_target = brush; }

    void SetBrush(const CBrushInfo& brush);
    void UpdateValueLabels();
    void WriteBrush(CBrushInfo& brush) const;
    void SetControlsEnabled(bool enabled);
    // The debug-log view's lines, each followed by "\n".
    void SetLogLines(const QStringList& lines);

    // Children, for the dialog and tests.
    QLabel* LanguageLabel() const { return m_language; }
    QSlider* WidthSlider() const { return m_widthSlider; }
    QLabel* WidthValue() const { return m_widthValue; }
    QLabel* Caption(int i) const { return m_rows[i].caption; }
    QSlider* Slider(int i) const { return m_rows[i].slider; }
    QCheckBox* CheckBox(int i) const { return m_rows[i].check; }
    QLabel* ValueLabel(int i) const { return m_rows[i].value; }
    QPlainTextEdit* LogView() const { return m_log; }

signals:
    // The controls' values are in the target: the editor runs its test stroke without reloading.
    void paramsChanged();

public slots:
    void onControlChanging();
    void onControlChanged();

private:
    struct TRow {
        QLabel* caption = nullptr;
        QSlider* slider = nullptr;
        QCheckBox* check = nullptr;
        QLabel* value = nullptr;
    };

    QLabel* m_language = nullptr;
    QLabel* m_widthLabel = nullptr;
    QSlider* m_widthSlider = nullptr;
    QLabel* m_widthValue = nullptr;
    TRow m_rows[kRows];
    QPlainTextEdit* m_log = nullptr;
    CBrushInfo* m_target = nullptr;
};
