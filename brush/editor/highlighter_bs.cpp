/*
 * Turns fixed word lists and two general patterns into an ordered list of colouring rules and
 * applies them to script text. Build fills the list once, at construction, and nothing here
 * changes it later, so another style needs a new highlighter. Qt then calls highlightBlock for
 * each line it has to recolour, and that walks the rules from first to last. The order carries
 * meaning: where two rules match the same characters, the later one decides the colour.
 */
#include "brush/editor/highlighter_bs.h"

#include <QFont>

#include "canvas/base/style_colors.h"

namespace {

QTextCharFormat MakeFormat(Qt::GlobalColor color, bool bold)
{
    QTextCharFormat format;
    format.setForeground(QColor(color));
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    return format;
}

}  // namespace

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid. Its order does not matter for names that begin alike, because Build matches whole
// words only.
const QVector<const char*>& HighlighterBS::ScriptWords()
{
    static const QVector<const char*> words = {
        "main", "last", "bs_setmode", "bs_setguide", "bs_setinterval", "bs_preview", "bs_lang", "bs_width",
        "bs_width_max", "bs_width_min", "bs_atan", "bs_rotate", "bs_ms", "bs_count", "bs_base", "bs_srand",
        "bs_rand", "bs_grand", "bs_canvas_width", "bs_canvas_height", "bs_canvas_dpi", "bs_canvas_angle",
        "bs_fore", "bs_bg", "bs_forebg", "bs_opaque", "bs_opacity", "bs_dir", "bs_normal", "bs_pixel_get",
        "bs_pixel_get_alpha", "bs_pixel_get_layer", "bs_pixel_set", "bs_polygon", "bs_polygon_move",
        "bs_polygon_move_center", "bs_polygon_rotate", "bs_polygon_mul", "bs_polygon_clear",
        "bs_polygon_region", "bs_bezier_begin", "bs_bezier_m", "bs_bezier_move", "bs_bezier_move_center",
        "bs_bezier_rotate", "bs_bezier_mul", "bs_bezier_clear", "bs_bezier_region", "bs_fill", "bs_rect",
        "bs_ellipse", "default_name", "default_size", "use_base", "bs_reset", "bs_debug_log", "bs_left",
        "bs_top", "bs_stroke_length", "bs_img32_resize", "bs_img32_width", "bs_img32_height",
        "bs_img32_copy", "bs_img32_crop", "bs_img32_clear", "bs_img32_fill_copy", "bs_img32_fill_normal",
        "bs_img32_fill_rect_copy", "bs_img32_fill_rect_normal", "bs_img32_pixel_set_copy",
        "bs_img32_pixel_set_normal", "bs_img32_blt_copy", "bs_img32_blt_normal", "param1", "param2",
        "param3", "param4", "param5", "param6", "param7", "param8", "param9", "param10", "bs_param1",
        "bs_param2", "bs_param3", "bs_param4", "bs_param5", "bs_param6", "bs_param7", "bs_param8",
        "bs_param9", "bs_param10",
    };
    return words;
}

const QVector<const char*>& HighlighterBS::LuaKeywords()
{
    static const QVector<const char*> words = {
        "and", "break", "do", "else", "elseif", "end", "false", "for", "function", "if",
        "in", "local", "or", "repeat", "return", "then", "true", "until", "while",
    };
    return words;
}

const QVector<const char*>& HighlighterBS::LibraryNames()
{
    static const QVector<const char*> words = {
        "math.abs", "math.acos", "math.asin", "math.atan", "math.atan2", "math.ceil", "math.cos",
        "math.cosh", "math.deg", "math.exp", "math.floor", "math.fmod", "math.frexp", "math.huge",
        "math.ldexp", "math.log", "math.log10", "math.max", "math.min", "math.modf", "math.pi",
        "math.pow", "math.rad", "math.random", "math.randomseed", "math.sin", "math.sinh", "math.sqrt",
        "math.tan", "math.tanh", "string.find", "string.format", "string.gmatch", "string.len",
        "string.lower", "string.match", "string.rep", "string.reverse", "string.sub", "string.upper",
        "table.concat", "table.insert", "table.maxn", "table.remove", "table.sort", "coroutine.create",
        "coroutine.resume", "coroutine.running", "coroutine.status", "coroutine.wrap", "coroutine.yield",
    };
    return words;
}

HighlighterBS::HighlighterBS(QTextDocument* parent, bool dark) : QSyntaxHighlighter(parent) { Build(dark); }

HighlighterBS::HighlighterBS(QTextDocument* parent) : QSyntaxHighlighter(parent) { Build(IsDarkStyle()); }

// Appends the rules in rising priority: script names, keywords, library names, strings, comments.
// The last two must stay at the end, or words inside a string or comment would keep their own
// colours.
void HighlighterBS::Build(bool dark)
{
    const QTextCharFormat scriptFormat = MakeFormat(dark ? Qt::cyan : Qt::darkBlue, true);
    const QTextCharFormat keywordFormat = MakeFormat(dark ? Qt::magenta : Qt::darkMagenta, true);
    const QTextCharFormat libraryFormat = MakeFormat(dark ? Qt::cyan : Qt::darkCyan, true);
    const QTextCharFormat stringFormat = MakeFormat(dark ? Qt::green : Qt::darkGreen, false);
    const QTextCharFormat commentFormat = MakeFormat(Qt::gray, false);

    // The \b on both sides keeps a short name from colouring part of a longer one. Digits and
    // underscores count as word characters, so "param1" matches neither in "param10" nor in
    // "bs_param1". Words enter the pattern unescaped, so a new entry containing characters such as
    // ( or + would act as an expression.
    auto addWords = [this](const QVector<const char*>& words, const QTextCharFormat& format) {
        for (const char* w : words)
            m_rules.push_back({QRegularExpression(QStringLiteral("\\b") + QLatin1String(w) + QStringLiteral("\\b")),
                               format});
    };
    addWords(ScriptWords(), scriptFormat);
    addWords(LuaKeywords(), keywordFormat);
    addWords(LibraryNames(), libraryFormat);
    // Both quotes must be on the line; after a lone quote the text keeps the colours of the
    // earlier rules.
    m_rules.push_back({QRegularExpression(QStringLiteral("\".*\"")), stringFormat});
    // Runs from the two dashes to the end of the line, whatever follows them.
    m_rules.push_back({QRegularExpression(QStringLiteral("--[^\n]*")), commentFormat});
}

void HighlighterBS::highlightBlock(const QString& text)
{
    // setFormat replaces the earlier format of those characters instead of merging with it. In the
    // line local s = "end" -- if, the words local, end and if are first coloured as keywords; the
    // string rule then recolours "end" and the comment rule recolours -- if, which also drops
    // their bold weight.
    for (const TRule& rule : m_rules) {
        QRegularExpressionMatchIterator it = rule.pattern.globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            setFormat(match.capturedStart(), match.capturedLength(), rule.format);
        }
    }
}
