/*
 * Two developer windows. The first is a log under a block of labels: other code pushes text in
 * through setInfo and appendLog, and showing or hiding the window also switches the view
 * statistics on or off. The second does its work on a button press: it goes from the canvas source
 * to the document and its current layer, writes that layer's buffers out while dumping is on, then
 * has the debug folder opened. Neither window stores a canvas or layer between calls.
 */
#include "ui/dialogs/developer/dialog_debug.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

#include "brush/base/stroke_buffers.h"
#include "canvas/base/app_context.h"
#include "canvas/base/view_statistics.h"
#include "canvas/canvas_controller.h"
#include "core/util/display_scale.h"
#include "document/document.h"
#include "document/layer.h"
#include "fileio/debug_bmp.h"
#include "ui/canvas/canvas_prompts.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/dialogs/dialog_support.h"
#include "ui/main_window.h"

namespace {

// Shared by both windows' sizeHint, so they ask for the same size when first shown.
QSize DeveloperWindowHint() { return QSize(ScaleByDpiCeil(300), ScaleByDpiCeil(500)); }

}  // namespace

DialogDebug::DialogDebug(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Debug Log"));
    removeHelpButton(this);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    // The loop variable is a reference to the pointer, so each new label lands in m_info. setInfo
    // and info use these pointers without a null check and rely on this loop having run.
    for (QLabel*& label : m_info) {
        label = new QLabel(QStringLiteral("---"), this);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(label);
    }
    m_log = new QPlainTextEdit(this);
    m_log->setReadOnly(true);
    // The other rows have stretch 0, so extra height goes to the log.
    layout->addWidget(m_log, 99);
    m_clear = new QPushButton(QStringLiteral("Clear"), this);
    m_information = new QPushButton(QStringLiteral("Information"), this);
    m_addLog = new QCheckBox(QStringLiteral("Add Log"), this);
    // The two switches are only reported through isAddLog and isAddWmLog. appendLog does not look
    // at them, so code that logs has to ask first.
    m_addLog->setChecked(true);
    m_addWmLog = new QCheckBox(QStringLiteral("Add WM Log"), this);
    layout->addWidget(m_clear);
    layout->addWidget(m_information);
    layout->addWidget(m_addLog);
    layout->addWidget(m_addWmLog);
    connect(m_clear, &QPushButton::clicked, this, &DialogDebug::onClear);
    connect(m_information, &QPushButton::clicked, this, &DialogDebug::onInfo);
}

QSize DialogDebug::sizeHint() const { return DeveloperWindowHint(); }

void DialogDebug::setInfo(int index, const QString& text)
{
    if (index >= 0 && index < kInfoLines)
        m_info[index]->setText(text);
}

QString DialogDebug::info(int index) const
{
    // An index outside the range gives a null string, while a line that was never set gives "---".
    return index >= 0 && index < kInfoLines ? m_info[index]->text() : QString();
}

void DialogDebug::appendLog(const QString& text) { m_log->appendPlainText(text); }

QString DialogDebug::logText() const { return m_log->toPlainText(); }

bool DialogDebug::isAddLog() const { return m_addLog->isChecked(); }

bool DialogDebug::isAddWmLog() const { return m_addWmLog->isChecked(); }

void DialogDebug::onClear() { m_log->clear(); }

void DialogDebug::onInfo()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen the line reads 0. Otherwise the value is rounded to the nearest
    // whole number, so 95.6 is logged as 96.
    const double dpi = screen ? screen->logicalDotsPerInchX() : 0.0;
    appendLog(QStringLiteral("logicalDotsPerInchX: ") + QString::number(int(std::lround(dpi))));
    // Format 'g' with 6 keeps up to six significant digits and drops trailing zeros, so a scale of
    // 1.5 is logged as "1.5".
    appendLog(QStringLiteral("UIMag: ") + QString::number(GetDisplayScale(), 'g', 6));
}

void DialogDebug::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // SetEnabled is static, so the switch belongs to no single window: the latest show or hide
    // decides its state.
    ViewStatistics::SetEnabled(true);
}

void DialogDebug::hideEvent(QHideEvent* event)
{
    ViewStatistics::SetEnabled(false);
    QDialog::hideEvent(event);
}

DialogDebug2::DialogDebug2(QWidget* parent) : QDialog(parent)
{
    removeHelpButton(this);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    // The lambda runs at each press, so it follows a change of the current canvas. A parent that
    // is null or not a MainWindow gives null.
    m_canvasSource = [this]() -> WidgetCanvas* {
        auto* window = dynamic_cast<MainWindow*>(parentWidget());
        return window ? window->currentCanvas() : nullptr;
    };
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    m_show = new QPushButton(QStringLiteral("Show Img/Copy"), this);
    auto* second = new QPushButton(QStringLiteral("---"), this);
    auto* third = new QPushButton(QStringLiteral("---"), this);
    layout->addWidget(m_show);
    layout->addWidget(second);
    layout->addWidget(third);
    layout->addStretch(1);
    connect(m_show, &QPushButton::clicked, this, &DialogDebug2::onButton0);
    connect(second, &QPushButton::clicked, this, &DialogDebug2::onButton1);
    connect(third, &QPushButton::clicked, this, &DialogDebug2::onButton2);
}

QSize DialogDebug2::sizeHint() const { return DeveloperWindowHint(); }

namespace {

// The layer's image and its work copy, the document's two liquify maps, then the layer's dirty grid (the
// work copy is made when it is missing).
void DumpLayer(CDocument& document, CLayer& layer)
{
    // The kind decides which pair of tile getters fits the layer. Another kind writes no layer
    // image, but the maps and the dirty grid below are still dumped.
    switch (layer.GetKind()) {
    case kLayer1bpp:
        dumpImage1(layer.GetTiles1(), QStringLiteral("img"));
        dumpImage1(layer.GetWork1(), QStringLiteral("copy"));
        break;
    case kLayer8bpp:
        dumpImage8(layer.GetTiles8(), QStringLiteral("img"));
        dumpImage8(layer.GetWork8(), QStringLiteral("copy"));
        break;
    case kLayer32bpp:
        dumpImage32(layer.GetTiles32(), QStringLiteral("img"));
        dumpImage32(layer.GetWork32(), QStringLiteral("copy"));
        break;
    default:
        break;
    }
    // These buffers belong to the document, so the same two maps are written whichever of its
    // layers is current.
    TStrokeBuffers& buffers = document.GetStrokeBuffers();
    dumpImage32Converted(buffers.work64a, QStringLiteral("liq"));
    dumpImage32Converted(buffers.work64b, QStringLiteral("liq_copy"));
    dumpDirtyGrid(layer.GetDirtyGrid(), QStringLiteral("cd"));
}

}  // namespace

void DialogDebug2::onButton0()
{
    WidgetCanvas* canvas = m_canvasSource ? m_canvasSource() : nullptr;
    CDocument* document = DocumentOf(canvas);
    CLayer* layer = document ? document->GetCurrentLayer() : nullptr;
    // Without a current layer nothing happens at all: the folder is not opened either.
    if (!layer)
        return;
    // The dump comes before the folder is opened, so its calls have returned by then. With dumping
    // off the folder still opens.
    if (IsDebugDumpOn())
        DumpLayer(*document, *layer);
    const TCanvasPrompts& prompts = CanvasPrompts();
    const QUrl folder = QUrl::fromLocalFile(AppContext().debugFolder());
    // The hook may be unset, and calling an empty std::function would throw.
    if (prompts.openUrl)
        prompts.openUrl(folder);
}
