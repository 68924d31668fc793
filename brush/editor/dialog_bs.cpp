/*
 * Implements the script editor dialog: text is edited, written to a temporary file and test-run as
 * a brush stroke into the preview image. The temporary file is the hub, since the run and Save As
 * both work from it and not from the editor. Samples, the current brush, chosen files and dropped
 * files all replace the editor's text, refresh that file and then run it. Any text change turns
 * off Save As and the parameter controls; a successful write brings back the former, a successful
 * run the latter.
 */
#include "brush/editor/dialog_bs.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>
#include <string>
#include <vector>

#include "brush/brush_preview.h"
#include "brush/editor/bs_samples.h"
#include "brush/editor/code_editor.h"
#include "brush/editor/current_brush_hook.h"
#include "brush/editor/dialog_helpers.h"
#include "brush/editor/save_file_dialog.h"
#include "brush/editor/highlighter_bs.h"
#include "brush/editor/script_file_io.h"
#include "brush/editor/widget_bs_param.h"
#include "brush/script_globals.h"
#include "canvas/base/app_context.h"
#include "canvas/base/app_services.h"
#include "core/util/display_scale.h"
#include "core/util/progress.h"
#include "i18n/common_texts.h"

// ---- WidgetBS ----

WidgetBS::WidgetBS(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    setContentsMargins(0, 0, 0, 0);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Minimum);
}

QSize WidgetBS::sizeHint() const { return QSize(ScaleByDpiCeil(400), ScaleByDpiCeil(120)); }

void WidgetBS::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_image.Draw(&painter);
}

// The image takes the widget's size, and the test stroke is later drawn into this same image.
void WidgetBS::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_image.Resize(width(), height());
    update();
}

// ---- Prompts ----

TDialogBSPrompts DefaultDialogBSPrompts()
{
    TDialogBSPrompts p;
    // Only OK counts as consent; closing the box gives false like Cancel.
    p.ask = [](QWidget* parent, const QString& text) {
        return QMessageBox::question(parent, QString(), text, QMessageBox::Ok | QMessageBox::Cancel) ==
               QMessageBox::Ok;
    };
    // A cancelled dialog gives an empty string, which onImport2 takes as "do nothing".
    p.openFile = [](QWidget* parent, const QString& title, const QString& folder, const QString& filter) {
        return QFileDialog::getOpenFileName(parent, title, folder, filter);
    };
    p.saveFile = [](QWidget* parent, const QString& title, const QString& folder, const QString& filter) {
        return getSaveFileNameWithExtension(parent, title, folder, filter);
    };
    p.warn = [](QWidget* parent, const QString& text) { QMessageBox::warning(parent, QString(), text); };
    p.popup = [](QMenu* menu) { menu->exec(QCursor::pos()); };
    return p;
}

// ---- DialogBS ----

