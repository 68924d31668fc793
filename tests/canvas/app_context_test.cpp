/*
 * Tests the application context and its text helpers: recent files and folders, status text,
 * window titles, menu texts, profile scanning and key tracing. Most tests build a private
 * CAppContext, but the canvas and the status output are reached through MainWindowHost(), whose
 * callbacks outlive a test. Callbacks that capture locals are therefore cleared at the end of the
 * test that set them. Status text travels in steps: the canvas record fills a parts struct, the
 * context formats it and holds it as pending, and showPendingStatus passes it on.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QSettings>
#include <QTemporaryDir>

#include <vector>

#include "canvas/base/app_context.h"
#include "canvas/base/app_context_text.h"
#include "canvas/base/canvas_record.h"
#include "canvas/base/main_window_host.h"
#include "core/util/progress.h"
#include "fileio/base/color_profile_list.h"
#include "tests/fileio/icc_test_profiles.h"

namespace {

std::vector<QString> Paths(std::initializer_list<const char*> names)
{
    std::vector<QString> out;
    for (const char* n : names)
        out.push_back(QString::fromUtf8(n));
    return out;
}

}  // namespace

TEST(AppContextRecent, AddedFilesAndFolders)
{
    // Each case loads a list from settings, adds paths in order and compares the result. The
    // newest path comes first and the list holds eight: after /1 to /9 are added, /1 has dropped
    // off the end.
    const struct {
        std::vector<QString> loaded;  // "mru/file" entries of the settings
        std::vector<QString> added;
        std::vector<QString> files;   // the list afterwards
    } cases[] = {
        {{}, Paths({"/a/1.kvp", "/a/1.kvp"}), Paths({"/a/1.kvp"})},
        {{}, Paths({"/a/1.kvp", "/b/2.png", "/a/1.kvp"}), Paths({"/a/1.kvp", "/b/2.png"})},
        {{}, Paths({"/1", "/2", "/3", "/4", "/5", "/6", "/7", "/8", "/9"}),
         Paths({"/9", "/8", "/7", "/6", "/5", "/4", "/3", "/2"})},
        // A hand-edited list keeps its duplicate; adding that path moves only its last occurrence.
        {Paths({"/x", "/y", "/x", "/z"}), {}, Paths({"/x", "/y", "/x", "/z"})},
        {Paths({"/x", "/y", "/x", "/z"}), Paths({"/x"}), Paths({"/x", "/x", "/y", "/z"})},
        {Paths({"/1", "/2", "/3", "/4", "/5", "/6", "/7", "/8"}), Paths({"/5"}),
         Paths({"/5", "/1", "/2", "/3", "/4", "/6", "/7", "/8"})},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    int n = 0;
    for (const auto& c : cases) {
        // A file per case keeps the entries of a longer list from showing up in the next one.
        const QString path = dir.filePath(QStringLiteral("mru%1.ini").arg(n++));
        {
            // The inner scope destroys the writer, which flushes its entries before the file is
            // opened again for loading.
            QSettings settings(path, QSettings::IniFormat);
            for (size_t i = 0; i < c.loaded.size(); ++i)
                settings.setValue(QStringLiteral("mru/file%1").arg(i), c.loaded[i]);
        }
        CAppContext context;
        QSettings settings(path, QSettings::IniFormat);
        context.loadRecentLists(settings);
        for (const QString& p : c.added)
            context.addRecentFile(p);
        EXPECT_EQ(context.recentFiles(), c.files) << n;
        EXPECT_LE(context.recentFolders().size(), size_t(CAppContext::kRecentCount));
    }

    CAppContext context;
    context.addRecentFile(QStringLiteral("/a/1.kvp"));
    context.addRecentFile(QStringLiteral("/b/2.kvp"));
    context.addRecentFile(QStringLiteral("/a/3.kvp"));
    // Folders follow the same rule as files: /a is added, then /b, then /a again, which moves it
    // back to the front without a second entry.
    EXPECT_EQ(context.recentFolders(), Paths({"/a", "/b"}));
}

TEST(AppContextRecent, SavedKeysAndWhatIsLeftAlone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QSettings settings(dir.filePath(QStringLiteral("Config.ini")), QSettings::IniFormat);
    // An entry beyond the two that will be saved, to see whether saving clears it.
    settings.setValue(QStringLiteral("mru/file5"), QStringLiteral("/old"));
    CAppContext context;
    context.addRecentFile(QStringLiteral("/a/1.kvp"));
    context.addRecentFile(QStringLiteral("/b/2.kvp"));
    context.saveRecentLists(settings);
    EXPECT_EQ(settings.value(QStringLiteral("mru/file0")).toString(), QStringLiteral("/b/2.kvp"));
    EXPECT_EQ(settings.value(QStringLiteral("mru/file1")).toString(), QStringLiteral("/a/1.kvp"));
    EXPECT_FALSE(settings.contains(QStringLiteral("mru/file2")));
    // Saving two files writes file0 and file1 and leaves higher keys as they were, so this one
    // survives.
    EXPECT_EQ(settings.value(QStringLiteral("mru/file5")).toString(), QStringLiteral("/old"));
    EXPECT_EQ(settings.value(QStringLiteral("mru/folder0")).toString(), QStringLiteral("/b"));

    CAppContext loaded;
    loaded.loadRecentLists(settings);  // the gap at 2..4 is skipped, entry 5 read
    EXPECT_EQ(loaded.recentFiles(), Paths({"/b/2.kvp", "/a/1.kvp", "/old"}));
}

TEST(AppContextStatus, PendingTextShownOncePerChange)
{
    QStringList shown;
    // The callback records each text that reaches the window, which makes repeated or missing
    // updates visible in the final comparison.
    MainWindowHost().setStatusText = [&shown](const QString& t) { shown << t; };
    CAppContext context;
    context.showPendingStatus();
    EXPECT_TRUE(shown.isEmpty());
    context.setStatusText(QStringLiteral("a"));
    EXPECT_TRUE(context.isStatusPending());
    context.showPendingStatus();
    // The first call used up the pending text, so this one shows nothing.
    context.showPendingStatus();
    context.setStatusText(QStringLiteral("a"));  // unchanged: nothing pending
    context.showPendingStatus();
    context.setStatusText(QStringLiteral("b"));
    context.showPendingStatus();
    EXPECT_EQ(shown, QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    // The callback refers to the local list and must be gone before that list is destroyed.
    MainWindowHost().setStatusText = nullptr;
}

namespace {
// The key provider is a plain function without captures, so the key state it reports is kept in
// these globals.
bool g_statusSpace = false;
bool g_statusAlt = false;
bool AppContextStatusKeys(int32_t key)
{
    return (key == kKeySpace && g_statusSpace) || (key == kKeyAlt && g_statusAlt);
}
}  // namespace

TEST(AppContextStatus, StatusTextParts)
{
    const QString b = QStringLiteral("   ");
    TStatusTextParts a4;
    a4.width = 2480;
    a4.height = 3508;
    a4.dpi = 300;
    a4.zoom = 0.5;
    // At 300 dpi, 2480 pixels are 2480 / 300 * 2.54 = 20.997 cm, shown as 21, and 3508 pixels give
    // 29.7. The two separators at the end remain because both tool texts are empty but keep their
    // places.
    EXPECT_EQ(BuildStatusText(a4),
              "2480 * 3508 pixel" + b + "(21 * 29.7cm)" + b + "300 dpi" + b + "50 %" + b + b);

    TStatusTextParts zero = a4;
    // A resolution of zero must give a size of 0 cm, not a division by zero. The zoom of 2/3 is
    // cut to 66 %, not rounded to 67.
    zero.dpi = 0;
    zero.zoom = 2.0 / 3.0;
    zero.mirrored = true;
    zero.toolText1 = QStringLiteral("R 10");
    zero.toolText2 = QStringLiteral("x");
    EXPECT_EQ(BuildStatusText(zero),
              "2480 * 3508 pixel" + b + "(0 * 0cm)" + b + "0 dpi" + b + "66 % (Flip)" + b + "R 10" + b + "x");

    SetKeyStateProvider(&AppContextStatusKeys);
    // The keys must be down before ReadStatusHeldKeys, which copies their state into the parts;
    // BuildStatusText then puts them in front.
    g_statusSpace = g_statusAlt = true;
    TStatusTextParts held = a4;
    ReadStatusHeldKeys(held);
    EXPECT_TRUE(BuildStatusText(held).startsWith("[Space] [Alt] " + b + "2480 * 3508 pixel"));
    g_statusSpace = g_statusAlt = false;
    SetKeyStateProvider(nullptr);
}

TEST(AppContextText, WindowTitles)
{
    // The view number appears only when there are several views and counts from 1, so index 2 of 3
    // gives #3. A name without a folder gets no path part even when the full path is asked for,
    // and an empty profile leaves out the angle brackets.
    const struct {
        const char* name;
        bool fullPath;
        int views;
        int index;
        const char* profile;
        const char* title;
    } cases[] = {
        {"/work/page 1.kvp", false, 1, 0, "", "page 1.kvp"},
        {"/work/page 1.kvp", true, 1, 0, "", "page 1.kvp - /work/page 1.kvp"},
        {"Untitled", true, 2, 0, "", "Untitled #1"},
        {"Untitled", false, 2, 1, "", "Untitled #2"},
        {"/work/a.kvp", true, 3, 2, "sRGB", "a.kvp - /work/a.kvp #3 < sRGB >"},
        {"/work/a.kvp", false, 1, 0, "Coated FOGRA39", "a.kvp < Coated FOGRA39 >"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CanvasWindowTitle(QString::fromUtf8(c.name), c.fullPath, c.views, c.index,
                                    QString::fromUtf8(c.profile)),
                  QString::fromUtf8(c.title))
            << c.title;
}

TEST(AppContextText, FlagNamesAndMenuTexts)
{
    // Each name ends in a comma and a space, the last one too. Bits without a name add nothing:
    // 0x1 | 0x200000 reads the same as 0x1 alone.
    const struct {
        unsigned bits;
        const char* names;
    } flags[] = {
        {0, ""},
        {0x1, "LAYER, "},
        {0x1 | 0x200000, "LAYER, "},
        {0x8 | 0x2, "OBJECT, COLOR, "},
        {0x8000 | 0x100000, "DISPOSE_CACHE, BRUSHCONTROLFIXED, "},
        {0x80000000u, ""},
    };
    for (const auto& f : flags)
        EXPECT_EQ(updateFlagNames(f.bits), QString::fromUtf8(f.names)) << f.bits;

    // The stripped form loses a one-letter suffix such as (&O) but keeps (&Opacity) and an
    // ampersand inside the text. The plain form also loses the trailing dots: Expand(&E)...
    // becomes Expand... and then Expand.
    const struct {
        const char* text;
        const char* stripped;
        const char* plain;
    } menus[] = {
        {"Open(&O)", "Open", "Open"},
        {"Expand(&E)...", "Expand...", "Expand"},
        {"New(&N)...", "New...", "New"},
        {"&Brightness/Contrast...", "&Brightness/Contrast...", "&Brightness/Contrast"},
        {"Export (CMYK format PSD)...", "Export (CMYK format PSD)...", "Export (CMYK format PSD)"},
        {"Create Selection from Layer (&Opacity)", "Create Selection from Layer (&Opacity)",
         "Create Selection from Layer (&Opacity)"},
        {"Snap(&N)", "Snap", "Snap"},
        {"", "", ""},
    };
    for (const auto& m : menus) {
        EXPECT_EQ(stripAcceleratorSuffix(QString::fromUtf8(m.text)), QString::fromUtf8(m.stripped)) << m.text;
        EXPECT_EQ(plainCommandText(QString::fromUtf8(m.text)), QString::fromUtf8(m.plain)) << m.text;
    }
}

namespace {

// The ASSERT macros need a function returning void, and a failure here leaves only this helper,
// not the calling test. The file is closed when f goes out of scope, so the bytes are on disk
// before the scan.
void AppContextWriteProfile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

}  // namespace

TEST(AppContextProfiles, UserFolderScannedWithOrWithoutASystemFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The trailing slash matters, as the subfolder names are appended by plain concatenation.
    const QString data = dir.filePath(QStringLiteral("data/"));
    ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("icc_profile")));
    AppContextWriteProfile(data + QStringLiteral("icc_profile/mine.icc"), icc_test::GammaRgbProfile(1.0, "Mine"));
    const QString system = dir.filePath(QStringLiteral("system"));
    ASSERT_TRUE(QDir().mkpath(system + QStringLiteral("/icc")));
    AppContextWriteProfile(system + QStringLiteral("/icc/press.icc"), icc_test::CmykProfile("Press"));

    // The environment and the shared context's data folder belong to the whole process, so their
    // values are kept and put back after the cases.
    const QByteArray oldHome = qgetenv("XDG_DATA_HOME"), oldDirs = qgetenv("XDG_DATA_DIRS");
    const QString oldData = AppContext().DataFolder();
    AppContext().SetDataFolder(data);
    const struct {
        QString home;
        size_t cmyk;
    } cases[] = {{system, 1}, {dir.filePath(QStringLiteral("none")), 0}};
    for (const auto& c : cases) {
        qputenv("XDG_DATA_HOME", c.home.toUtf8());
        // Pointing the system-wide folders at a missing path keeps profiles installed on the
        // machine out of the counts.
        qputenv("XDG_DATA_DIRS", dir.filePath(QStringLiteral("none")).toUtf8());
        CColorProfileList list;
        CAppContext::instance().scanIccProfiles(list);
        EXPECT_EQ(list.cmykPaths.size(), c.cmyk) << c.home.toStdString();
        ASSERT_EQ(list.rgbNames.size(), 1u) << c.home.toStdString();
        // The listed name is the text built into the profile, not the file name mine.icc.
        EXPECT_EQ(list.rgbNames[0], "Mine");
    }
    AppContext().SetDataFolder(oldData);
    qputenv("XDG_DATA_HOME", oldHome);
    qputenv("XDG_DATA_DIRS", oldDirs);
}

TEST(AppContextStatus, UpdateFromTheCurrentCanvas)
{
    CAppContext context;
    TCanvasRecord record;
    bool stroking = false;
    // The return value tells whether the text may be refreshed: during a stroke it is false and
    // the status must stay, although the parts have been filled in.
    record.statusParts = [&stroking](TStatusTextParts& parts) {
        parts.width = 10;
        parts.height = 20;
        parts.dpi = 254;
        parts.zoom = 1.0;
        return !stroking;
    };
    TCanvasRecord* current = nullptr;
    // The pointer is captured by reference, so assigning current switches the canvas without
    // installing the callback again.
    MainWindowHost().currentCanvas = [&current] { return current; };

    context.setStatusText(QStringLiteral("old"));
    context.updateStatusText();  // no canvas: empty
    EXPECT_TRUE(context.pendingStatusText().isEmpty());
    current = &record;
    context.updateStatusText();
    const QString b = QStringLiteral("   ");
    // 254 dpi is exactly 100 pixels per centimetre, so 10 and 20 pixels give 0.1 and 0.2 cm.
    EXPECT_EQ(context.pendingStatusText(), "10 * 20 pixel" + b + "(0.1 * 0.2cm)" + b + "254 dpi" + b + "100 %" + b + b);
    stroking = true;
    context.setStatusText(QStringLiteral("kept"));
    context.updateStatusText();
    EXPECT_EQ(context.pendingStatusText(), QStringLiteral("kept"));
    MainWindowHost().currentCanvas = nullptr;
}

TEST(AppContextKeys, TraceKeyEvents)
{
    std::vector<std::pair<int, QString>> debug;
    int resets = 0;
    TCanvasRecord record;
    record.resetHeldKeys = [&resets] { ++resets; };
    MainWindowHost().setDebugInfo = [&debug](int line, const QString& text) { debug.emplace_back(line, text); };
    MainWindowHost().currentCanvas = [&record] { return &record; };

    // The rows form one sequence. A first press or a shortcut override counts as a key event;
    // repeats and releases do not. Repeats also send no debug text, and Alt stays held through the
    // events of the A key until its own release.
    const struct {
        QEvent::Type type;
        int key;
        bool repeat;
        bool keyEvent;
        bool autoRepeat;
        bool alt;           // altHeld afterwards
        const char* debug;  // line 7, "" for none
    } cases[] = {
        {QEvent::KeyPress, Qt::Key_Alt, false, true, false, true, "QEvent::KeyPress: 16777251"},
        {QEvent::KeyPress, Qt::Key_Alt, true, false, true, true, ""},
        {QEvent::KeyPress, Qt::Key_A, false, true, false, true, "QEvent::KeyPress: 65"},
        {QEvent::KeyRelease, Qt::Key_A, true, false, true, true, ""},
        {QEvent::KeyRelease, Qt::Key_Alt, false, false, false, false, "QEvent::KeyRelease: 16777251"},
        {QEvent::ShortcutOverride, Qt::Key_S, false, true, false, false, "QEvent::ShortcutOverride"},
    };
    // One context serves all rows because altHeld carries over from one event to the next.
    CAppContext context;
    for (const auto& c : cases) {
        debug.clear();
        QKeyEvent e(c.type, c.key, Qt::NoModifier, QString(), c.repeat);
        // Both flags start as true, so a false result shows that the call wrote them.
        bool keyEvent = true, autoRepeat = true;
        context.traceKeyEvent(&e, keyEvent, autoRepeat);
        EXPECT_EQ(keyEvent, c.keyEvent) << c.debug;
        EXPECT_EQ(autoRepeat, c.autoRepeat) << c.debug;
        EXPECT_EQ(context.altHeld, c.alt) << c.debug;
        if (*c.debug) {
            ASSERT_EQ(debug.size(), 1u);
            EXPECT_EQ(debug[0].first, 7);
            EXPECT_EQ(debug[0].second, QString::fromUtf8(c.debug));
        } else {
            EXPECT_TRUE(debug.empty());
        }
    }
    QEvent activation(QEvent::ActivationChange);
    bool keyEvent = true, autoRepeat = true;
    context.traceKeyEvent(&activation, keyEvent, autoRepeat);
    // Exactly one reset also shows that the six key events before it caused none.
    EXPECT_EQ(resets, 1);
    EXPECT_FALSE(keyEvent);
    EXPECT_FALSE(autoRepeat);
    MainWindowHost().setDebugInfo = nullptr;
    MainWindowHost().currentCanvas = nullptr;
}
