/*
 * Draws stroke previews, lets the user drag a gamma curve's exponent, and edits a path as text.
 * The preview and the gamma widget each render into an image they own and copy it to the screen in
 * paintEvent, so a change needs a new render followed by update(). Results leave through callbacks
 * or getters: a click on a stroke preview reports its index, a mouse release on the curve calls
 * m_release, and the path dialog keeps its text for the caller to read.
 */
#include "ui/brush/brush_edit_widgets.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFont>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <cmath>

#include "brush/base/brush_info.h"
#include "brush/base/tip_path.h"
#include "brush/brush_preview.h"
#include "brush/editor/dialog_helpers.h"
#include "canvas/base/main_window_host.h"
#include "core/image/line_clipped.h"
#include "core/util/display_scale.h"
#include "core/util/progress.h"
#include "i18n/panel_texts.h"

void BrushEditDebugLog(const QString& line) { MainWindowHost().AddDebugLogLines(QStringList{line}); }

// ---- WidgetBrushEditPreview ----

WidgetBrushEditPreview::WidgetBrushEditPreview(int strokeIndex, QWidget* parent)
    : QWidget(parent),
      m_strokeIndex(strokeIndex),
      m_render(ScaleByDpiCeil(350), ScaleByDpiCeil(100)),
      m_display(ScaleByDpiCeil(350), ScaleByDpiCeil(100))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Minimum);
    m_render.Fill(0xffffffffu);
}

QSize WidgetBrushEditPreview::sizeHint() const { return QSize(ScaleByDpiCeil(350), ScaleByDpiCeil(120)); }

// The number is the index as passed, counted from 0: index 0 with kMergeMask gives "Stroke 0
// (Mask)". A merge value without a case adds no suffix.
QString WidgetBrushEditPreview::strokeCaption(int index, int merge)
{
    QString text = QStringLiteral("Stroke ") + QString::number(index);
    switch (merge) {
    case kMergeClipping: text += QStringLiteral(" (Clipping)"); break;
    case kMergeMask: text += QStringLiteral(" (Mask)"); break;
    case kMergeStencil: text += QStringLiteral(" (Stencil)"); break;
    default: break;
    }
    return text;
}

// A negative m_strokeIndex renders the whole brush, an index below kBlockCount renders that stroke
// alone with a caption. A null brush keeps the last picture.
void WidgetBrushEditPreview::updateBrushPreview(CBrushInfo* brush)
{
    if (!brush)
        return;
    const int64_t start = GetElapsedMs();
    if (m_strokeIndex < 0) {
        PreviewStrokeToImage(*brush, m_render, 0);
    } else if (m_strokeIndex < CBrushInfo::kBlockCount) {
        PreviewStrokeLayer(*brush, m_strokeIndex, m_render, 0);
        if (QImage* image = m_render.Image()) {
            QPainter painter(image);
            QFont font = painter.font();
            const int size = ScaleByDpiCeil(14);
            font.setPixelSize(size);
            painter.setFont(font);
            painter.setPen(QColor(0, 0, 0));
            // Places the caption near the lower left corner. At scale 1 the image is 100 high, so
            // the box starts at y = 100 - 14 - 5 = 81 and is 16 high, ending inside the picture.
            const QRect box(ScaleByDpiCeil(5), m_render.Height() - size - ScaleByDpiCeil(5), m_render.Width(), size + 2);
            painter.drawText(box, Qt::AlignLeft | Qt::AlignTop,
                             strokeCaption(m_strokeIndex, brush->blocks[m_strokeIndex].uMerge));
        }
    }
    update();
    BrushEditDebugLog(QStringLiteral("updateBrushPreview: ") + QString::number(m_strokeIndex) + QStringLiteral(" (") +
             QString::number(GetElapsedMs() - start) + QStringLiteral(" ms)"));
}