DialogBS::DialogBS(QWidget* parent) : QDialog(parent), m_prompts(DefaultDialogBSPrompts())
{
    removeHelpButton(this);
    setContentsMargins(0, 0, 0, 0);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);

    m_preview = new WidgetBS(this);
    m_editor = new CodeEditor(this);
    m_editor->setTabStopDistance(20);
    m_editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    // With drops refused here, a file dropped on the text goes on to the dialog's own dropEvent
    // instead of being inserted as text.
    m_editor->setAcceptDrops(false);
    m_highlighter = new HighlighterBS(m_editor->document());
    m_status = new QLabel(QStringLiteral("---"), this);
    m_param = new WidgetBSParam(this);
    m_param->SetTarget(&m_brush);

    m_sampleButton = new QPushButton(trCommon(kCommonBsSample), this);
    m_importBrushButton = new QPushButton(trCommon(kCommonBsImportBrush), this);
    m_importFileButton = new QPushButton(trCommon(kCommonBsImportFile), this);
    m_saveAsButton = new QPushButton(trCommon(kCommonBsSaveAs), this);
    m_execButton = new QPushButton(trCommon(kCommonBsExecute), this);
    for (QPushButton* b : {m_sampleButton, m_importBrushButton, m_importFileButton, m_saveAsButton, m_execButton})
        b->setStyleSheet(QStringLiteral("padding: 5px;"));
    // Nothing has been written yet, and Save As copies the temporary file.
    m_saveAsButton->setEnabled(false);

    auto* box = new QHBoxLayout(this);
    auto* left = new QVBoxLayout();
    auto* right = new QVBoxLayout();
    box->addLayout(left, 3);
    box->addLayout(right, 2);
    left->addWidget(m_preview, 1);
    left->addWidget(m_editor, 99);
    left->addWidget(m_status);
    auto* saveRow = new QHBoxLayout();
    saveRow->addWidget(m_saveAsButton);
    saveRow->addStretch();
    saveRow->addWidget(m_execButton);
    left->addLayout(saveRow);
    auto* loadRow = new QHBoxLayout();
    loadRow->addWidget(m_sampleButton);
    loadRow->addWidget(m_importBrushButton);
    loadRow->addWidget(m_importFileButton);
    loadRow->addStretch();
    left->addLayout(loadRow);
    right->addWidget(m_param);

    // Programmatic changes through setPlainText raise this signal too, so the loaders enable Save
    // As only after setting the text.
    connect(m_editor, &QPlainTextEdit::textChanged, this, &DialogBS::onEditChanged);
    connect(m_sampleButton, &QPushButton::clicked, this, &DialogBS::onSample);
    connect(m_importBrushButton, &QPushButton::clicked, this, &DialogBS::onImport);
    connect(m_importFileButton, &QPushButton::clicked, this, &DialogBS::onImport2);
    connect(m_saveAsButton, &QPushButton::clicked, this, &DialogBS::onSaveAs);
    connect(m_execButton, &QPushButton::clicked, this, &DialogBS::onExec);
    connect(m_param, &WidgetBSParam::paramsChanged, this, &DialogBS::onParamsChanged);

    RefreshButtons();
    setWindowTitle(trCommon(kCommonBsEditorTitle));
    m_sampleMenu = new QMenu(this);
    // Indexed by the loop below, so it needs one handler for each of the kBsSampleCount samples,
    // in menu order.
    void (DialogBS::*handlers[7])() = {&DialogBS::onSample1, &DialogBS::onSample2, &DialogBS::onSample3,
                                    &DialogBS::onSample4, &DialogBS::onSample5, &DialogBS::onSample6,
                                    &DialogBS::onSample7};
    for (int i = 0; i < kBsSampleCount; ++i) {
        m_sampleActions[i] = new QAction(BsSampleMenuText(i + 1), this);
        connect(m_sampleActions[i], &QAction::triggered, this, handlers[i]);
        m_sampleMenu->addAction(m_sampleActions[i]);
    }
    setAcceptDrops(true);
}

DialogBS::~DialogBS() = default;

QSize DialogBS::sizeHint() const { return QSize(ScaleByDpiCeil(600), ScaleByDpiCeil(600)); }

void DialogBS::RefreshButtons()
{
    m_sampleButton->setEnabled(true);
    // A snapshot of the moment of the call; onImport therefore looks the brush up again.
    m_importBrushButton->setEnabled(currentScriptBrush() != nullptr);
}

// The error flag is kept beside the colour in m_statusError, so the state can be told without
// reading the palette.
void DialogBS::SetStatus(const QString& text, bool error)
{
    QPalette palette = m_status->palette();
    palette.setColor(QPalette::WindowText, error ? QColor(Qt::red) : QColor(Qt::black));
    m_status->setPalette(palette);
    m_status->setText(text);
    m_statusError = error;
}

// Writes the editor's text as UTF-8 to the temporary file and returns true only when the file now
// holds it. With quiet set, just the message about an empty script is held back; a failed write
// still shows.
bool DialogBS::WriteTempFile(bool quiet)
{
    const QByteArray bytes = m_editor->toPlainText().toUtf8();
    // An empty editor leaves the file alone, so the last script written there survives.
    if (bytes.isEmpty()) {
        if (!quiet)
            SetStatus(QStringLiteral("The script is empty: nothing was written or run."), true);
        return false;
    }
    QString error;
    if (!WriteFileReplacing(BsTempFilePath(), bytes, &error)) {
        SetStatus(error, true);
        return false;
    }
    // File and editor agree from here until the next edit, which is what Save As relies on.
    m_saveAsButton->setEnabled(true);
    return true;
}

