/*
 * Keeps a line-number strip beside a plain-text editor by reserving a left viewport margin and
 * laying a child widget over it. Editor signals drive the margin's width, the strip's scrolling
 * and the current-line highlight, while the strip passes its painting back to the editor, which
 * knows the block geometry.
 */
#include "brush/editor/code_editor.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <QTextBlock>

#include "canvas/base/style_colors.h"

CodeEditor::CodeEditor(QWidget* parent) : QPlainTextEdit(parent)
{
    m_numberArea = new LineNumberArea(this);
    connect(this, &QPlainTextEdit::blockCountChanged, this, &CodeEditor::updateLineNumberAreaWidth);
    connect(this, &QPlainTextEdit::updateRequest, this, &CodeEditor::updateLineNumberArea);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &CodeEditor::highlightCurrentLine);
    // The signals report changes only, so the initial margin and highlight are set by hand.
    updateLineNumberAreaWidth(0);
    highlightCurrentLine();
}

int CodeEditor::lineNumberAreaWidth() const
{
    int digits = 1;
    // One digit more per division by ten: 250 blocks go 250, 25, 2 and give 3 digits.
    for (int n = std::max(1, blockCount()); n >= 10; n /= 10)
        ++digits;
    return 3 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * digits;
}

void CodeEditor::updateLineNumberAreaWidth(int) { setViewportMargins(lineNumberAreaWidth(), 0, 0, 0); }

void CodeEditor::updateLineNumberArea(const QRect& rect, int dy)
{
    // A scroll moves the strip's pixels along with the text; otherwise just the changed band is
    // repainted.
    if (dy)
        m_numberArea->scroll(0, dy);
    else
        m_numberArea->update(0, rect.y(), m_numberArea->width(), rect.height());
    if (rect.contains(viewport()->rect()))
        updateLineNumberAreaWidth(0);
}

void CodeEditor::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    const QRect cr = contentsRect();
    m_numberArea->setGeometry(QRect(cr.left(), cr.top(), lineNumberAreaWidth(), cr.height()));
}

void CodeEditor::highlightCurrentLine()
{
    QList<QTextEdit::ExtraSelection> extra;
    if (!isReadOnly()) {
        QTextEdit::ExtraSelection selection;
        selection.format.setBackground(IsDarkStyle() ? QColor(80, 80, 80) : QColor(240, 240, 240));
        selection.format.setProperty(QTextFormat::FullWidthSelection, true);
        selection.cursor = textCursor();
        // A full-width selection colours the whole line only when its cursor selects nothing.
        selection.cursor.clearSelection();
        extra.append(selection);
    }
    // A read-only editor passes an empty list, which removes an earlier highlight.
    setExtraSelections(extra);
}

void CodeEditor::lineNumberAreaPaintEvent(QPaintEvent* event)
{
    QPainter painter(m_numberArea);
    painter.fillRect(event->rect(), Qt::lightGray);
    QTextBlock block = firstVisibleBlock();
    int number = block.blockNumber();
    int top = int(blockBoundingGeometry(block).translated(contentOffset()).top());
    int bottom = top + int(blockBoundingRect(block).height());
    // Walks down from the first visible block and stops below the exposed area, so the cost
    // follows the repaint and not the document's length.
    while (block.isValid() && top <= event->rect().bottom()) {
        if (block.isVisible() && bottom >= event->rect().top()) {
            painter.setPen(Qt::black);
            painter.drawText(0, top, m_numberArea->width(), fontMetrics().height(), Qt::AlignRight,
                             QString::number(number + 1));
        }
        block = block.next();
        top = bottom;
        bottom = top + int(blockBoundingRect(block).height());
        ++number;
    }
}