// The frame goes on a copy, so m_render stays free of it and the highlight can move to another
// stroke with a repaint instead of a new brush render.
const koru::CImageView& WidgetBrushEditPreview::composeDisplay()
{
    m_display.Copy(m_render);
    const int w = m_display.Width(), h = m_display.Height();
    // The current stroke is asked for at each paint, not stored here. The whole-brush preview, or
    // one without the callback, gets the plain outline.
    const bool current = m_strokeIndex >= 0 && m_currentStroke && m_currentStroke() == m_strokeIndex;
    if (current)
        DrawRectFrame(m_display, 0, 0, w, h, kCurrentFrameColour, 255, 2);
    else
        DrawRectOutline(m_display, 0, 0, w, h, 0xff000000u, 64);
    return m_display;
}

void WidgetBrushEditPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    composeDisplay().Draw(&painter);
}

void WidgetBrushEditPreview::mousePressEvent(QMouseEvent*)
{
    if (m_strokeIndex >= 0 && m_strokeChosen)
        m_strokeChosen(m_strokeIndex);
}

// ---- WidgetBrushGamma ----

WidgetBrushGamma::WidgetBrushGamma(QWidget* parent) : QWidget(parent)
{
    // Moves now also arrive with no button held; mouseMoveEvent filters them out.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize WidgetBrushGamma::sizeHint() const { return QSize(ScaleByDpiCeil(140), ScaleByDpiCeil(140)); }

// Maps a mouse column to the exponent in two linear halves that meet at 1.0 in the centre. With w
// = 140, c is 70: x = 0 gives 0.2, x = 35 gives 0.6, x = 70 gives 1.0, x = 105 gives 2.5 and x =
// 140 gives 4.0.
void WidgetBrushGamma::setFromX(int x)
{
    const int w = m_image.Width();
    const int c = w / 2;
    // Guards the divisions by c below when the image is less than 2 pixels wide.
    if (c <= 0) {
        m_exponent = 1.0;
        return;
    }
    // A drag can leave the widget while the button is held, so x is clamped to the image.
    x = x < 0 ? 0 : x > w ? w : x;
    if (x > c)
        m_exponent = double(x - c) * 3.0 / c + 1.0;
    else
        m_exponent = x * 0.8 / c + 0.2;
}

QString WidgetBrushGamma::valueText(double exponent)
{
    QString text = QString::number(exponent, 'f', 2);
    // The suffix depends on the unrounded exponent; from 0.8 to 1.2 inclusive the number stands
    // alone.
    if (exponent > 1.2)
        text += QStringLiteral(" (") + trPreferences(62) + QStringLiteral(")");
    else if (exponent < 0.8)
        text += QStringLiteral(" (") + trPreferences(63) + QStringLiteral(")");
    return text;
}

// Repaints m_image only; the mouse handlers call update() afterwards to show it.
void WidgetBrushGamma::redraw()
{
    const int w = m_image.Width(), h = m_image.Height();
    if (w <= 0 || h <= 0)
        return;
    m_image.Fill(0xffffffffu);
    DrawLineClipped(m_image, 0, h / 2, w - 1, h / 2, 0xff000000u, 32);
    DrawLineClipped(m_image, w / 2, 0, w / 2, h - 1, 0xff000000u, 32);
    int previous = 0;
    for (int i = 0; i < w; ++i) {
        double t = double(i) / w;
        if (m_exponent != 1.0)
            t = std::pow(t, m_exponent);
        // Curve height in rows, rounded to nearest. The exponent is positive, so d never falls
        // from one column to the next and needs no branch for a drop.
        const int d = int(h * t + 0.5);
        if (d == previous) {
            m_image.SetPixel(i, h - d - 1, 0xff000000u);
        } else if (d > previous) {
            // Fills the rows between the two heights so a steep curve has no gaps. With h = 140,
            // previous = 10 and d = 13 it sets y = 128, 127 and 126, the last being h - d - 1.
            for (int k = 0; k < d - previous; ++k)
                m_image.SetPixel(i, h - previous - 2 - k, 0xff000000u);
        }
        previous = d;
    }
    if (QImage* image = m_image.Image()) {
        QPainter painter(image);
        QFont font = painter.font();
        font.setPixelSize(ScaleByDpiCeil(10));
        painter.setFont(font);
        painter.setPen(QColor(32, 32, 32));
        painter.drawText(QPoint(ScaleByDpiCeil(5), ScaleByDpiCeil(15)), valueText(m_exponent));
    }
}

void WidgetBrushGamma::resizeEvent(QResizeEvent*)
{
    // The image follows the widget's size, so mouse x can be used directly as an image column. The
    // exponent is kept and the curve redrawn from it.
    m_image.Resize(width(), height());
    redraw();
}

void WidgetBrushGamma::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_image.Draw(&painter);
}

