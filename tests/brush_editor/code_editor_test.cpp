/*
 * Exercises the script editor's text widget, two dialog helpers and the script file functions
 * against real widgets and real files. The plain tests call EnsureTestApplication themselves,
 * because a QWidget cannot be built before a QApplication exists; the file test gets it from the
 * SetUp of ScriptFolderTest. The dark style is shared by the whole process, so the test that
 * switches it also puts it back.
 */
#include <QDialog>
#include <QFontMetrics>

#include "brush/editor/code_editor.h"
#include "brush/editor/dialog_helpers.h"
#include "brush/editor/script_file_io.h"
#include "canvas/base/style_colors.h"
#include "editor_test_util.h"

TEST(CodeEditor, MarginGrowsWithTheDigitsOfTheLineCount)
{
    EnsureTestApplication();
    CodeEditor editor;
    const int nine = editor.fontMetrics().horizontalAdvance(QLatin1Char('9'));
    const struct {
        int lines;
        int digits;
    } cases[] = {{1, 1}, {9, 1}, {10, 2}, {99, 2}, {100, 3}, {1000, 4}};
    for (const auto& c : cases) {
        QStringList lines;
        // Joined without a trailing newline, so the block count equals c.lines. One more newline
        // would add an empty block and turn the 9-line case into 10 lines, two digits wide.
        for (int i = 0; i < c.lines; ++i)
            lines << QString::number(i);
        editor.setPlainText(lines.join('\n'));
        // The width comes from the editor's own font, so the check holds for whichever font is
        // loaded: 100 lines need 3 * nine + 3.
        EXPECT_EQ(editor.lineNumberAreaWidth(), c.digits * nine + 3) << c.lines;
        EXPECT_EQ(editor.NumberArea()->sizeHint(), QSize(c.digits * nine + 3, 0));
    }
}

TEST(CodeEditor, CurrentLineIsHighlightedUnlessReadOnly)
{
    EnsureTestApplication();
    for (bool dark : {false, true}) {
        setDarkStyle(dark);
        CodeEditor editor;
        editor.setPlainText("a\nb\nc");
        QTextCursor cursor = editor.textCursor();
        cursor.movePosition(QTextCursor::Down);
        editor.setTextCursor(cursor);
        ASSERT_EQ(editor.extraSelections().size(), 1);
        const QTextEdit::ExtraSelection s = editor.extraSelections()[0];
        EXPECT_EQ(s.format.background().color(), dark ? QColor(80, 80, 80) : QColor(240, 240, 240));
        EXPECT_TRUE(s.format.property(QTextFormat::FullWidthSelection).toBool());
        EXPECT_EQ(s.cursor.blockNumber(), 1);
        editor.setReadOnly(true);
        editor.setTextCursor(cursor);
        // The cursor already stands on the second line, so this move is what really changes its
        // position while read-only.
        editor.moveCursor(QTextCursor::End);
        EXPECT_TRUE(editor.extraSelections().isEmpty());
    }
    setDarkStyle(false);
}

TEST(DialogHelpers, HelpButtonAndCentring)
{
    EnsureTestApplication();
    QWidget owner;
    owner.setGeometry(100, 100, 600, 400);
    QDialog dialog(&owner);
    // Set explicitly first, so that the check below cannot pass merely because the flag was never
    // there.
    dialog.setWindowFlags(dialog.windowFlags() | Qt::WindowContextHelpButtonHint);
    removeHelpButton(&dialog);
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowContextHelpButtonHint);
    dialog.resize(200, 100);
    moveToCenterOf(&dialog, &owner);
    EXPECT_EQ(dialog.frameGeometry().center(), owner.frameGeometry().center());
    removeHelpButton(nullptr);
    moveToCenterOf(nullptr, &owner);
}

class ScriptFileIo : public ScriptFolderTest {};

TEST_F(ScriptFileIo, ReadsWithinTheLimitAndWritesWholeFiles)
{
    const QString path = WriteFile(dir.path() + "/a.bs", "0123456789");
    QByteArray bytes = "kept";
    QString error;
    // The limit is inclusive: ten bytes fail against 9 and pass against 10. A refused read leaves
    // the caller's buffer as it was.
    EXPECT_FALSE(ReadWholeFile(path, bytes, &error, 9));
    EXPECT_TRUE(error.contains("too large"));
    EXPECT_EQ(bytes, "kept");
    EXPECT_TRUE(ReadWholeFile(path, bytes, &error, 10));
    EXPECT_EQ(bytes, "0123456789");
    EXPECT_FALSE(ReadWholeFile(QString(), bytes, &error));

    // A read-only target is made writable and replaced; nothing is left beside it.
    QFile::setPermissions(path, QFileDevice::ReadOwner);
    EXPECT_TRUE(WriteFileReplacing(path, "new", &error)) << error.toStdString();
    EXPECT_EQ(ReadFile(path), "new");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"a.bs"});
    // A target that is a folder is refused and stays.
    EXPECT_FALSE(WriteFileReplacing(ScriptFolder().chopped(1), "x", &error));
    EXPECT_TRUE(error.startsWith("cannot write "));
    EXPECT_TRUE(QFileInfo(ScriptFolder()).isDir());

    // The explicit length 5 carries the bytes after the NUL into the array; the text still ends at
    // the NUL.
    EXPECT_EQ(ScriptTextFromBytes(QByteArray("ab\0cd", 5)), "ab");
    EXPECT_EQ(ScriptTextFromBytes(QByteArray("\xE3\x81\x82")), QString::fromUtf8("\xE3\x81\x82"));
    EXPECT_EQ(BsTempFilePath(), ScriptFolder() + "_bs_editor.tmp");
}
