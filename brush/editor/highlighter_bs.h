#pragma once
// Colours a brush script line by line: the script API and the script's own global functions, Lua
// keywords, standard library names, string literals and comments. Each line is matched on its own, so
// block comments and long strings are coloured on their first line only; the dot inside a library name
// matches any character.

#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <QVector>

class HighlighterBS : public QSyntaxHighlighter {
    Q_OBJECT
public:
    // Formats for the dark window style when dark (read once, here).
    explicit HighlighterBS(QTextDocument* parent, bool dark);
    // The same with the current window style.
    explicit HighlighterBS(QTextDocument* parent);

    struct TRule {
        QRegularExpression pattern;
        QTextCharFormat format;
    };
    const QVector<TRule>& Rules() const { return m_rules; }

    // The word lists, in rule order.
    static const QVector<const char*>& ScriptWords();
    static const QVector<const char*>& LuaKeywords();
    static const QVector<const char*>& LibraryNames();

protected:
    void highlightBlock(const QString& text) override;

private:
    void Build(bool dark);

    QVector<TRule> m_rules;
};
