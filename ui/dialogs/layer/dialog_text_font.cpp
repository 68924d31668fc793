/*
 * Composes a scrolling font list in an off-screen image and hands a clicked row to the running
 * text dialog. Scrolling, pointer moves and resizing change the state and then call redraw, which
 * rebuilds the whole image; paintEvent merely shows it. Row names are rendered once and cached,
 * while the sample beside the pointer is rendered again on each redraw. The font list, opening row
 * and sample lines come from the text dialog, and a stock sentence stands in when there is no
 * dialog or its first line is empty.
 */
#include "ui/dialogs/layer/dialog_text_font.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QComboBox>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "core/image/line_clipped.h"
#include "core/image/pixel_helpers.h"
#include "core/util/display_scale.h"
#include "i18n/text_edit_texts.h"
#include "objects/base/text_renderer.h"
#include "ui/dialogs/dialog_support.h"
#include "ui/dialogs/layer/dialog_text.h"
#include "ui/panels/scroll_bar_range.h"

namespace {

// Goes null by itself when the chooser is destroyed, so instance never returns a dangling pointer.
QPointer<DialogTextFont> s_chooser;
TDialogPlace s_chooserPlace;

int ScrollWidth() { return ScaleByDpiCeil(20); }

// The string in the font of entry i at the height, black on white; false when nothing could be drawn.
bool RenderFontText(CTextGlyphSource* glyphs, int font, int height, const QString& text, koru::CImage32& out)
{
    CTextRenderer renderer(glyphs);
    renderer.SetFace(DialogText::fontName(font), DialogText::fontCharsetAt(font));
    renderer.SetHeight(height);
    renderer.SetAntialias(true);
    return renderer.DrawPreviewImage(out, text);
}

}  // namespace

WidgetTextFont::WidgetTextFont(QWidget* parent, CTextGlyphSource* glyphs) : QWidget(parent), m_glyphs(glyphs)
{
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    setMouseTracking(true);
    m_scroll = new QScrollBar(Qt::Vertical, this);
    // Opens at the text dialog's current font; without a dialog, or with no selection (index -1),
    // at the first row.
    DialogText* text = DialogText::instance();
    const int row = text ? std::max(0, text->fontBox()->currentIndex()) : 0;
    // The range comes before the value because a scroll bar clamps its value to the range. The
    // height is provisional here; resizeEvent sets the range again.
    setScrollBarPixelRange(m_scroll, DialogText::fontCount() * rowHeight(), std::max(1, height()));
    m_scroll->setValue(rowHeight() * row);
    connect(m_scroll, &QScrollBar::sliderMoved, this, &WidgetTextFont::onScroll);
    connect(m_scroll, &QScrollBar::sliderReleased, this, &WidgetTextFont::onReleased);
    connect(m_scroll, &QScrollBar::valueChanged, this, [this] { redraw(); });
}

int WidgetTextFont::rowHeight() { return ScaleByDpiCeil(28); }

QSize WidgetTextFont::sizeHint() const { return QSize(ScaleByDpiCeil(500), ScaleByDpiCeil(400)); }

// With rows 28 high and a scroll of 56, y = 10 gives 66 / 28 = row 2. The result can lie past the
// last font, so callers check it against the count.
int WidgetTextFont::rowAt(int y) const { return y < 0 ? -1 : (y + m_scroll->value()) / rowHeight(); }

int WidgetTextFont::hoveredRow() const { return rowAt(m_mouse.y()); }

void WidgetTextFont::onScroll(int)
{
    // Puts the pointer outside the list, so no row is framed and no sample drawn while the slider
    // is dragged.
    m_mouse = QPoint(-1, -1);
    redraw();
}

void WidgetTextFont::onReleased() { redraw(); }

void WidgetTextFont::resizeEvent(QResizeEvent*)
{
    const int bar = ScrollWidth();
    m_display.Resize(std::max(0, width() - bar), height());
    // The wanted value survives the range change (the opening row at the top, unless the range ends first).
    const int wanted = m_scroll->value();
    m_scroll->setGeometry(width() - bar, 0, bar, height());
    setScrollBarPixelRange(m_scroll, DialogText::fontCount() * rowHeight(), m_display.Height());
    m_scroll->setValue(wanted);
    redraw();
}