void WidgetBrushGamma::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    setFromX(event->pos().x());
    redraw();
    update();
}

void WidgetBrushGamma::mouseMoveEvent(QMouseEvent* event)
{
    // Compares the whole button set, so a drag with a second button also held is ignored.
    if (event->buttons() != Qt::LeftButton)
        return;
    setFromX(event->pos().x());
    redraw();
    update();
}

void WidgetBrushGamma::mouseDoubleClickEvent(QMouseEvent*)
{
    m_exponent = 1.0;
    redraw();
    update();
    // Qt sends another release after the double-click; the time stored here lets mouseReleaseEvent
    // recognise it and keep the reset exponent.
    m_lastDoubleClick = GetElapsedMs();
    m_doubleClicked = true;
}

void WidgetBrushGamma::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const bool afterDoubleClick = m_doubleClicked && GetElapsedMs() - m_lastDoubleClick < kDoubleClickHoldMs;
        if (!afterDoubleClick) {
            setFromX(event->pos().x());
            redraw();
            update();
        }
    }
    // Runs for a release of whichever button, and after a double-click too, so the listener also
    // learns of the reset to 1.0.
    if (m_release)
        m_release();
}

// ---- WidgetBrushEditPressure ----

WidgetBrushEditPressure::WidgetBrushEditPressure(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Minimum);
    setContentsMargins(4, 4, 4, 4);
    auto* layout = new QVBoxLayout(this);
    // The layout adds no margin of its own; the widget's 4 pixels above still apply.
    layout->setContentsMargins(0, 0, 0, 0);
    m_gamma = new WidgetBrushGamma(this);
    layout->addWidget(m_gamma);
    layout->addStretch();
}

QSize WidgetBrushEditPressure::sizeHint() const { return QSize(ScaleByDpiCeil(350), ScaleByDpiCeil(50)); }

// ---- DialogPathEdit ----

DialogPathEdit::DialogPathEdit(QWidget* parent) : QDialog(parent)
{
    removeHelpButton(this);
    setWindowTitle(QStringLiteral("Set SVG path"));
    auto* layout = new QVBoxLayout(this);
    m_combo = new QComboBox(this);
    for (const char* entry : {"------", "Arrow", "Rect", "Diamond", "Heart"})
        m_combo->addItem(QString::fromLatin1(entry));
    layout->addWidget(m_combo);
    m_text = new QPlainTextEdit(this);
    layout->addWidget(m_text);
    auto* row = new QHBoxLayout();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    row->addWidget(buttons);
    layout->addLayout(row);
    // activated fires on a user's choice only, and also when the same entry is picked again, which
    // restores a preset after edits.
    connect(m_combo, QOverload<int>::of(&QComboBox::activated), this, [this](int i) { onCombo(i); });
}

void DialogPathEdit::setPathText(const QString& text) { m_text->setPlainText(text); }

QString DialogPathEdit::pathText() const { return m_text->toPlainText(); }

void DialogPathEdit::onCombo(int index)
{
    // Indexed by combo row, so the order must match the entries added in the constructor.
    const char* const presets[] = {"", ArrowTipPath, RectTipPath, DiamondTipPath, HeartTipPath};
    if (index < 0 || index >= int(sizeof(presets) / sizeof(presets[0])))
        return;
    // Replaces the whole text and resets the editor's undo history, so earlier typing cannot be
    // brought back with undo.
    m_text->setPlainText(QString::fromUtf8(presets[index]));
}