// Runs the script in the temporary file, so callers write that file first. With reload the brush
// is pointed at the file and its parameters are read again; without it the brush is used with the
// values it has.
void DialogBS::TestRun(bool reload)
{
    // Override cursors stack, so this call must be matched by the restore at the end; a return in
    // between would leave the wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (reload) {
        if (!m_brush.IsScript())
            m_brush.MakeScript();
        m_brush.options.scriptFile = BsTempFileName();
        ReadScriptParams(m_brush, true, false);
        // Comes after ReadScriptParams so that the panel shows the parameters of the script just
        // read.
        m_param->SetBrush(m_brush);
    }
    // Keeps the old text but marks it as an error until the run reports its result.
    SetStatus(m_status->text(), true);

    std::vector<std::string> log;
    const int64_t start = GetElapsedMs();
    const std::string error = PreviewStrokeToImage(m_brush, m_preview->Image(), 0, &log);
    const int64_t ms = GetElapsedMs() - start;
    // An empty string means success. Only then are the log and the controls refreshed; after a
    // failure the panel keeps its earlier log lines and the status shows the script's message.
    if (error.empty()) {
        SetStatus(QStringLiteral("OK [") + QString::number(ms) + QStringLiteral(" ms]"), false);
        QStringList lines;
        for (const std::string& line : log)
            lines << QString::fromStdString(line);
        m_param->SetLogLines(lines);
        m_param->SetControlsEnabled(true);
    } else {
        SetStatus(QString::fromUtf8(error.data(), int(error.size())), true);
    }
    // Repainted after a failure as well, since the stroke may have been partly drawn.
    m_preview->update();
    QApplication::restoreOverrideCursor();
}

void DialogBS::onExec()
{
    if (WriteTempFile())
        TestRun(true);
}

// The temporary file and the parameter panel still describe the text before the edit, so both stay
// locked until the script is written and run again.
void DialogBS::onEditChanged()
{
    m_saveAsButton->setEnabled(false);
    m_param->SetControlsEnabled(false);
}

void DialogBS::onSample() { m_prompts.popup(m_sampleMenu); }

// Index 0 loads the default script; it has no menu caption, and the first show loads it without
// asking. An index outside the range gives empty text and changes nothing.
void DialogBS::LoadSample(int index, bool ask)
{
    const QString text = BsSampleText(index);
    if (text.isEmpty())
        return;
    if (ask && !m_prompts.ask(this, trCommon(kCommonBsAskImport) + QStringLiteral("\n\n") + BsSampleMenuText(index)))
        return;
    // This raises textChanged and disables Save As; the write that follows enables it again.
    m_editor->setPlainText(text);
    if (WriteTempFile())
        TestRun(true);
    RefreshButtons();
}

// Loads a script file into the editor, copies it to the temporary file and runs it. Returns false
// when reading or copying fails; a script that fails in its run still gives true, with the error
// in the status line.
bool DialogBS::ImportSource(const QString& path)
{
    QByteArray bytes;
    QString error;
    // An unreadable source leaves before the editor is touched, so the current text is kept.
    if (!ReadWholeFile(path, bytes, &error)) {
        SetStatus(error, true);
        return false;
    }
    m_editor->setPlainText(ScriptTextFromBytes(bytes));
    // The temporary file becomes a copy of the source, written beside and renamed over.
    if (!WriteFileReplacing(BsTempFilePath(), bytes, &error)) {
        SetStatus(error, true);
        RefreshButtons();
        return false;
    }
    // Has to follow setPlainText, whose change signal has just disabled the button.
    m_saveAsButton->setEnabled(true);
    TestRun(true);
    MakeFileWritable(BsTempFilePath());
    RefreshButtons();
    return true;
}