void WidgetTextFont::redraw()
{
    const int W = m_display.Width();
    const int rowH = rowHeight();
    m_display.Fill(0xFFFFFFFFu);
    const int hovered = hoveredRow();
    const int scroll = m_scroll->value();
    const int count = DialogText::fontCount();
    for (int i = 0; i < count; ++i) {
        const int top = rowH * i - scroll;
        // Rows out of view are skipped before any rendering, so a long list costs only the names
        // actually shown.
        if (!m_display.IntersectsRect(0, top, W, rowH))
            continue;
        // A changed font count drops every cached name, which keeps both vectors as long as the
        // list.
        if (m_names.size() != size_t(count)) {
            m_names.clear();
            m_names.resize(size_t(count));
            m_namesTried.assign(size_t(count), false);
        }
        if (!m_namesTried[size_t(i)]) {
            // Marked before rendering, so a font that fails is not tried again on each redraw; its
            // row stays without a name.
            m_namesTried[size_t(i)] = true;
            auto name = std::make_unique<koru::CImage32>();
            if (RenderFontText(m_glyphs, i, int(rowH * 0.85), DialogText::fontName(i), *name))
                m_names[size_t(i)] = std::move(name);
        }
        if (const koru::CImage32* name = m_names[size_t(i)].get())
            m_display.CopyImage(4, top, *name);
        if (i & 1)
            m_display.BlendRect(0, top, W, rowH, 0xFF000000u, 12);
        if (i == hovered)
            DrawRectFrame(m_display, 0, top, W, rowH, koru::GetAccentColor(), 255, 2);
    }
    if (hovered >= 0 && hovered < count) {
        const int m = ScaleByDpiCeil(3);
        const int height = int(rowH * 1.2);
        DialogText* text = DialogText::instance();
        // Empty parts are kept so that line positions hold: for an empty first line and "abc"
        // below it, the stock sentence is drawn first and "abc" second.
        const QStringList parts = text ? text->textEdit()->toPlainText().split(QLatin1Char('\n'), Qt::KeepEmptyParts)
                                       : QStringList();
        const QString first = !parts.isEmpty() && !parts[0].isEmpty() ? parts[0] : sampleSentence();
        const int mx = m_mouse.x(), my = m_mouse.y();
        const int x0 = mx - m + 20;
        koru::CImage32 a;
        if (RenderFontText(m_glyphs, hovered, height, first, a)) {
            m_display.BlendRect(x0 - m, my - m, a.Width() + 2 * m, a.Height() + 2 * m, 0xFF000000u, 64);
            m_display.CopyImage(x0, my, a);
            koru::CImage32 b;
            if (parts.size() >= 2 && !parts[1].isEmpty() && RenderFontText(m_glyphs, hovered, height, parts[1], b)) {
                // The second line starts a quarter of the first one's height below it: 40 high
                // puts it at my + 50.
                const int y2 = my + a.Height() + a.Height() / 4;
                m_display.BlendRect(x0 - m, y2 - m, b.Width() + 2 * m, b.Height() + 2 * m, 0xFF000000u, 64);
                m_display.CopyImage(x0, y2, b);
            }
        }
    }
    update();
}

void WidgetTextFont::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_display.Draw(&painter);
}

void WidgetTextFont::mouseMoveEvent(QMouseEvent* event)
{
    m_mouse = event->pos();
    redraw();
}

void WidgetTextFont::wheelEvent(QWheelEvent* event)
{
    const int step = rowHeight();
    // One row per wheel event, whatever the size of the delta; the scroll bar stops the value at
    // its ends.
    m_scroll->setValue(m_scroll->value() + (event->angleDelta().y() < 0 ? step : -step));
    redraw();
}

void WidgetTextFont::mousePressEvent(QMouseEvent* event)
{
    const int row = rowAt(event->pos().y());
    // A click below the last font selects nothing but still closes the chooser.
    if (row >= 0 && row < DialogText::fontCount())
        if (DialogText* text = DialogText::instance())
            text->selectFont(row);
    if (DialogTextFont* chooser = DialogTextFont::instance())
        chooser->close();
}

DialogTextFont::DialogTextFont(QWidget* parent, CTextGlyphSource* glyphs) : QDialog(parent)
{
    removeHelpButton(this);
    s_chooser = this;
    auto* layout = new QVBoxLayout(this);
    m_list = new WidgetTextFont(this, glyphs);
    layout->addWidget(m_list);
    setWindowTitle(trTextEdit(35));
}

DialogTextFont::~DialogTextFont() = default;

DialogTextFont* DialogTextFont::instance() { return s_chooser.data(); }

void DialogTextFont::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    restorePlace(this, s_chooserPlace, true);
}

void DialogTextFont::hideEvent(QHideEvent* event)
{
    // Taken before the base class handles the event; the place is static, so the next chooser
    // opens there too.
    rememberPlace(this, s_chooserPlace, true);
    QDialog::hideEvent(event);
}
