#pragma once
// The brush-script editor: a non-modal dialog in which a script is written, loaded (from the current
// brush, a file, a drop or the samples), test-run on the preview stroke, tuned through its parameters
// and saved. It runs its own script brush, whose script is the temporary file "_bs_editor.tmp" of the
// brush-script folder, on a private engine of each run; the current brush is never changed.
//
// Files are never left half-written: the temporary file and a saved copy are written beside and renamed
// over. A file that cannot be read or written changes nothing and is reported in red in the status label
// (Save-as: in a message box). A script error or time-out is shown in red. User-interface thread only.

#include <QDialog>
#include <QRect>
#include <functional>

#include "brush/base/brush_info.h"
#include "core/image/display_image.h"

class CodeEditor;
class HighlighterBS;
class QAction;
class QLabel;
class QMenu;
class QPushButton;
class WidgetBSParam;

// The preview of the test stroke: a display image the size of the widget, painted at (0, 0).
class WidgetBS : public QWidget {
    Q_OBJECT
public:
    explicit WidgetBS(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    koru::CImageView& Image() { return m_image; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    koru::CImageView m_image;
};

// The dialog's questions and file choosers; tests replace them.
struct TDialogBSPrompts {
    // OK / Cancel with an empty title; true for OK.
    std::function<bool(QWidget* parent, const QString& text)> ask;
    // The chosen file, empty when cancelled.
    std::function<QString(QWidget* parent, const QString& title, const QString& folder, const QString& filter)> openFile;
    std::function<QString(QWidget* parent, const QString& title, const QString& folder, const QString& filter)> saveFile;
    // A failure the user must see.
    std::function<void(QWidget* parent, const QString& text)> warn;
    // Shows the menu at the mouse cursor.
    std::function<void(QMenu* menu)> popup;
};
// The platform dialogs.
TDialogBSPrompts DefaultDialogBSPrompts();

// The setting that keeps the folder of the last opened or saved script.
inline constexpr const char* kSettingBsEditorFolder = "main/bsEditorFolder";

class DialogBS : public QDialog {
    Q_OBJECT
public:
    explicit DialogBS(QWidget* parent = nullptr);
    ~DialogBS() override;

    QSize sizeHint() const override;
    void SetPrompts(const TDialogBSPrompts& prompts) { m_prompts = prompts; }

    // Enables the sample button, and the Import-brush button when the current brush is a script brush.
    void RefreshButtons();
    void updateForCurrentBrush() { RefreshButtons(); }

    // Parts, for the main window and tests.
    CodeEditor* Editor() const { return m_editor; }
    WidgetBS* Preview() const { return m_preview; }
    QLabel* StatusLabel() const { return m_status; }
    WidgetBSParam* ParamPanel() const { return m_param; }
    HighlighterBS* Highlighter() const { return m_highlighter; }
    QPushButton* SampleButton() const { return m_sampleButton; }
    QPushButton* ImportBrushButton() const { return m_importBrushButton; }
    QPushButton* ImportFileButton() const { return m_importFileButton; }
    QPushButton* SaveAsButton() const { return m_saveAsButton; }
    QPushButton* ExecuteButton() const { return m_execButton; }
    QAction* SampleAction(int index) const { return m_sampleActions[index]; }
    const CBrushInfo& Brush() const { return m_brush; }
    // Whether the status label shows an error (red).
    bool StatusIsError() const { return m_statusError; }

    // Loads a script file into the editor, copies it to the temporary file and test-runs it. A file that
    // cannot be read, or a temporary file that cannot be written, changes nothing but the status label.
    bool ImportSource(const QString& path);
    // Sample 1..7 into the editor after asking; 0 loads the default script without asking.
    void LoadSample(int index, bool ask);

public slots:
    void onEditChanged();
    void onSample();
    void onSample1() { LoadSample(1, true); }
    void onSample2() { LoadSample(2, true); }
    void onSample3() { LoadSample(3, true); }
    void onSample4() { LoadSample(4, true); }
    void onSample5() { LoadSample(5, true); }
    void onSample6() { LoadSample(6, true); }
    void onSample7() { LoadSample(7, true); }
    void onImport();
    void onImport2();
    void onSaveAs();
    void onExec();
    // From the parameter panel, after it wrote its values into the dialog's brush.
    void onParamsChanged() { TestRun(false); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The editor's text into the temporary file; on success Save-as is enabled. False (and nothing
    // changed) for an empty editor or a failed write; quiet leaves the status label alone.
    bool WriteTempFile(bool quiet = false);
    void TestRun(bool reload);
    void SetStatus(const QString& text, bool error);
    QString SettingFolder() const;
    void StoreSettingFolder(const QString& file);

    WidgetBS* m_preview = nullptr;
    CodeEditor* m_editor = nullptr;
    HighlighterBS* m_highlighter = nullptr;
    QLabel* m_status = nullptr;
    WidgetBSParam* m_param = nullptr;
    CBrushInfo m_brush;
    bool m_firstShow = true;
    QPushButton* m_sampleButton = nullptr;
    QPushButton* m_importBrushButton = nullptr;
    QPushButton* m_importFileButton = nullptr;
    QPushButton* m_saveAsButton = nullptr;
    QPushButton* m_execButton = nullptr;
    QAction* m_sampleActions[7] = {};
    QMenu* m_sampleMenu = nullptr;
    TDialogBSPrompts m_prompts;
    bool m_statusError = false;
    bool m_hasGeometry = false;
    QRect m_lastGeometry;
};