void DialogBS::onImport()
{
    CBrushInfo* brush = currentScriptBrush();
    if (!brush)
        return;
    // A copy of the name, so the brush pointer is not needed once the question has been shown.
    const QString name = brush->options.scriptFile;
    if (!m_prompts.ask(this, trCommon(kCommonBsAskImport) + QStringLiteral("\n\n") + name))
        return;
    // As the script host finds it: a bare name in the brush-script folder, a path as it stands.
    const bool bare = !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
    // Folder and name are joined without a separator, so the folder must end in one. "pen.bs" is
    // looked up there, while "sub/pen.bs" is passed on unchanged.
    ImportSource(bare ? AppContext().BrushScriptFolder() + name : name);
}

QString DialogBS::SettingFolder() const
{
    const QString folder = QString::fromStdString(AppSettings().GetString(kSettingBsEditorFolder, std::string()));
    if (!folder.isEmpty())
        return folder;
    // The desktop serves until a first import or save has stored a folder.
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

void DialogBS::StoreSettingFolder(const QString& file)
{
    // Only the folder is kept: "/a/b/pen.bs" stores "/a/b". Both file dialogs share this setting.
    AppSettings().SetString(kSettingBsEditorFolder, QFileInfo(file).absolutePath().toStdString());
}

void DialogBS::onImport2()
{
    const QString file =
        m_prompts.openFile(this, trCommon(kCommonBsSelectFile), SettingFolder(), trCommon(kCommonBsFilter));
    if (file.isEmpty())
        return;
    ImportSource(file);
    StoreSettingFolder(file);
}

void DialogBS::onSaveAs()
{
    const QString file =
        m_prompts.saveFile(this, trCommon(kCommonBsSaveTitle), SettingFolder(), trCommon(kCommonBsFilter));
    if (file.isEmpty())
        return;
    QByteArray bytes;
    QString error;
    // Copies the temporary file byte for byte, so an imported script keeps its encoding even where
    // the editor shows decoded text. The short circuit means the target is not touched when the
    // read fails.
    if (!ReadWholeFile(BsTempFilePath(), bytes, &error) || !WriteFileReplacing(file, bytes, &error))
        m_prompts.warn(this, error);
    StoreSettingFolder(file);
}

// Each show restores the geometry saved by hideEvent, or centres the dialog when there is none;
// the rest runs on the first show only.
void DialogBS::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_hasGeometry)
        setGeometry(m_lastGeometry);
    else
        moveToCenterOf(this, parentWidget());
    if (!m_firstShow)
        return;
    m_firstShow = false;
    m_preview->Image().FillCheckerboard(0xFFFFFFFFu, 0xFFE8E8E8u, 8);
    m_preview->update();
    const QString temp = BsTempFilePath();
    if (QFileInfo::exists(temp)) {
        QByteArray bytes;
        QString error;
        // The script left from earlier is shown but not run. Setting the text also locks Save As
        // and the controls, so Execute is the next step.
        if (ReadWholeFile(temp, bytes, &error))
            m_editor->setPlainText(ScriptTextFromBytes(bytes));
        else
            SetStatus(error, true);
        m_brush.options.count = 0;
        m_param->SetBrush(m_brush);
    } else {
        // Without a temporary file the default script is loaded, which also writes the file and
        // runs it.
        LoadSample(0, false);
    }
}

void DialogBS::hideEvent(QHideEvent* event)
{
    m_lastGeometry = geometry();
    m_hasGeometry = true;
    // Keeps unsaved text for the next session's first show; an empty editor is passed over without
    // a message.
    WriteTempFile(true);
    QDialog::hideEvent(event);
}

void DialogBS::dragEnterEvent(QDragEnterEvent* event) { event->acceptProposedAction(); }

// Takes the dropped files in order and asks for each. Every accepted import replaces the one
// before, so the last one stays in the editor.
void DialogBS::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData() ? event->mimeData()->urls() : QList<QUrl>();
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        const QFileInfo info(path);
        // The suffix is what follows the last dot, compared in lower case: "a.b.BS" passes,
        // "a.bs.txt" does not.
        if (info.suffix().toLower() != QLatin1String("bs"))
            continue;
        // Declining skips this file only; the loop goes on with the next.
        if (!m_prompts.ask(this, trCommon(kCommonBsAskImport) + QStringLiteral("\n\n") + info.fileName()))
            continue;
        ImportSource(path);
    }
    event->acceptProposedAction();
}
