/*
 * Checks what a main window reads from and writes to its data folder, and how its docks, panels
 * and lists follow those values. The window tests put files into a fresh home, build a MainWindow,
 * let SettleWindow run its events, look at the applied state, close the window and open the files
 * again. The close does the writing, so checks on written values come after it. View options and
 * paint context are reached through CAppCore and outlive a window, so tests set them first where
 * the starting value matters. The ini guard, the row engine and the brush and colour lists are
 * also driven on their own, without a window.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QStyleOptionButton>
#include <QTest>
#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>
#include <QDir>
#include <QElapsedTimer>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <string>
#include <type_traits>
#include <memory>
#include <vector>

#include "app/qt_settings_store.h"
#include "brush/base/paint_context.h"
#include "canvas/app_core.h"
#include "canvas/base/app_context.h"
#include "canvas/base/app_services.h"
#include "canvas/base/ini_guard.h"
#include "canvas/base/main_window_host.h"
#include "canvas/base/style_colors.h"
#include "canvas/base/view_options.h"
#include "canvas/canvas_controller.h"
#include "core/util/file_stream.h"
#include "document/layer.h"
#include "fileio/brush_list_xml.h"
#include "ui/main_window.h"
#include "i18n/language_manager.h"
#include "ui/ui_main_window.h"
#include "ui/panel_manager.h"
#include "ui/settings_lists.h"
#include "ui/settings_table.h"
#include "ui/tool_bars.h"
#include "ui/window_state_manager.h"
#include "ui/ui_main_window.h"
#include "ui/brush/widget_brush_list.h"
#include "ui/brush/widget_brush_panels.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/panels/widget_color.h"
#include "ui/panels/widget_layer.h"
#include "ui/panels/widget_palette.h"
#include "ui/panels/widget_reference.h"
#include "settings_child.h"
#include "ui_application.h"

namespace {

// A fresh per-user data folder (XDG_DATA_HOME) for the windows of one test.
struct SettingsHome : TestDataHome {
    // QFile does not create folders, so the data folder has to exist before Write opens a file in
    // it.
    SettingsHome()
    {
        QDir().mkpath(Folder());
    }
    // Path appends the file name directly, so the closing slash is part of the value.
    QString Folder() const { return dir.path() + QStringLiteral("/Inkthistle/Inkthistle/"); }
    QString Path(const char* name) const { return Folder() + QLatin1String(name); }
    // A failed open ends this helper and marks the test as failed, but the calling test runs on.
    // An existing file is replaced as a whole.
    void Write(const char* name, const QByteArray& text) const
    {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
};

// Lets the window's settle pass run: the visibility keys follow it and end the panels' suspension.
void SettleWindow(MainWindow& window)
{
    // The wait is bounded: if the settle pass does not come within 3000 ms, the loop ends and the
    // check below reports it instead of hanging the run.
    QElapsedTimer clock;
    clock.start();
    // Panel 0 is watched for the whole set. processEvents returns once nothing is pending, so this
    // polls until a timer of the window has fired.
    while (window.panel(0)->trackingSuspended && clock.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(window.panel(0)->trackingSuspended);
}

// Where a shown label or check box of the docks has less room than its text measures in its own font: one
// line per widget, empty when every text fits.
std::string CutTexts(const MainWindow& window)
{
    std::string cut;
    for (int i = 0; i < MainWindow::kPanelCount; ++i) {
        QDockWidget* dock = window.dock(i);
        // The layout of a hidden dock need not be up to date, so its widths would say nothing
        // about what a user sees.
        if (!dock->isVisible())
            continue;
        for (const QLabel* label : dock->findChildren<QLabel*>()) {
            // A wrapped label may spread over several lines and rich text contains markup, so the
            // one-line width of text() does not tell whether either fits.
            if (!label->isVisible() || label->text().isEmpty() || label->wordWrap() ||
                label->textFormat() == Qt::RichText)
                continue;
            const int need = label->fontMetrics().horizontalAdvance(label->text());
            // Margin and indent are counted on both sides. An indent of -1, Qt's default, counts
            // as zero: contents 60 wide with margin 2 and indent -1 leave 60 - 4 - 0 = 56.
            const int room = label->contentsRect().width() - 2 * label->margin() - 2 * std::max(0, label->indent());
            if (room < need)
                cut += "label \"" + label->text().toStdString() + "\": " + std::to_string(room) + " < " +
                       std::to_string(need) + "\n";
        }
        for (const QCheckBox* box : dock->findChildren<QCheckBox*>()) {
            if (!box->isVisible() || box->text().isEmpty())
                continue;
            QStyleOptionButton option;
            // initFrom takes over the box's state, font metrics and rectangle but not its text,
            // which is set separately.
            option.initFrom(box);
            option.text = box->text();
            // The style answers with the part of the box beside its indicator, so the text is
            // measured against the room it really has and not against the full widget width.
            const QRect contents = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
            const int need = box->fontMetrics().horizontalAdvance(box->text());
            if (contents.width() < need)
                cut += "check box \"" + box->text().toStdString() + "\": " + std::to_string(contents.width()) +
                       " < " + std::to_string(need) + "\n";
        }
    }
    return cut;
}

// Each dock's rectangle, a null one for a hidden dock.
std::vector<QRect> DockRects(const MainWindow& window)
{
    std::vector<QRect> rects;
    // One entry is added per panel whether it is shown or not, so index i means the same dock in
    // two results that are compared.
    for (int i = 0; i < MainWindow::kPanelCount; ++i)
        rects.push_back(window.dock(i)->isVisible() ? window.dock(i)->geometry() : QRect());
    return rects;
}

// QSettings writes its changes at the latest when it is destroyed. Tests that prepare a file
// therefore let the returned object go, or call sync(), before a window reads the file.
std::unique_ptr<QSettings> OpenIni(const QString& path)
{
    auto s = std::make_unique<QSettings>(path, QSettings::IniFormat);
    // The codec has to be set before the first value is read or written, otherwise text outside
    // ASCII would be handled with another encoding.
    s->setIniCodec("UTF-8");
    return s;
}

// These two objects do not belong to a window, so a value set by one test can still be there in
// the next one run in the same process.
CViewOptions& SettingsView() { return CAppCore::Get()->GetViewOptions(); }
CPaintContext& SettingsPaint() { return CAppCore::Get()->GetPaintContext(); }

}  // namespace

// ---- The row engine ----

TEST(IniGuard, OnlyFixedSizeVariantsPass)
{
    // The text is what stands in the ini file, so a doubled backslash in the literal is one
    // backslash of an ini escape.
    struct Case {
        const char* text;
        bool safe;
    };
    // Qt stores the type of a variant as a four-byte big-endian number directly after the opening
    // bracket. In the fourth case the escapes give 0, 0, 0 and a tab, which is type 9, a list. The
    // four bytes after it are its count, over 800 million, for which a reader would try to make
    // room. Types of a fixed size carry no such count and may pass.
    const Case cases[] = {
        {"a=1\nb=@ByteArray(xyz)\n", true},
        {"r=@Variant(\\0\\0\\0\\x86\\x10)\n", true},           // an 8-bit value, as we write it
        {"r=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)\n", true},   // int
        {"r=@Variant(\\0\\0\\0\\t0`\\0\\0)\n", false},        // a list with a huge count
        {"r=@Variant(\\0\\0\\0\\n\\xff\\xff)\n", false},      // a string
        {"r=\\x40Variant(\\0\\0\\0\\x9)\n", false},            // the tag itself escaped
        {"r=1, @Variant(\\0\\0\\0\\xc)\n", false},               // inside a list value
        {"r=@Variant(\\0\\0)\n", false},  // too short: judged by what follows, refused (we never write it)
        {"r=@Variant(\\0\\0", true},        // the file ends before a type: Qt reads nothing
        // The reader drops a backslash with an unknown character: neither the type nor the tag may hide so.
        {"r=@Variant(\\0\\0\\0\\q\\xb\\0\\0\\0\\x1)\n", false},  // a string list
        {"r=@Var\\qiant(\\0\\0\\0\\t0`\\0\\0)\n", false},
        {"r=@Variant(\\0\\0\\0\\ \\x86\\x10)\n", false},  // either reading of the escape must be plain
    };
    for (const Case& c : cases)
        EXPECT_EQ(IniTextHasOnlyPlainVariants(QByteArray(c.text)), c.safe) << c.text;
    // A raw NUL byte before the tag hides nothing from the scan.
    QByteArray withNul = QByteArray("a=x") + '\0' + QByteArray("\nb=@Variant(\\0\\0\\0\\t(\\0)\n");
    // The NUL is added as a separate char because a QByteArray built from a C string ends at the
    // first NUL.
    EXPECT_FALSE(IniTextHasOnlyPlainVariants(withNul));
    // A backslash before a raw NUL byte is dropped with it (found by fuzzing).
    QByteArray escapedNul = QByteArray("r=@Variant(\\0\\0\\0\\") + '\0' + QByteArray("\x0b\\0\\0\\0\\x1)\n");
    // With the backslash and the NUL gone, the raw byte 0x0b completes the type, which is then a
    // string list. The guard has to skip the pair just as Qt's reader does, or it would judge a
    // different type from the one that is decoded.
    EXPECT_FALSE(IniTextHasOnlyPlainVariants(escapedNul));
}

// A refused file is moved beside its place, an older one there replaced, so that a plain one can be written
// where it was; missing, plain and folder paths are left as they are, and a file that cannot be moved stays.
TEST(IniGuard, ARefusedFileIsSetAsideForAPlainOne)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.ini"));
    const QString aside = RefusedIniFilePath(path);
    const QByteArray refused = "[x]\nr=@Variant(\\0\\0\\0\\t0`\\0\\0)\n";
    // The steps below mean something only if the guard does refuse this text.
    ASSERT_FALSE(IniTextHasOnlyPlainVariants(refused));

    // The result is true when no refused file stands at the path afterwards, and a path with no
    // file at all already meets that.
    EXPECT_TRUE(SetAsideRefusedIniFile(path));
    EXPECT_FALSE(QFile::exists(path));
    WriteBytes(path, "a=1\n");
    EXPECT_TRUE(SetAsideRefusedIniFile(path));
    EXPECT_EQ(ReadBytes(path), QByteArray("a=1\n"));
    EXPECT_FALSE(QFile::exists(aside));

    // The name for the file set aside is fixed, so one refused file is kept per path and the
    // newest replaces the one before it.
    WriteBytes(aside, "older");
    WriteBytes(path, refused);
    EXPECT_TRUE(SetAsideRefusedIniFile(path));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(ReadBytes(aside), refused);

    // The extra section makes this text differ from the one set aside before, so the last
    // comparison of this block can tell the two apart.
    WriteBytes(path, refused + "[y]\nz=1\n");
    {
        const std::unique_ptr<QSettings> plain = OpenPlainIniFile(path);
        ASSERT_NE(plain, nullptr);
        EXPECT_FALSE(plain->contains(QStringLiteral("y/z")));  // nothing of the refused file is read
        // The value reaches the disk when the object goes at the end of the scope, before the file
        // is opened again below.
        plain->setValue(QStringLiteral("k"), 5);
    }
    EXPECT_EQ(OpenIni(path)->value(QStringLiteral("k")).toInt(), 5);
    EXPECT_EQ(ReadBytes(aside), refused + "[y]\nz=1\n");

    // A folder cannot be scanned as ini text. It counts as nothing to set aside, so the call
    // succeeds and leaves it in place.
    const QString folder = dir.filePath(QStringLiteral("folder.ini"));
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(SetAsideRefusedIniFile(folder));
    EXPECT_TRUE(QFileInfo(folder).isDir());

    WriteBytes(path, refused);
    // The hook makes the rename step fail for every file operation until it is taken out again.
    // Only non-fatal checks stand in between, because a fatal one would return early and leave the
    // hook installed for later tests.
    SetFileFaultHook([](int step) { return step == kFaultRename; });
    EXPECT_FALSE(SetAsideRefusedIniFile(path));
    // With the refused file still in place there is no plain file to open, so the caller gets null
    // and has to cope without settings.
    EXPECT_EQ(OpenPlainIniFile(path), nullptr);
    SetFileFaultHook(nullptr);
    EXPECT_EQ(ReadBytes(path), refused);
}

// Values from an ini file mostly arrive as text. A number outside an 8-bit range is clamped, 300
// to 255 and -4 to 0, while text that is not a finite number of the wanted type reads as missing
// instead of as zero: "4.5" is not cut to 4 for an int.
TEST(SettingsTable, ValuesConvertToTheirTypeOrReadAsMissing)
{
    struct Case {
        QVariant stored;
        ESettingType type;
        QVariant expected;  // invalid: reads as missing
    };
    const Case cases[] = {
        {QStringLiteral("true"), ESettingType::Bool, true},
        {QStringLiteral("0"), ESettingType::Bool, false},
        {QStringLiteral("yes"), ESettingType::Bool, QVariant()},
        {QStringLiteral("42"), ESettingType::Int, 42},
        {QStringLiteral("4.5"), ESettingType::Int, QVariant()},
        {QStringLiteral("abc"), ESettingType::Int, QVariant()},
        {QStringLiteral("2.5"), ESettingType::Double, 2.5},
        {QStringLiteral("nan"), ESettingType::Double, QVariant()},
        {QStringLiteral("inf"), ESettingType::Double, QVariant()},
        {QStringLiteral("4294901760"), ESettingType::UInt, 4294901760u},
        {QStringLiteral("300"), ESettingType::UChar, 255},
        {QStringLiteral("-4"), ESettingType::UChar, 0},
        {QVariant::fromValue<uchar>(200), ESettingType::UChar, 200},
        {QStringLiteral("{abc}"), ESettingType::String, QStringLiteral("{abc}")},
        {QVariant(), ESettingType::Int, QVariant()},
    };
    for (const Case& c : cases) {
        const QVariant got = ConvertSettingValue(c.stored, c.type);
        // Validity is compared first, because an invalid variant also turns into an empty text and
        // could pass for an empty value.
        EXPECT_EQ(got.isValid(), c.expected.isValid()) << c.stored.toString().toStdString();
        // Comparing text checks the value but not the type of the variant. The 8-bit type is
        // checked on a written file in the next test.
        if (c.expected.isValid())
            EXPECT_EQ(got.toString(), c.expected.toString()) << c.stored.toString().toStdString();
    }
}

// The log records which callbacks ran and in which order, so the test covers the sequence of the
// rows as well as their values.
TEST(SettingsTable, RowsReadInOrderWithAbsentValuesAndWriteOnlyTheWrittenOnes)
{
    UiTestApplication();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.ini"));
    {
        // Both values are stored as text, as a hand-edited file would give them, and are flushed
        // when this scope ends.
        auto s = OpenIni(path);
        s->setValue(QStringLiteral("a/int"), QStringLiteral("7"));
        s->setValue(QStringLiteral("a/bad"), QStringLiteral("seven"));
    }
    struct Target {
        std::vector<QString> log;
        int value = 3;
    };
    using Row = TSettingsRow<Target>;
    // A row holds its key, type, value for an absent key, read callback, write callback and an
    // optional step after reading. The four rows combine these differently: a plain one, one with
    // a default and no writer, one without a default but with an after step, and one that is
    // written but not read.
    const std::vector<Row> rows = {
        {"a/int", ESettingType::Int, QVariant(),
         [](Target& t, const QVariant& v) { t.log.push_back(QStringLiteral("int=") + v.toString()); },
         [](Target& t) { return QVariant(t.value); }},
        {"a/bad", ESettingType::Int, 9,
         [](Target& t, const QVariant& v) { t.log.push_back(QStringLiteral("bad=") + v.toString()); }, nullptr},
        {"a/missing", ESettingType::Bool, QVariant(),
         [](Target& t, const QVariant&) { t.log.push_back(QStringLiteral("missing")); },
         [](Target&) { return QVariant(true); }, [](Target& t) { t.log.push_back(QStringLiteral("after")); }},
        {"a/colour", ESettingType::UChar, QVariant(), nullptr, [](Target&) { return QVariant(300); }},
    };
    CQtSettingsStore store(path);
    Target target;
    // For "a/int" the text "7" converts and is applied. For "a/bad" the text "seven" does not
    // convert, so the default 9 is applied. "a/missing" has neither a value nor a default, so its
    // read callback is skipped, but its after step still runs.
    ReadSettingsRows(rows, target, &store);
    EXPECT_EQ(target.log, (std::vector<QString>{QStringLiteral("int=7"), QStringLiteral("bad=9"),
                                                QStringLiteral("after")}));
    // Without a store every key is missing.
    Target none;
    // Now "a/int" is missing too. It has no default, so its callback is not called and the target
    // keeps its own value, while the default of "a/bad" and the after step work as before.
    ReadSettingsRows(rows, none, nullptr);
    EXPECT_EQ(none.log, (std::vector<QString>{QStringLiteral("bad=9"), QStringLiteral("after")}));

    target.value = 11;
    WriteSettingsRows(rows, target, store);
    // The store has to put its changes on disk before the file is opened a second time.
    ASSERT_TRUE(store.Sync());
    auto s = OpenIni(path);
    EXPECT_EQ(s->value(QStringLiteral("a/int")).toInt(), 11);
    EXPECT_EQ(s->value(QStringLiteral("a/bad")).toString(), QStringLiteral("seven"));  // not written
    EXPECT_EQ(s->value(QStringLiteral("a/missing")).toString(), QStringLiteral("true"));
    const QVariant colour = s->value(QStringLiteral("a/colour"));
    EXPECT_EQ(int(colour.userType()), int(QMetaType::UChar));  // kept as an 8-bit value
    // The write callback gave 300, so the value is fitted to the type of its row on writing as
    // well as on reading.
    EXPECT_EQ(colour.toInt(), 255);
}

// ---- Config.ini through a window ----

// Writes a hand-edited Config.ini, starts and closes a window, and compares what was applied and written.
TEST(MainWindowSettings, ConfigRoundTripAppliesClampsAndWritesEveryKey)
{
    // One row follows a key through a whole run: the text in the file at the start, the state
    // checked while the window is open, and the text in the file after the close.
    struct Case {
        const char* key;
        const char* stored;  // null: absent
        std::function<bool(MainWindow&)> applied;
        const char* written;  // null: absent after the close
    };
    const QString uuidKey = QStringLiteral("uuid");
    // Stored values change in two ways. A number out of range is clamped and written back clamped:
    // gridPixelX 3 becomes 5 and paletteIndex 20 becomes 15. Text that does not convert counts as
    // missing, so gridCmX "abc" gives 1. For the onion colour, 255 gains full alpha, 0xFF0000FF,
    // which is written as 4278190335.
    const std::vector<Case> cases = {
        {"main/adjustIconSize", nullptr, [](MainWindow& w) { return !w.adjustIconSize(); }, nullptr},
        {"color/type", "0", [](MainWindow& w) { return w.colorPanel()->picker()->pickerMode() == 0; }, "0"},
        {"color/largePalette", nullptr, [](MainWindow& w) { return w.palettePanel()->list()->largeCells(); }, "true"},
        {"color/lockPalette", "true", [](MainWindow& w) { return w.palettePanel()->list()->locked(); }, "true"},
        {"color/paletteIndex", "20", [](MainWindow& w) { return w.palettePanel()->currentPage() == 15; }, "15"},
        {"view/gridUnit", "2", [](MainWindow&) { return SettingsView().grid.unit == TGridSettings::kUnitDivisions; }, "2"},
        {"view/gridPixelX", "3", [](MainWindow&) { return SettingsView().grid.pixelX == 5; }, "5"},
        {"view/gridCmX", "abc", [](MainWindow&) { return SettingsView().grid.cmX == 1.0; }, "1"},
        {"view/gridDivY", "0", [](MainWindow&) { return SettingsView().grid.divY == 1; }, "1"},
        // The option bars' keys (the anti-alias boxes are not all switched on at start: "env/initAA" below).
        {"tool/brushAA", "false", [](MainWindow& w) { return !w.toolBars().brushAA->isChecked(); }, "false"},
        {"tool/brushCorrection", "500", [](MainWindow& w) { return w.toolBars().stabilizerCombo->currentIndex() == 46; },
         "100"},
        // Read, never written: the file keeps what it had.
        {"tool/eraserEdge", "true", [](MainWindow& w) { return w.toolBars().softEdge->isChecked(); }, "true"},
        {"tool/dotPixel", "7", [](MainWindow& w) { return w.toolBars().dotSizeCombo->currentIndex() == 0; }, "1"},
        {"tool/fillAA", nullptr, [](MainWindow& w) { return w.toolBars().fillAA->isChecked(); }, "true"},
        {"tool/bucketExtend", "-2", [](MainWindow& w) { return w.toolBars().bucketExpand->currentIndex() == 1; }, "-2"},
        {"tool/wandThre", "300",
         [](MainWindow& w) {
             // The stored 300 is clamped to 254, and the label beside the slider has to show the
             // clamped number too.
             return w.toolBars().wandToleranceSlider->value() == 254 &&
                    w.toolBars().wandToleranceLabel->text() == QLatin1String("254");
         },
         "254"},
        {"tool/moveUndoEach", "true", [](MainWindow& w) { return w.toolBars().moveEach->isChecked(); }, "true"},
        {"tool/divideX", "0", [](MainWindow& w) { return w.toolBars().divideKerning->value() == 1; }, "1"},
        {"tool/divideUnitY", "5", [](MainWindow& w) { return w.toolBars().divideLeadingUnit->currentIndex() == 1; }, "1"},
        {"tool/textAA", nullptr, [](MainWindow& w) { return w.toolBars().textAA->isChecked(); }, "true"},
        {"tool/frameWidth", "12", [](MainWindow& w) { return w.frameWidth() == 12; }, "12"},
        {"tool/spoitIgnoreDraft", "true",
         [](MainWindow& w) { return SettingsPaint().spoitIgnoreDraft && w.toolBars().spoitIgnoreDraft->isChecked(); },
         "true"},
        {"tool/spoitTransparent", "true", [](MainWindow&) { return SettingsPaint().spoitTransparent; }, "true"},
        {"etc/transformFilter", "0", [](MainWindow&) { return AppContext().transformFilter == 1; }, "1"},
        {"etc/meshFilter", "9", [](MainWindow&) { return AppContext().meshFilter == 2; }, "2"},
        {"env/rotate", "0", [](MainWindow&) { return SettingsView().rotationStep == 1; }, "1"},
        {"env/jpeg", "80", [](MainWindow&) { return AppContext().jpegQuality == 80; }, "80"},
        // Outside its list: the start value stays (the window starts zooming smoothly).
        {"env/zoomType", "7", [](MainWindow&) { return SettingsView().zoomType == 1; }, "1"},
        {"env/tabletAPI3", "9", [](MainWindow& w) { return w.tabletApi() == 2 && SettingsView().GetTabletMode() == 2; }, "2"},
        {"env/brushCoord", "3", [](MainWindow& w) { return w.brushCoord() == 0; }, "0"},
        {"env/pro", nullptr, [](MainWindow&) { return true; }, "true"},
        {"env/initAA", "false", [](MainWindow& w) { return !w.initAA(); }, "false"},
        {"env/showNaviRot", "true", [](MainWindow& w) { return w.showNaviRot(); }, "true"},
        {"env/huion", "true", [](MainWindow& w) { return w.huion() && !SettingsPaint().penCoordinates; }, "true"},
        {"env/brushPressureGamma", "9", [](MainWindow&) { return SettingsPaint().brushPressureGamma == 4.0; }, "4"},
        {"env/autoSave", "false", [](MainWindow& w) { return !w.autoSave().IsEnabled(); }, "false"},
        {"env/fullPath", "1", [](MainWindow&) { return AppContext().showFullPath; }, "true"},
        {"env/multiTouchRotate", nullptr, [](MainWindow&) { return CAppCore::Get()->IsMultiTouchRotate(); }, "true"},
        {"env/singleTouchPaint", "false", [](MainWindow&) { return !CAppCore::Get()->IsSingleTouchPaint(); },
         "false"},
        {"env/showPixivButton", "false", [](MainWindow& w) { return !w.showPixivButton(); }, "false"},
        // The installed settings answer the value the view options took.
        {"env/layerFolderType", "5",
         [](MainWindow&) { return SettingsView().layerFolderType == 1 && AppSettings().GetInt("env/layerFolderType", 9) == 1; },
         "1"},
        {"env/undoLayerVisible", "false",
         [](MainWindow&) { return !SettingsView().undoShowsLayer && !AppSettings().GetBool("env/undoLayerVisible", true); },
         "false"},
        {"env/layerCustomOpacity", "150", [](MainWindow& w) { return w.layerPanel()->layerPanel()->customOpacity() == 100; },
         "100"},
        // The gap-closing keys apply their defaults when absent: the combo's own index 1 never survives.
        {"tool/BucketLeakChk", nullptr,
         [](MainWindow& w) { return !w.toolBars().bucketLeakCheck->isChecked() && !w.toolBars().bucketLeakCombo->isEnabled(); },
         "false"},
        {"tool/WandLeakCmbIdx", nullptr, [](MainWindow& w) { return w.toolBars().wandLeakCombo->currentIndex() == 0; }, "0"},
        {"tool/FillLassoLeakChk", "true",
         [](MainWindow& w) { return w.toolBars().lassoLeakCheck->isChecked() && w.toolBars().lassoLeakCombo->isEnabled(); },
         "true"},
        {"tool/saveKvpFast", nullptr, [](MainWindow& w) { return w.saveKvpFast(); }, "true"},
        {"anime/onionColorPrev", "255", [](MainWindow&) { return SettingsView().onionPreviousColor == 0xFF0000FFu; },
         "4278190335"},
        {"uuid", "{11111111-2222-3333-4444-555555555555}",
         [](MainWindow& w) { return w.installationId() == QLatin1String("{11111111-2222-3333-4444-555555555555}"); },
         "{11111111-2222-3333-4444-555555555555}"},
    };
    // The home is declared before the windows so that the data folder is still there when they are
    // closed and destroyed.
    SettingsHome home;
    {
        auto s = OpenIni(home.Path("Config.ini"));
        for (const Case& c : cases)
            if (c.stored)
                s->setValue(QLatin1String(c.key), QLatin1String(c.stored));
    }
    {
        MainWindow window;
        SettleWindow(window);
        for (const Case& c : cases)
            EXPECT_TRUE(c.applied(window)) << c.key;
        // The 200 ms tick copies the bars into the tool settings, which the close writes.
        window.applyToolOptions();
        // The close writes Config.ini, and the scope then destroys the window, so the file is read
        // below in its final state.
        EXPECT_TRUE(window.close());
    }
    auto s = OpenIni(home.Path("Config.ini"));
    for (const Case& c : cases) {
        // Absence has to be asked for with contains(): the value of an absent key also turns into
        // an empty text.
        if (!c.written)
            EXPECT_FALSE(s->contains(QLatin1String(c.key))) << c.key;
        else
            EXPECT_EQ(s->value(QLatin1String(c.key)).toString(), QLatin1String(c.written)) << c.key;
    }
    // The keys saveConfig writes besides the table's values.
    for (const char* key : {"main/geometry2", "main/windowState2", "layer/visible", "statusBar/visible"})
        EXPECT_TRUE(s->contains(QLatin1String(key))) << key;
    EXPECT_FALSE(s->contains(QStringLiteral("main/style")));  // no style menu is offered
    EXPECT_EQ(OpenIni(home.Path("Language.ini"))->value(QStringLiteral("language/index")).toInt(), 0);
    EXPECT_TRUE(QFile::exists(home.Path("grad.xml")));
    EXPECT_FALSE(QFile::exists(home.Path("Initialize.ini")));  // removed at the end of a normal close
}

// The host callbacks work on the window's open settings store. A new folder is visible through
// that store at once and reaches Config.ini with the close.
TEST(MainWindowSettings, TheScriptEditorFolderIsTheStoresKey)
{
    SettingsHome home;
    {
        auto s = OpenIni(home.Path("Config.ini"));
        s->setValue(QStringLiteral("main/bsEditorFolder"), QStringLiteral("/scripts/a"));
    }
    MainWindow window;
    const TMainWindowHost& host = MainWindowHost();
    EXPECT_EQ(host.getBsEditorFolder(), QStringLiteral("/scripts/a"));
    host.setBsEditorFolder(QStringLiteral("/scripts/b"));
    EXPECT_EQ(window.configSettings()->Value(QStringLiteral("main/bsEditorFolder")).toString(),
              QStringLiteral("/scripts/b"));
    EXPECT_TRUE(window.close());
    EXPECT_EQ(OpenIni(home.Path("Config.ini"))->value(QStringLiteral("main/bsEditorFolder")).toString(),
              QStringLiteral("/scripts/b"));
}

// Covers values that the round trip leaves out: another grid unit, an angle above its range, and
// colours stored one channel per key.
TEST(MainWindowSettings, OtherStoredValuesAndTheColourRestore)
{
    SettingsHome home;
    // The stored channels are laid over the current colours, so both need a known value before the
    // window starts.
    SettingsPaint().SetForeColor(0xFF102030u);
    SettingsPaint().SetBackColor(0xFFFFFFFFu);
    {
        auto s = OpenIni(home.Path("Config.ini"));
        s->setValue(QStringLiteral("view/gridUnit"), 3);
        s->setValue(QStringLiteral("env/rotate"), 400);
        s->setValue(QStringLiteral("etc/colorRestore"), true);
        s->setValue(QStringLiteral("etc/colorForeR"), QVariant::fromValue<uchar>(0xAA));
        s->setValue(QStringLiteral("etc/colorForeG"), QStringLiteral("abc"));  // keeps the current channel
        s->setValue(QStringLiteral("etc/colorBgB"), 300);                       // clamped
    }
    {
        MainWindow window;
        SettleWindow(window);
        EXPECT_EQ(SettingsView().grid.unit, TGridSettings::kUnitMm);
        // The stored 400 lies above the range of the step and is clamped to its upper end.
        EXPECT_EQ(SettingsView().rotationStep, 90);
        // Red comes from the file. Green holds text that is no number and blue has no key, so
        // those two keep 0x20 and 0x30 of the colour set before the start.
        EXPECT_EQ(SettingsPaint().ForeColor(), 0xFFAA2030u);
        // Only blue was stored, as 300. Clamping gives 255 and leaves white as it is, whereas
        // cutting it to eight bits would have given 44.
        EXPECT_EQ(SettingsPaint().BackColor(), 0xFFFFFFFFu);
        // A colour different from the restored one shows that the close writes the current colour:
        // red 1 and blue 3 are expected in the file below.
        SettingsPaint().SetForeColor(0xFF010203u);
        EXPECT_TRUE(window.close());
    }
    auto s = OpenIni(home.Path("Config.ini"));
    EXPECT_EQ(s->value(QStringLiteral("view/gridUnit")).toInt(), 3);
    EXPECT_EQ(s->value(QStringLiteral("etc/colorForeR")).toInt(), 1);
    EXPECT_EQ(s->value(QStringLiteral("etc/colorForeB")).toInt(), 3);

    // Without the restore the stored colours are ignored, and still rewritten at close.
    s->setValue(QStringLiteral("etc/colorRestore"), false);
    // This object stays open while the next window reads the file, so the change has to be put on
    // disk by hand.
    s->sync();
    SettingsPaint().SetForeColor(0xFF445566u);
    {
        MainWindow window;
        SettleWindow(window);
        EXPECT_EQ(SettingsPaint().ForeColor(), 0xFF445566u);
        EXPECT_TRUE(window.close());
    }
    // 0x44 is the red of the colour that was current at the close, not the 1 left by the run
    // before.
    EXPECT_EQ(OpenIni(home.Path("Config.ini"))->value(QStringLiteral("etc/colorForeR")).toInt(), 0x44);
}

// The geometry and dock state of a minimised window are not those the user works with, so such a
// close leaves the layout keys alone and writes the other settings as usual.
TEST(MainWindowSettings, ClosingWhileMinimisedKeepsTheLayoutKeys)
{
    SettingsHome home;
    {
        auto s = OpenIni(home.Path("Config.ini"));
        // This text is not a geometry Qt can restore. Finding it unchanged after the close shows
        // that the key was not written over.
        s->setValue(QStringLiteral("main/geometry2"), QByteArray("old geometry"));
        s->setValue(QStringLiteral("layer/visible"), false);
        s->setValue(QStringLiteral("env/rotate"), 45);
    }
    {
        MainWindow window;
        SettleWindow(window);
        SettingsView().rotationStep = 15;
        window.setWindowState(Qt::WindowMinimized);
        // If the platform did not minimise the window, the rest would test an ordinary close, so
        // the test stops here.
        ASSERT_TRUE(window.isMinimized());
        EXPECT_TRUE(window.close());
    }
    auto s = OpenIni(home.Path("Config.ini"));
    EXPECT_EQ(s->value(QStringLiteral("main/geometry2")).toByteArray(), QByteArray("old geometry"));
    EXPECT_FALSE(s->value(QStringLiteral("layer/visible")).toBool());
    // The file did not hold this key before, so its absence shows that no visibility was written
    // for that panel, which an unchanged value alone could not show.
    EXPECT_FALSE(s->contains(QStringLiteral("color/visible")));
    // 15 was set while the window was open, so the close did save the settings that are not part
    // of the layout.
    EXPECT_EQ(s->value(QStringLiteral("env/rotate")).toInt(), 15);
}

// With no files to read, each part has to come up with its built-in content: palette, brush sizes,
// brush lists and an installation id. The close then saves that content for the next start.
TEST(MainWindowSettings, FirstStartWithAnEmptyDataFolder)
{
    SettingsHome home;
    SettingsView().grid = TGridSettings();  // as in a fresh process
    QString uuid;
    {
        MainWindow window;
        SettleWindow(window);
        EXPECT_TRUE(window.windowState() & Qt::WindowMaximized);
        EXPECT_EQ(SettingsView().grid.unit, TGridSettings::kUnitCm);
        const auto& pages = window.palettePanel()->palettes();
        // Only the first page has built-in colours. They run from black to white, and the other
        // fifteen pages start empty.
        EXPECT_EQ(pages[0].size(), 110u);
        EXPECT_EQ(pages[0][0].colour, 0xFF000000u);
        EXPECT_EQ(pages[0][109].colour, 0xFFFFFFFFu);
        for (int i = 1; i < 16; ++i)
            EXPECT_TRUE(pages[size_t(i)].empty()) << i;
        EXPECT_EQ(window.brushSizes(), WidgetBrushSize::defaultSizes());
        EXPECT_EQ(window.brushSizes().size(), 28u);
        const WidgetBrushList* list = window.brushList();
        EXPECT_EQ(list->list(WidgetBrushList::kBrushList).brushes.size(), 41u);
        EXPECT_EQ(list->list(WidgetBrushList::kEraserList).brushes.size(), 7u);
        // The script presets (29 to 37) read their parameters from their scripts.
        const CBrushInfo& marker = *list->list(WidgetBrushList::kBrushList).brushes[29];
        EXPECT_TRUE(marker.IsScript());
        EXPECT_GT(marker.options.count, 0);
        // The script named by the preset has to be in the data folder after a first start, or its
        // parameters could not have been read from there.
        EXPECT_TRUE(QFile::exists(home.Path("brush_script/") + marker.options.scriptFile));
        EXPECT_EQ(list->currentIndex(), 0);
        // The addresses are compared, not the contents: the paint context refers to the very entry
        // the list has applied and holds no copy of it.
        EXPECT_EQ(&SettingsPaint().CurrentBrush(), list->appliedBrush());
        EXPECT_EQ(SettingsPaint().CurrentBrush().name, list->list(0).brushes[0]->name);
        // The id was generated in this run, so it is kept to check below that the same one was
        // saved.
        uuid = window.installationId();
        EXPECT_TRUE(uuid.startsWith(QLatin1Char('{')) && uuid.endsWith(QLatin1Char('}'))) << uuid.toStdString();
        // SettleWindow watches panel 0 alone, so the other panels are checked here.
        for (int i = 0; i < MainWindow::kPanelCount; ++i)
            EXPECT_FALSE(window.panel(i)->trackingSuspended) << i;
        // This file exists while the window is open. A normal close removes it, as the round trip
        // test checks.
        EXPECT_TRUE(QFile::exists(home.Path("Initialize.ini")));
        EXPECT_TRUE(window.close());
    }
    EXPECT_EQ(OpenIni(home.Path("Config.ini"))->value(QStringLiteral("uuid")).toString(), uuid);
    for (const char* name : {"BrushNew.xml", "EraserNew.xml", "BrushSize.ini", "Palette.ini"})
        EXPECT_TRUE(QFile::exists(home.Path(name))) << name;
    // Palette pages are numbered from the second one on, and an empty page gets no file.
    EXPECT_FALSE(QFile::exists(home.Path("Palette2.ini")));
    // The paint context no longer points into a destroyed list.
    EXPECT_EQ(&SettingsPaint().CurrentBrush(), &SettingsPaint().defaultBrush);
    // The panel manager is shared and outlives the window, so the window has to take its pointer
    // out when it is destroyed.
    EXPECT_EQ(PanelManager::instance().window, nullptr);
}

TEST(MainWindowSettings, BadSettingsFilesReadAsAbsentAndAreNotWrittenOver)
{
    // Truncated and hand-edited files: no crash; a Config.ini that Qt cannot parse reads as absent keys
    // and is not written over.
    {
        // Each block has its own home, so a file broken in one does not reach the windows of the
        // next.
        SettingsHome home;
        const QByteArray broken = "[main]\ngeometry2=@ByteArray(\\x1\\x2\nwindowState2=@Variant(\\0\\0\n"
                                  "[color]\ntype=0\npaletteIndex=@Invalid()\n[env\nrotate=45\n[view]\ngridSub=4";
        home.Write("Config.ini", broken);
        home.Write("ColorHistory.ini", "[0]\nr=@Variant(\\0\\0\\0\\x86");
        home.Write("BrushSize.ini", "\x01\x02\xff[[[");
        home.Write("Palette.ini", "");
        // The grid belongs to the shared view options. Without the reset, a value left by an
        // earlier test could hide what this start applies.
        SettingsView().grid = TGridSettings();
        MainWindow window;
        SettleWindow(window);
        // The file does say gridSub=4 and type=0, but one section line lacks its bracket. The file
        // then counts as unreadable as a whole, so the defaults 1 and 1 apply even to keys that
        // look fine.
        EXPECT_EQ(SettingsView().grid.sub, 1);
        EXPECT_EQ(window.colorPanel()->picker()->pickerMode(), 1);
        EXPECT_EQ(window.palettePanel()->currentPage(), 0);
        // Bytes that form no size list give the 28 built-in sizes, just as an absent file does.
        EXPECT_EQ(window.brushSizes().size(), 28u);
        EXPECT_TRUE(window.palettePanel()->palettes()[0].empty());  // an existing empty file: an empty page
        // The value is cut off in the middle of a variant. The entry may be dropped or read with a
        // fallback, and both results are accepted.
        EXPECT_LE(window.colorHistoryPanel()->colors().size(), 1u);
        EXPECT_TRUE(window.close());
        QFile config(home.Path("Config.ini"));
        ASSERT_TRUE(config.open(QIODevice::ReadOnly));
        // The comparison is byte for byte, so even a rewrite with the same keys would be noticed.
        EXPECT_EQ(config.readAll(), broken);
    }
    // A variant whose sizes Qt would trust (a list of 0x30603000 entries) is not decoded: the file reads
    // as absent and is kept as it is.
    {
        SettingsHome home;
        const QByteArray list = "[0]\nname=a\nr=@Variant(\\0\\0\\0\\t0`\\0\\0)\ng=1\nb=2\n";
        home.Write("Palette2.ini", list);
        // Config.ini gets a value of the same kind, so the window also has to start and close with
        // its main settings file refused.
        home.Write("Config.ini", "[env]\nrotate=@Variant(\\0\\0\\0\\t0`\\0\\0)\n");
        MainWindow window;
        SettleWindow(window);
        EXPECT_TRUE(window.palettePanel()->palettes()[1].empty());
        EXPECT_TRUE(window.close());
        QFile palette(home.Path("Palette2.ini"));
        ASSERT_TRUE(palette.open(QIODevice::ReadOnly));
        EXPECT_EQ(palette.readAll(), list);
    }
    // A Config.ini that Qt cannot read stays as it is.
    {
        SettingsHome home;
        // A folder with the name of the file makes every attempt to open it fail.
        ASSERT_TRUE(QDir().mkpath(home.Path("Config.ini")));
        MainWindow window;
        SettleWindow(window);
        EXPECT_TRUE(window.close());
        EXPECT_TRUE(QFileInfo(home.Path("Config.ini")).isDir());
    }
}

// Initialize.ini holding a value whose decoding overflows Qt's reader: the start sets it aside and writes
// this run's layout in its place; the Initialize command reads one refused during the run as absent.
TEST(MainWindowSettings, ARefusedLayoutFileIsSetAsideAndReplaced)
{
    SettingsHome home;
    const QString path = home.Path("Initialize.ini");
    const QByteArray refused = "[main]\n" + NestedVariantLine("windowState2");
    // NestedVariantLine builds a value that the guard is to catch before Qt decodes it.
    home.Write("Initialize.ini", refused);
    // Decoding such a value could end the whole process, so the run takes place in a child: a
    // crash there fails this test and leaves the others running. The child reports by text, where
    // an empty one means success.
    ExpectInChildProcess([&]() -> std::string {
        MainWindow window;
        // Setting the file aside happens while the window is built, so no settle pass is needed
        // before this check.
        if (ReadBytes(RefusedIniFilePath(path)) != refused)
            return "the refused file was not kept aside";
        // The keys show that a new file was written in the place of the refused one, from the
        // layout this run started with.
        if (!OpenIni(path)->contains(QStringLiteral("main/geometry2")) ||
            OpenIni(path)->value(QStringLiteral("main/style")).toString() != QStringLiteral("Default"))
            return "this run's layout was not written";
        // Another key is used this time, so the file set aside now differs from the one set aside
        // at the start.
        const QByteArray again = "[main]\n" + NestedVariantLine("geometry2");
        WriteBytes(path, again);
        window.initializeWindowLayout();
        // Unlike the start, the command writes no new layout file, so the path stays free after
        // the refused one has gone.
        if (QFile::exists(path) || ReadBytes(RefusedIniFilePath(path)) != again)
            return "the Initialize command did not set the refused file aside";
        return {};
    });
}

// ---- List files ----

TEST(MainWindowSettings, PalettesAndHistoryEndAtGapsAndEmptySlotsLoseTheirFiles)
{
    SettingsHome home;
    // The number in the file name is one above the page index, so this is pages[3]. Entries are
    // read from [0] up to the first gap: section [2] is absent, so [3] is dropped and two colours
    // remain. The red of 300 is clamped to 255.
    home.Write("Palette4.ini", "[0]\nname=a\nr=1\ng=2\nb=3\n[1]\nname=b\nr=300\ng=0\nb=0\n[3]\nname=d\nr=9\ng=9\nb=9\n");
    home.Write("Palette2.ini", "[0]\nname=x\nr=4\ng=5\nb=6\n");
    home.Write("ColorHistory.ini", "[0]\nr=10\ng=20\nb=30\n[1]\nr=1\ng=1\nb=1\n[3]\nr=5\ng=5\nb=5\n");
    // An entry that is no usable size is skipped, but an absent section ends the list. -1 and
    // "abc" drop out, 7.5 is still read, and the 9 behind the gap at [4] is not.
    home.Write("BrushSize.ini", "[0]\nsize=3\n[1]\nsize=-1\n[2]\nsize=abc\n[3]\nsize=7.5\n[5]\nsize=9\n");
    {
        MainWindow window;
        SettleWindow(window);
        const auto& pages = window.palettePanel()->palettes();
        EXPECT_EQ(pages[0].size(), 110u);  // no Palette.ini: the built-in palette
        // The entries are indexed below, so a wrong count has to end the test here.
        ASSERT_EQ(pages[3].size(), 2u);
        EXPECT_EQ(pages[3][0].colour, 0xFF010203u);
        EXPECT_EQ(pages[3][0].name, QStringLiteral("a"));
        EXPECT_EQ(pages[3][1].colour, 0xFFFF0000u);
        const auto& history = window.colorHistoryPanel()->colors();
        ASSERT_EQ(history.size(), 2u);
        // The channels 10, 20 and 30 are 0A, 14 and 1E in hex, and the alpha is filled in as full.
        EXPECT_EQ(history[0].colour, 0xFF0A141Eu);
        EXPECT_EQ(window.brushSizes(), (std::vector<double>{3, 7.5}));
        // Clearing the two pages in memory tests the removal of files at close: page 3 has a file
        // to lose, while page 0 was built in and has none.
        window.palettePanel()->palettes()[3].clear();
        window.palettePanel()->palettes()[0].clear();
        EXPECT_TRUE(window.close());
    }
    EXPECT_FALSE(QFile::exists(home.Path("Palette4.ini")));
    EXPECT_FALSE(QFile::exists(home.Path("Palette.ini")));
    EXPECT_TRUE(QFile::exists(home.Path("Palette2.ini")));
    std::vector<TPaletteColor> again;
    // The close rewrote the history, so the entry behind the gap is gone from the file as well,
    // and two entries are left to read.
    ReadColorHistoryFile(home.Path("ColorHistory.ini"), again, 256);
    EXPECT_EQ(again.size(), 2u);
    {
        MainWindow window;
        // An empty first page cannot be told from a first start, because neither has a file, so
        // the built-in colours come back. Page 3 has no built-in content and stays empty.
        EXPECT_EQ(window.palettePanel()->palettes()[0].size(), 110u);
        EXPECT_TRUE(window.palettePanel()->palettes()[3].empty());
        EXPECT_EQ(window.palettePanel()->palettes()[1][0].name, QStringLiteral("x"));
        // Pages run from 0 to 15, so 16 is refused although the file itself is readable.
        EXPECT_FALSE(window.loadPaletteFile(home.Path("Palette2.ini"), 16));
        window.close();
    }
}

// The history is a list without duplicates, newest first, with a fixed maximum. A repeated colour
// moves to the front and the list does not grow.
TEST(MainWindowSettings, ColorHistoryPutsColoursFirstAndKeepsItsMaximum)
{
    UiTestApplication();
    WidgetColorHistory history;
    // 300 different colours go into 256 places. The oldest fall out, which leaves 44 to 299 with
    // 299 in front, and each colour gets full alpha.
    for (uint32_t i = 0; i < 300; ++i)
        history.addColor(i);
    ASSERT_EQ(history.colors().size(), 256u);
    EXPECT_EQ(history.colors()[0].colour, 0xFF00012Bu);  // 299
    history.addColor(0xFF000100u);                       // 256 moves to the front
    EXPECT_EQ(history.colors().size(), 256u);
    EXPECT_EQ(history.colors()[0].colour, 0xFF000100u);
    // 299 was in front before and has moved back by one, so the other entries keep their order.
    EXPECT_EQ(history.colors()[1].colour, 0xFF00012Bu);
}

TEST(MainWindowSettings, ThePointerReleaseRecordsTheColourOnlyWhileTheHistoryIsShown)
{
    SettingsHome home;
    MainWindow window;
    // A child widget counts as visible only inside a shown window, and the recording depends on
    // that.
    window.show();
    SettleWindow(window);
    // The history starts hidden on a first start: show it.
    if (!window.colorHistoryPanel()->isVisible())
        window.onWindowColorHistory();
    SettingsPaint().SetForeColor(0xFF123456u);
    window.recordColorHistory();
    ASSERT_EQ(window.colorHistoryPanel()->colors().size(), 1u);
    EXPECT_EQ(window.colorHistoryPanel()->colors()[0].colour, 0xFF123456u);
    // The menu slot is a toggle: the history is shown at this point, so the call hides it and the
    // next colour is not to be recorded.
    window.onWindowColorHistory();
    SettingsPaint().SetForeColor(0xFF654321u);
    window.recordColorHistory();
    EXPECT_EQ(window.colorHistoryPanel()->colors().size(), 1u);
    window.close();
}

TEST(MainWindowSettings, BrushListsFallBackFromXmlToLegacyToBuiltIn)
{
    // The XML lists, with their groups and current index.
    {
        SettingsHome home;
        // Three entries with index 2 as current let the test tell a restored index from the
        // default of 0.
        std::vector<CBrushInfo> brushes(3);
        brushes[2].name = QStringLiteral("third");
        const std::vector<TBrushGroup> groups = {{true, QStringLiteral("inks")}};
        ASSERT_TRUE(WriteBrushList(home.Path("BrushNew.xml"), brushes, groups, 2, 0));
        // The group file belongs to the legacy lists. With an XML list present its group must not
        // appear beside "inks".
        home.Write("BrushGroup.ini", "[0]\nname=ignored\n");
        MainWindow window;
        const WidgetBrushList::TList& l = window.brushList()->list(WidgetBrushList::kBrushList);
        EXPECT_EQ(l.brushes.size(), 3u);
        ASSERT_EQ(l.groups.size(), 1u);
        EXPECT_EQ(l.groups[0].name, QStringLiteral("inks"));
        EXPECT_EQ(l.active, 2);
        EXPECT_EQ(SettingsPaint().CurrentBrush().name, QStringLiteral("third"));
        // Brushes and erasers fall back separately: with no eraser file of either kind, the
        // built-in erasers are used beside the stored brushes.
        EXPECT_EQ(window.brushList()->list(WidgetBrushList::kEraserList).brushes.size(), 7u);
        window.close();
    }
    // No XML list: the legacy ini lists and their group files.
    {
        SettingsHome home;
        home.Write("Brush.ini", "version=1\nactiveIndex=1\n[0]\nname=old pen\nwidth=20\npGamma=5\n"
                                "iriNuki=false\npp=true\nppFadeInLen=0.2\nppFadeCurve=linear\n"
                                "[1]\nname=old eraser\ntype=eraser\nmin=0.5\n[3]\nname=after gap\n");
        home.Write("BrushGroup.ini", "[0]\nname=g1\n[1]\nname=g2\nexpand=false\n[3]\nname=g4\n");
        MainWindow window;
        const WidgetBrushList::TList& l = window.brushList()->list(WidgetBrushList::kBrushList);
        // Section [2] is absent, so the list ends before "after gap" and two brushes remain.
        ASSERT_EQ(l.brushes.size(), 2u);
        EXPECT_EQ(l.brushes[0]->R, 20.0);
        // The stored pGamma of 5 is clamped to 4.
        EXPECT_EQ(l.brushes[0]->control, 4.0);
        EXPECT_TRUE(l.brushes[0]->pressurePreset.enabled);  // "pp" wins over "iriNuki"
        EXPECT_EQ(l.brushes[0]->pressurePreset.ppFadeInLen, 0.2);
        EXPECT_EQ(l.brushes[0]->pressurePreset.ppFadeFunc, 0);
        EXPECT_EQ(l.brushes[1]->kind, int(kBrushEraser));
        EXPECT_EQ(l.active, 1);
        // The groups stop at their gap in the same way, so "g4" is dropped.
        ASSERT_EQ(l.groups.size(), 2u);
        // The first group has no "expand" key and therefore opens expanded. The second one is
        // closed because its key says false.
        EXPECT_TRUE(l.groups[0].expanded);
        EXPECT_FALSE(l.groups[1].expanded);
        window.close();
    }
    // An XML list that yields nothing: the built-in set; the legacy file is not consulted.
    {
        SettingsHome home;
        home.Write("BrushNew.xml", "<not a brush list");
        home.Write("Brush.ini", "[0]\nname=old pen\n");
        home.Write("EraserNew.xml", "");
        MainWindow window;
        // The presence of the XML file alone decides that the legacy list is skipped. Otherwise
        // this list would hold the single "old pen".
        EXPECT_EQ(window.brushList()->list(WidgetBrushList::kBrushList).brushes.size(), 41u);
        // An empty file is as unusable as a broken one and also leads to the built-in erasers.
        EXPECT_EQ(window.brushList()->list(WidgetBrushList::kEraserList).brushes.size(), 7u);
        window.close();
    }
}

TEST(MainWindowSettings, AFailedBrushListSaveWarnsAndTheRunGoesOn)
{
    SettingsHome home;
    MainWindow window;
    // A folder where the list file belongs cannot be replaced by the list.
    ASSERT_TRUE(QDir().mkpath(home.Path("BrushNew.xml") + QStringLiteral("/x")));
    bool warned = false;
    // The warning is modal, so saveBrushLists does not return until it is closed. The timer is set
    // beforehand and fires inside the dialog's own event loop, where it notes the dialog and
    // closes it.
    QTimer::singleShot(0, [&warned] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            warned = true;
            box->close();
        }
    });
    EXPECT_FALSE(window.saveBrushLists());
    EXPECT_TRUE(warned);
    // The failed save leaves the list in memory complete, so the user can go on working and save
    // later.
    EXPECT_EQ(window.brushList()->count(), 41);
    // The eraser list is written although the brush list failed, so one bad path does not cost
    // both.
    EXPECT_TRUE(QFile::exists(home.Path("EraserNew.xml")));
}

// Next is the first size above the current one and previous the last one below it. At an end of
// the list the end itself is the answer, and from outside the list only the direction towards it
// finds something.
TEST(BrushSizePanel, NextAndPreviousPresetSizes)
{
    const std::vector<double> sizes = {1, 2, 5, 10};
    struct Case {
        double current;
        bool nextFound;
        double next;
        bool previousFound;
        double previous;
    };
    // From 3, which is not in the list, next is 5 and previous is 2. From 10 next stays 10, while
    // from 20 there is no next and previous is 10. From 0.5 it is the other way round.
    const Case cases[] = {
        {0.5, true, 1, false, 0}, {1, true, 2, true, 1},  {3, true, 5, true, 2},
        {5, true, 10, true, 2},   {10, true, 10, true, 5}, {20, false, 0, true, 10},
    };
    for (const Case& c : cases) {
        // -1 is none of the sizes, so an output that was not filled in shows up. It is compared
        // only where a size was found.
        double out = -1;
        EXPECT_EQ(WidgetBrushSize::nextSize(sizes, c.current, out), c.nextFound) << c.current;
        if (c.nextFound)
            EXPECT_EQ(out, c.next) << c.current;
        EXPECT_EQ(WidgetBrushSize::previousSize(sizes, c.current, out), c.previousFound) << c.current;
        if (c.previousFound)
            EXPECT_EQ(out, c.previous) << c.current;
    }
    double out = 0;
    // An empty list has no end to stay at, so nothing is found.
    EXPECT_FALSE(WidgetBrushSize::nextSize({}, 3, out));
}

// The list reader's entries are moved into the list's store: a copy allocates every curve afresh.
static_assert(std::is_nothrow_move_constructible<CBrushInfo>::value, "brush lists move their entries");
// A growing std::vector copies its elements when their move constructor may throw, and inserting
// or erasing shifts them by assignment, so both kinds of move have to hold.
static_assert(std::is_nothrow_move_assignable<CBrushInfo>::value, "brush lists move their entries");

TEST(BrushListPanel, SelectionClampsAndStepsStayInTheList)
{
    UiTestApplication();
    WidgetBrushList list;
    // This writer accepts every save without touching the disk, which lets the list be edited here
    // with no data folder behind it.
    list.setListWriter([](const QString&, const BrushListEntries&, const std::vector<BrushListGroup>&, int) {
        return true;
    });
    list.setDefaultErasers();
    list.setListKind(WidgetBrushList::kEraserList);
    // There are seven built-in erasers, so 40 is clamped to the last index, 6. The steps at either
    // end then stay where they are and do not wrap round.
    list.selectCurrent(40);
    EXPECT_EQ(list.currentIndex(), 6);
    list.selectNextBrush();
    EXPECT_EQ(list.currentIndex(), 6);
    list.selectCurrent(0);
    list.selectPreviousBrush();
    EXPECT_EQ(list.currentIndex(), 0);
    EXPECT_EQ(&SettingsPaint().CurrentBrush(), list.appliedBrush());
    // A unified brush is refused; another goes after the current one in its group.
    CBrushInfo unified;
    unified.SetKindUnified();
    // A refused brush gives null and leaves the list as it was, so callers have to check the
    // result.
    EXPECT_EQ(list.addBrushAfterCurrent(unified), nullptr);
    // Entry 0 is the current one. Giving it a group of its own shows that the added brush takes
    // over the group of its neighbour.
    list.list(WidgetBrushList::kEraserList).brushes[0]->group = 2;
    CBrushInfo added;
    added.name = QStringLiteral("added");
    ASSERT_NE(list.addBrushAfterCurrent(added), nullptr);
    // The new entry stands directly after the old current one and becomes current and applied in
    // the same call.
    EXPECT_EQ(list.currentIndex(), 1);
    EXPECT_EQ(list.currentEntry()->group, 2);
    EXPECT_EQ(SettingsPaint().CurrentBrush().name, QStringLiteral("added"));
    // The brush list itself is untouched and empty.
    EXPECT_TRUE(list.list(WidgetBrushList::kBrushList).brushes.empty());

    // Duplicating makes the copy current at the entry's place; removing keeps the index in the list.
    const int count = list.count();
    list.duplicateCurrent();
    EXPECT_EQ(list.count(), count + 1);
    EXPECT_EQ(list.currentIndex(), 1);
    // The entry duplicated has moved to index 2 with its name unchanged, while the index of the
    // current entry stays 1.
    EXPECT_EQ(list.list(WidgetBrushList::kEraserList).brushes[2]->name, QStringLiteral("added"));
    list.selectCurrent(list.count() - 1);
    list.removeBrush(list.currentIndex());
    EXPECT_EQ(list.count(), count);
    // Removing the last entry would leave the index one past the end, so the new last entry
    // becomes current.
    EXPECT_EQ(list.currentIndex(), count - 1);
    // Emptying the list is the hard case for the paint context: it refers to the applied entry, so
    // it has to go back to its own default brush before that entry is gone.
    while (list.count() > 0)
        list.removeBrush(0);
    EXPECT_EQ(list.currentIndex(), -1);
    EXPECT_EQ(list.appliedBrush(), nullptr);
    EXPECT_EQ(&SettingsPaint().CurrentBrush(), &SettingsPaint().defaultBrush);
}

// ---- Docks and the Window menu ----

TEST(MainWindowDocks, DocksInTheirOrderAreasAndTitles)
{
    SettingsHome home;
    MainWindow window;
    // The order follows the panel numbers. Qt matches docks by object name when it restores a
    // saved window state, so a changed name would lose that dock's place in layouts already
    // stored.
    const char* const names[] = {"DockColor", "DockColorHistory", "DockPalette", "DockBrushPreview",
                                 "DockBrushControl", "DockBrush", "DockNavi", "DockLayer",
                                 "DockReference", "DockBrushSize"};
    const char* const titles[] = {"Color", "Color History", "Palette", "Brush Preview", "Brush Control",
                                  "Brush", "Navigator", "Layer", "Reference", "Brush Size"};
    for (int i = 0; i < MainWindow::kPanelCount; ++i) {
        QDockWidget* dock = window.dock(i);
        ASSERT_NE(dock, nullptr);
        EXPECT_EQ(dock->objectName(), QLatin1String(names[i]));
        EXPECT_EQ(dock->windowTitle(), QLatin1String(titles[i]));
        EXPECT_EQ(dock->widget(), window.panel(i));
        // Panels 0 to 5 start on the left and 6 to 9 on the right.
        EXPECT_EQ(window.dockWidgetArea(dock), i < 6 ? Qt::LeftDockWidgetArea : Qt::RightDockWidgetArea) << i;
        EXPECT_EQ(dock->allowedAreas(), Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    }
    const PanelManager& panels = PanelManager::instance();
    // Other code reaches the panels through this shared object, so it has to point at the parts of
    // the window that is open.
    EXPECT_EQ(panels.window, &window);
    EXPECT_EQ(panels.layer, window.layerPanel());
    EXPECT_EQ(panels.central, window.widgetCentral());
    EXPECT_EQ(panels.brushList(), window.brushList());
    window.close();
}

TEST(MainWindowDocks, ADockClosedByTheUserStaysHiddenAfterARestart)
{
    SettingsHome home;
    {
        MainWindow window;
        window.show();
        SettleWindow(window);
        // Closing the dock goes the same way as a click on its close button, and because tracking
        // is active by now it counts as the user's choice.
        window.dock(MainWindow::kPanelLayer)->close();
        EXPECT_TRUE(window.layerPanel()->hiddenFlag);
        // The check marks are brought up to date when the menu is about to open, so this has to
        // run before they are read.
        window.onWindowMenu();
        EXPECT_FALSE(window.form().action_WindowLayer->isChecked());
        EXPECT_TRUE(window.form().action_WindowColor->isChecked());
        EXPECT_TRUE(window.close());
    }
    EXPECT_FALSE(OpenIni(home.Path("Config.ini"))->value(QStringLiteral("layer/visible")).toBool());
    // The first window is gone by now, so this start knows of the closed dock only through the
    // file.
    MainWindow window;
    window.show();
    SettleWindow(window);
    EXPECT_FALSE(window.dock(MainWindow::kPanelLayer)->isVisible());
    EXPECT_TRUE(window.dock(MainWindow::kPanelNavi)->isVisible());
    // Opening it from the Window menu records the choice again.
    window.onWindowLayer();
    EXPECT_TRUE(window.dock(MainWindow::kPanelLayer)->isVisible());
    // The flag follows the reopening too, otherwise the dock would count as hidden by the user at
    // the next close.
    EXPECT_FALSE(window.layerPanel()->hiddenFlag);
    window.close();
}

TEST(MainWindowDocks, ShowHideTwiceKeepsEveryChoiceAndInitializeShowsAll)
{
    SettingsHome home;
    MainWindow window;
    window.show();
    SettleWindow(window);
    window.onWindowPalette();  // the user hides the palette; the history starts hidden
    ASSERT_TRUE(window.palettePanel()->hiddenFlag);
    // These two panels are the ones the user does not want to see. Every check below measures
    // against this choice.
    const auto userHidden = [](int i) { return i == MainWindow::kPanelPalette || i == MainWindow::kPanelColorHistory; };
    window.onWindowShowHide();
    EXPECT_TRUE(window.panelsAllHidden());
    for (int i = 0; i < MainWindow::kPanelCount; ++i) {
        EXPECT_FALSE(window.dock(i)->isVisible()) << i;
        // Hiding everything must not touch the flags: they are what tells the second call which
        // docks to bring back.
        EXPECT_EQ(window.panel(i)->hiddenFlag, userHidden(i)) << i;
    }
    window.onWindowMenu();
    EXPECT_FALSE(window.form().action_WindowInitialize->isEnabled());
    EXPECT_FALSE(window.form().action_WindowColor->isEnabled());
    EXPECT_TRUE(window.form().action_WindowBrushSize->isEnabled());
    window.onWindowShowHide();
    EXPECT_FALSE(window.panelsAllHidden());
    // The second call shows only what was visible before, so the palette and the history stay
    // hidden.
    for (int i = 0; i < MainWindow::kPanelCount; ++i)
        EXPECT_EQ(window.dock(i)->isVisible(), !userHidden(i)) << i;

    // Unlike the toggle, this command overrules the user's choices: it shows every dock and clears
    // the flags with it.
    window.initializeWindowLayout();
    for (int i = 0; i < MainWindow::kPanelCount; ++i) {
        EXPECT_TRUE(window.dock(i)->isVisible()) << i;
        EXPECT_FALSE(window.panel(i)->hiddenFlag) << i;
    }
    EXPECT_TRUE(window.isMaximized());
    EXPECT_TRUE(window.statusBar()->isVisible());
    window.close();
}

TEST(MainWindowDocks, NewViewOpensASecondWindowOnTheSameDocument)
{
    SettingsHome home;
    MainWindow window;
    // A new view needs a document to look at, so without a canvas the command does nothing.
    window.onWindowNewView();  // no canvas: nothing
    EXPECT_TRUE(window.canvasList().empty());
    auto* canvas = new WidgetCanvas(CAppCore::Get());
    window.addCanvasWindow(canvas, QStringLiteral("Untitled"));
    canvas->GetController()->ResetCanvas(32, 32, kLayer32bpp, 350);
    window.onWindowNewView();
    const std::vector<WidgetCanvas*> canvases = window.canvasList();
    ASSERT_EQ(canvases.size(), 2u);
    // The pointers are equal: the second view shares the document and does not work on a copy of
    // it.
    EXPECT_EQ(canvases[1]->GetController()->GetDocument(), canvas->GetController()->GetDocument());
    // The unsaved marks are cleared so that the close does not depend on an answer about saving.
    for (WidgetCanvas* c : canvases)
        c->GetRecord().unsaved = false;
    EXPECT_TRUE(window.close());
}

TEST(MainWindowDocks, AStyleIsAppliedOnlyWhenCalledForNoMenuOffersOne)
{
    SettingsHome home;
    MainWindow window;
    EXPECT_EQ(window.findChild<QMenu*>(QStringLiteral("menu_Style")), nullptr);
    // The slot takes the style from the action's data and not from its text, so a bare action
    // without a menu is enough to call it.
    QAction dark(QStringLiteral("dark"), nullptr);
    dark.setData(QStringLiteral("Fusion-Dark"));
    // One call changes three things that outlive the action: the dark flag, the colour around the
    // canvas and the icon theme.
    window.onWindowStyle(&dark);
    EXPECT_TRUE(IsDarkStyle());
    EXPECT_EQ(SettingsView().surroundColor, 0xFF4A4747u);
    EXPECT_EQ(QIcon::themeName(), QStringLiteral("fusion-dark"));
    QAction plain(QStringLiteral("default"), nullptr);
    plain.setData(QStringLiteral("Default"));
    // Going back to the default checks the way out of the dark style and also restores the
    // application-wide style for the tests that follow.
    window.onWindowStyle(&plain);
    EXPECT_FALSE(IsDarkStyle());
    EXPECT_EQ(SettingsView().surroundColor, 0xFF707070u);
    EXPECT_TRUE(QIcon::themeName().isEmpty());
    window.close();
}

// A panel starts with its tracking suspended, so the hiding and showing while a window is set up
// are not taken for choices of the user.
TEST(MainWindowDocks, ThePanelFlagsFollowOnlyUntrackedHideAndShow)
{
    UiTestApplication();
    QWidget parent;
    auto* panel = new WidgetReference(&parent);
    // Hiding and showing a child sends the events the flag depends on only while its parent is
    // shown.
    parent.show();
    EXPECT_TRUE(panel->trackingSuspended);
    panel->hide();
    EXPECT_FALSE(panel->hiddenFlag);  // suspended at construction
    panel->show();
    // There is no main window here whose settle pass would end the suspension, so the test does it
    // by hand.
    panel->trackingSuspended = false;
    panel->hide();
    EXPECT_TRUE(panel->hiddenFlag);
    panel->show();
    EXPECT_FALSE(panel->hiddenFlag);
}

// The window system shows the window first at another size and gives it its own only later, as window
// managers do with a maximized window: the docks come back with the heights they were left with, not
// squeezed into the first size and stretched after.
TEST(MainWindowDocks, RestoredDocksKeepTheirRoomWhenTheWindowsSizeComesLate)
{
    TestDataHome home;
    // Both runs end at this size, so differences between the dock rectangles come from the restore
    // and not from the window.
    const QSize leftSize(1400, 960);
    std::vector<QRect> left;
    {
        MainWindow window;
        window.show();
        SettleWindow(window);
        // A first start is maximised, and the window has to leave that state before a size of its
        // own can be set.
        window.showNormal();
        window.resize(leftSize);
        QTest::qWait(100);
        // The comparison needs exactly this size, so a platform that does not grant it ends the
        // test here.
        ASSERT_EQ(window.size(), leftSize);
        left = DockRects(window);
        ASSERT_TRUE(window.close());
    }
    MainWindow window;
    // The stored size is applied while the window is built, before it is shown.
    ASSERT_EQ(window.size(), leftSize);
    // This plays the smaller first size that a window manager may give before the final one.
    window.resize(1000, 700);
    window.show();
    // The first size holds for a while before the window manager's own comes.
    QTest::qWait(WindowStateManager::kSettleMs * 3);
    window.resize(leftSize);
    SettleWindow(window);
    QTest::qWait(50);  // the layout after the panels' visibility
    const std::vector<QRect> restored = DockRects(window);
    for (int i = 0; i < MainWindow::kPanelCount; ++i) {
        // A hidden dock has a null rectangle, so this compares which docks are visible before
        // their places are compared.
        EXPECT_EQ(restored[size_t(i)].isNull(), left[size_t(i)].isNull()) << i;
        // Two pixels of tolerance allow for rounding when the heights are shared out again.
        EXPECT_NEAR(restored[size_t(i)].top(), left[size_t(i)].top(), 2) << i;
        EXPECT_NEAR(restored[size_t(i)].height(), left[size_t(i)].height(), 2) << i;
    }
    window.close();
}

// In every language of the tables, the panels' labels and check boxes get the room their texts need in the
// font they are drawn with (the layouts used to squeeze them to ten pixels: "Alpha schütz", "Sperr").
TEST(MainWindowDocks, PanelTextsFitInEveryLanguage)
{
    // Language.ini's index: 1 English, then each language id + 1.
    for (int index = 1; index <= LanguageManager::kLanguageCount; ++index) {
        // Each language gets a new home, so no stored layout from the language before decides the
        // widths.
        TestDataHome home;
        QDir().mkpath(home.DataFolder());
        {
            // The scope writes the file before the window reads its language from it.
            QSettings language(home.DataFolder() + QStringLiteral("Language.ini"), QSettings::IniFormat);
            language.setValue(QStringLiteral("language/index"), index);
        }
        MainWindow window;
        window.show();
        SettleWindow(window);
        // The panels become visible with the settle pass, and their layout needs a moment more
        // before the widths can be measured.
        QTest::qWait(50);
        EXPECT_EQ(CutTexts(window), "") << "language index " << index;
        window.close();
    }
    // The language is shared by the whole process. Without this reset, later tests that expect
    // English titles would find those of the last language.
    LanguageManager::setLanguage(LanguageManager::kEnglish);
    LanguageManager::setTranslationEnabled(false);
}
