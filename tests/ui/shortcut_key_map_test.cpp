/*
 * Exercises the shortcut map from its built-in command list through lookups and edits to its ini
 * file and back. The map starts with defaults, setChord() and load() change the chords, and save()
 * writes one numbered group per command, which load() reads in order from 0. Tests compare chords
 * mostly as display text, through small helpers that read the map's entries directly. Display
 * names and categories come from a separate registration step, so until that runs an entry's name
 * is simply its id.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <set>
#include <utility>

#include "canvas/base/ini_guard.h"
#include "i18n/common_texts.h"
#include "ui/shortcut_key_map.h"
#include "ui/shortcut_names.h"
#include "ui/ui_main_window.h"
#include "settings_child.h"
#include "ui_application.h"

namespace {

// A Shortcut.ini written from raw text.
struct ShortcutFile {
    // Must stay declared before path, whose initialiser calls dir.path(). The folder and the file
    // in it are removed when the struct is destroyed.
    QTemporaryDir dir;
    QString path = dir.path() + QStringLiteral("/Shortcut.ini");

    // Opening with WriteOnly truncates, so a second call replaces the earlier text. ASSERT_TRUE
    // requires a void function and leaves only this one: the calling test runs on after a failed
    // open.
    void Write(const QByteArray& text)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
};

QString Chord(const ShortcutKeyMap& map, const char* id)
{
    const ShortcutEntry* entry = map.command(QLatin1String(id));
    return entry ? entry->displayText() : QStringLiteral("<none>");
}

// Counts by key alone: an entry holding only modifiers, such as "Ctrl+", is not a chord.
int ChordCount(const ShortcutKeyMap& map)
{
    int count = 0;
    for (const ShortcutEntry& entry : map.commands)
        count += entry.key.isEmpty() ? 0 : 1;
    return count;
}

}  // namespace

TEST(ShortcutKeyMap, CommandListDefaultsAndReservedChord)
{
    ShortcutKeyMap map;
    ASSERT_EQ(int(map.commands.size()), ShortcutKeyMap::kCommandCount);
    std::set<QString> ids;
    // A chord is its key text plus a bit mask of modifiers, Ctrl 1, Shift 2 and Alt 4, so
    // Ctrl+Shift+N becomes {"N", 3}. Two defaults with the same pair would make the insert below
    // fail.
    std::set<std::pair<QString, int>> chords;
    int defaults = 0;
    for (const ShortcutEntry& entry : map.commands) {
        EXPECT_TRUE(ids.insert(entry.id).second) << entry.id.toStdString();
        EXPECT_EQ(entry.name, entry.id);
        EXPECT_TRUE(entry.category.isEmpty());
        if (entry.key.isEmpty())
            continue;
        ++defaults;
        const int flags = (entry.ctrl ? 1 : 0) | (entry.shift ? 2 : 0) | (entry.alt ? 4 : 0);
        EXPECT_TRUE(chords.insert({entry.key, flags}).second) << entry.id.toStdString();
        ShortcutEntry found;
        // No default may collide with the reserved Ctrl+W.
        EXPECT_FALSE(map.findReserved(entry, found)) << entry.id.toStdString();
    }
    EXPECT_EQ(defaults, ShortcutKeyMap::kDefaultCount);
    ASSERT_EQ(map.reserved.size(), 1u);
    EXPECT_EQ(map.reserved[0].id, QStringLiteral("Researved::FileClose"));
    EXPECT_EQ(map.reserved[0].displayText(), QStringLiteral("Ctrl+W"));

    // The order of the first and last entries of each category and a few defaults.
    EXPECT_EQ(map.commands.front().id, QStringLiteral("FileNew"));
    EXPECT_EQ(map.commands.back().id, QStringLiteral("ToolHand"));
    const std::pair<const char*, const char*> expected[] = {
        {"FileNewClip", "Ctrl+Shift+N"}, {"EditResolution", "Ctrl+Alt+I"}, {"LayerClearThrough", "Shift+Delete"},
        {"ViewZoomIn", "Ctrl++"},        {"ViewZoomOut", "Ctrl+-"},        {"SnapSettings", "0"},
        {"BrushPrevSize", "["},          {"AnimeOnionUpper", "Ctrl+Up"},   {"ToolDivide", "Shift+O"},
        {"FileShortcut", ""},
    };
    for (const auto& e : expected)
        EXPECT_EQ(Chord(map, e.first), QLatin1String(e.second)) << e.first;

    // Every command serves an action of the main window's form, each a different one.
    std::set<QString> formActions, served;
    // Rows without an action cannot be served by a shortcut and are left out.
    for (const Ui_MainWindow::TItemRow& row : Ui_MainWindow::itemRows())
        if (row.action)
            formActions.insert(QLatin1String(row.name));
    for (const ShortcutEntry& entry : map.commands) {
        const QString action = ShortcutActionName(entry.id);
        EXPECT_EQ(formActions.count(action), 1u) << action.toStdString();
        served.insert(action);
    }
    // A set drops repeats, so its size reaches the command count only if no two commands share an
    // action.
    EXPECT_EQ(int(served.size()), ShortcutKeyMap::kCommandCount);
    EXPECT_EQ(ShortcutActionName(QStringLiteral("ToolDivide")), QStringLiteral("action_toolDivide"));
    // The action name cannot be had by just putting a prefix before the id: ToolDivide changes the
    // case of its first letter and FilterBrightness is shortened. A renamed action or id therefore
    // needs its mapping checked.
    EXPECT_EQ(ShortcutActionName(QStringLiteral("FilterBrightness")), QStringLiteral("action_FilterBright"));
}

TEST(ShortcutKeyMap, KeyTextLookupsAndCategories)
{
    ShortcutKeyMap map;
    EXPECT_EQ(map.keyText(QStringLiteral("FileNewClip")), QStringLiteral("Ctrl+Shift+N"));
    EXPECT_EQ(map.keyText(QStringLiteral("LayerClear")), QStringLiteral("Delete"));
    EXPECT_EQ(map.keyText(QStringLiteral("ViewZoomIn")), QStringLiteral("Ctrl++"));
    EXPECT_EQ(map.keyText(QStringLiteral("FileExport")), QString());
    EXPECT_EQ(map.keyText(QStringLiteral("FileRasterize")), QString());  // a command-like name of no command

    // A reserved chord is dropped from the map when asked for; Ctrl+Shift+W stays.
    ShortcutEntry chord;
    chord.id = QStringLiteral("FileExport");
    chord.ctrl = true;
    chord.key = QStringLiteral("W");
    map.setChord(chord);
    EXPECT_EQ(map.keyText(chord.id), QString());
    // The stored entry itself must be emptied, not only the returned text. Reading the entry
    // without keyText() does not drop the chord, which is why a loaded Ctrl+W still shows in the
    // file cases further down.
    EXPECT_TRUE(map.command(chord.id)->key.isEmpty());
    // Ctrl and W are still set from above, so this makes Ctrl+Shift+W. It survives because a
    // reserved chord matches only with exactly the same modifiers.
    chord.shift = true;
    map.setChord(chord);
    EXPECT_EQ(map.keyText(chord.id), QStringLiteral("Ctrl+Shift+W"));
    // Modifiers without a key are no shortcut.
    chord.key.clear();
    map.setChord(chord);
    // keyText() gives nothing here, while displayText() on an entry with modifiers and no key
    // still gives a text such as "Ctrl+".
    EXPECT_EQ(map.keyText(chord.id), QString());
    // Every modifier combination, in the order Ctrl, Shift, Alt.
    const char* const combos[] = {"F5",     "Ctrl+F5",     "Shift+F5",     "Ctrl+Shift+F5",
                                  "Alt+F5", "Ctrl+Alt+F5", "Shift+Alt+F5", "Ctrl+Shift+Alt+F5"};
    chord.key = QStringLiteral("F5");
    // The bits of m index the table above: m = 5 sets Ctrl (1) and Alt (4), which is
    // "Ctrl+Alt+F5".
    for (int m = 0; m < 8; ++m) {
        chord.ctrl = (m & 1) != 0;
        chord.shift = (m & 2) != 0;
        chord.alt = (m & 4) != 0;
        map.setChord(chord);
        EXPECT_EQ(map.keyText(chord.id), QString(combos[m])) << m;
    }

    // findByChord: the first holder in list order, copied whole.
    ShortcutEntry n;
    n.ctrl = true;
    n.key = QStringLiteral("N");
    ShortcutEntry found;
    ASSERT_TRUE(map.findByChord(n, found));
    EXPECT_EQ(found.id, QStringLiteral("FileNew"));
    n.key = QStringLiteral("n");  // key texts compare exactly
    EXPECT_FALSE(map.findByChord(n, found));

    std::vector<ShortcutEntry> layer;
    // No display names are registered yet, so every entry's category text is still empty; the
    // grouping must not depend on it. The category is matched with its case, so "layer" finds
    // nothing.
    map.commandsOfCategory(QStringLiteral("Layer"), layer);
    EXPECT_EQ(layer.size(), 24u);
    std::vector<ShortcutEntry> none;
    map.commandsOfCategory(QStringLiteral("layer"), none);
    EXPECT_TRUE(none.empty());

    map.setDisplayNames(QStringLiteral("FileNew"), QStringLiteral("New"), QStringLiteral("File"));
    // An id that no command has must be ignored, without adding an entry.
    map.setDisplayNames(QStringLiteral("NoSuchCommand"), QStringLiteral("x"), QStringLiteral("y"));
    EXPECT_EQ(map.command(QStringLiteral("FileNew"))->name, QStringLiteral("New"));
    // setChord copies the chord only.
    ShortcutEntry renamed = *map.command(QStringLiteral("FileNew"));
    renamed.name = QStringLiteral("other");
    renamed.key = QStringLiteral("Q");
    // The entry was copied with its default Ctrl still set, so changing the key to Q gives Ctrl+Q.
    map.setChord(renamed);
    EXPECT_EQ(map.command(QStringLiteral("FileNew"))->name, QStringLiteral("New"));
    EXPECT_EQ(Chord(map, "FileNew"), QStringLiteral("Ctrl+Q"));
    map.resetToDefaults();
    EXPECT_EQ(Chord(map, "FileNew"), QStringLiteral("Ctrl+N"));
    // FileExport has no default chord but was given F5 combinations above, so the count is right
    // only if the reset also clears chords that were added.
    EXPECT_EQ(ChordCount(map), ShortcutKeyMap::kDefaultCount);
}

TEST(ShortcutKeyMap, FileRoundTripWritesEveryGroup)
{
    ShortcutFile file;
    ShortcutKeyMap saved;
    ShortcutEntry chord;
    chord.id = QStringLiteral("FileExport");
    chord.alt = true;
    chord.key = QStringLiteral("F13");
    saved.setChord(chord);
    // ToolBrush has a default chord, so clearing it tests that an empty chord in the file is not
    // replaced by the default on loading.
    saved.clearCommand(*saved.command(QStringLiteral("ToolBrush")));
    saved.save(file.path);
    {
        QSettings raw(file.path, QSettings::IniFormat);
        EXPECT_EQ(raw.childGroups().size(), ShortcutKeyMap::kCommandCount);
        // Groups are numbered from 0 in list order, so the last command of 140 sits in group 139.
        EXPECT_EQ(raw.value(QStringLiteral("139/id")).toString(), QStringLiteral("ToolHand"));
        EXPECT_EQ(raw.value(QStringLiteral("0/ctrl")).toString(), QStringLiteral("true"));
        EXPECT_TRUE(raw.contains(QStringLiteral("3/key")));  // also for a command without chord
    }
    ShortcutKeyMap loaded;
    // Without this the new map would already hold the defaults, and a load that did nothing would
    // match almost every entry.
    loaded.clearAll();
    loaded.load(file.path);
    for (size_t i = 0; i < saved.commands.size(); ++i)
        EXPECT_TRUE(loaded.commands[i].sameChord(saved.commands[i])) << saved.commands[i].id.toStdString();
    // A cleared chord stays cleared.
    EXPECT_EQ(Chord(loaded, "ToolBrush"), QString());
    // Saving rewrites the file whole: keys of an earlier file are gone.
    file.Write("[0]\nid=FileNew\n[500]\nid=Stale\n");
    saved.save(file.path);
    QSettings raw(file.path, QSettings::IniFormat);
    // Group 500 lies beyond the groups a save writes, so overwriting only those would leave it
    // behind.
    EXPECT_FALSE(raw.contains(QStringLiteral("500/id")));
}

TEST(ShortcutKeyMap, HandEditedAndBadFilesReadAsSpecifiedNeverCrash)
{
    // Each case lists the chords to look at and the total left afterwards; the total catches
    // chords that survive or appear on commands not listed.
    struct Case {
        const char* name;
        const char* text;  // null: no file at all
        std::vector<std::pair<const char*, const char*>> chords;
        int count;      // commands with a chord afterwards
        // The binary case needs its explicit 10 because its fifth byte is a zero, where a length
        // taken from the text would end.
        int size = -1;  // bytes of text; -1: up to its end
    };
    // Once group 0 exists, the file replaces the defaults completely: a single FileNew group
    // leaves a count of 1, and FileSave is empty. Reading goes up to the first missing number, so
    // with groups 0, 1 and 3 the chord in group 3 is not seen and the count is 2. An unknown id
    // does not count as a gap; the group after it is still read.
    const Case cases[] = {
        {"no file", nullptr, {{"FileNew", "Ctrl+N"}}, ShortcutKeyMap::kDefaultCount},
        {"only group 0", "[0]\nid=FileNew\nkey=N\n", {{"FileNew", "N"}, {"FileSave", ""}}, 1},
        {"gap ends the reading", "[0]\nid=FileNew\nkey=A\n[1]\nid=FileSave\nkey=B\n[3]\nid=FileOpen\nkey=C\n",
         {{"FileNew", "A"}, {"FileSave", "B"}, {"FileOpen", ""}}, 2},
        {"unknown id skipped", "[0]\nid=FileRasterize\nkey=R\n[1]\nid=FileOpen\nkey=O\nctrl=true\n",
         {{"FileOpen", "Ctrl+O"}}, 1},
        {"later group wins", "[0]\nid=FileNew\nkey=A\n[1]\nid=FileNew\nkey=B\nshift=true\n",
         {{"FileNew", "Shift+B"}}, 1},
        {"missing flags and key", "[0]\nid=FileNew\nctrl=true\n[1]\nid=EditUndo\n",
         {{"FileNew", "Ctrl+"}, {"EditUndo", ""}}, 0},
        {"reserved chord kept until applied", "[0]\nid=EditCut\nkey=W\nctrl=true\n", {{"EditCut", "Ctrl+W"}}, 1},
        {"duplicate chords kept", "[0]\nid=EditCut\nkey=Q\n[1]\nid=EditCopy\nkey=Q\n",
         {{"EditCut", "Q"}, {"EditCopy", "Q"}}, 2},
        // Keys the file could not hold again read as no shortcut; other characters stay.
        {"key beyond the BMP", "[0]\nid=FileNew\nkey=\xF0\x9F\x98\x80\nctrl=true\n[1]\nid=FileSave\nkey=\xC3\xA9\n",
         {{"FileNew", ""}, {"FileSave", "\xC3\xA9"}}, 1},
        {"escaped lone surrogate", "[0]\nid=FileNew\nkey=a\\xd800\n", {{"FileNew", ""}}, 0},
        {"byte-order mark in the key", "[0]\nid=FileNew\nkey=a\xEF\xBB\xBF\n", {{"FileNew", ""}}, 0},
        // No first group: the defaults stay.
        {"empty file", "", {{"FileNew", "Ctrl+N"}}, ShortcutKeyMap::kDefaultCount},
        {"another kind of file", "[General]\nlanguage=3\n", {{"ToolBrush", "B"}}, ShortcutKeyMap::kDefaultCount},
        {"cut short", "[0", {{"ToolBrush", "B"}}, ShortcutKeyMap::kDefaultCount},
        {"binary", "\x01\x02\xff\xfe\x00[[=\n\n", {{"ToolBrush", "B"}}, ShortcutKeyMap::kDefaultCount, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShortcutFile file;
        // A null text leaves the path without a file, while an empty text creates a file of zero
        // bytes; these are separate cases.
        if (c.text)
            file.Write(QByteArray(c.text, c.size));
        ShortcutKeyMap map;
        map.load(file.path);
        for (const auto& chord : c.chords)
            EXPECT_EQ(Chord(map, chord.first), QString::fromUtf8(chord.second)) << chord.first;
        EXPECT_EQ(ChordCount(map), c.count);
    }
    // A folder in the file's place reads as no file.
    ShortcutFile folder;
    // Creates a directory that is itself named Shortcut.ini.
    ASSERT_TRUE(QDir().mkpath(folder.path));
    ShortcutKeyMap map;
    map.load(folder.path);
    EXPECT_EQ(ChordCount(map), ShortcutKeyMap::kDefaultCount);
}

// A value whose decoding overflows Qt's reader: the file reads as absent and the defaults stay; a save
// keeps it aside and writes a plain file that reads back.
TEST(ShortcutKeyMap, ARefusedFileReadsAsAbsentAndASaveSetsItAside)
{
    ShortcutFile file;
    // The first lines are readable on their own and would give FileNew the key Q. Finding Ctrl+N
    // instead shows that the file was refused as a whole and not read up to the bad value.
    const QByteArray refused = "[0]\nid=FileNew\nkey=Q\n" + NestedVariantLine("ctrl");
    file.Write(refused);
    const QString path = file.path;
    // Failures are returned as text, since the parent process judges the child by its exit code
    // and would not see a failed EXPECT from inside it.
    ExpectInChildProcess([&]() -> std::string {
        ShortcutKeyMap map;
        map.load(path);
        if (Chord(map, "FileNew") != QStringLiteral("Ctrl+N") || ChordCount(map) != ShortcutKeyMap::kDefaultCount)
            return "the defaults did not stay";
        ShortcutEntry chord;
        chord.id = QStringLiteral("FileNew");
        chord.key = QStringLiteral("Q");
        chord.alt = true;
        map.setChord(chord);
        map.save(path);
        // The bytes are compared with what was written, so the set-aside copy must be exact and
        // not a rewritten ini.
        if (ReadBytes(RefusedIniFilePath(path)) != refused)
            return "the refused file was not kept aside";
        ShortcutKeyMap again;
        again.load(path);
        // The chord was built from a fresh entry without Ctrl, so it replaces Ctrl+N entirely and
        // reads Alt+Q. FileNew had a chord before as well, which is why the count stays at the
        // default.
        if (Chord(again, "FileNew") != QStringLiteral("Alt+Q") || ChordCount(again) != ShortcutKeyMap::kDefaultCount)
            return "the saved file does not read back";
        return {};
    });
}

TEST(ShortcutNames, EnglishNamesAndCategoriesWithoutMnemonics)
{
    // The language must be set before the names are registered, because the expected texts below
    // are the English ones.
    LanguageManager::setLanguage(LanguageManager::kEnglish);
    ShortcutKeyMap map;
    RegisterShortcutNames(map);
    for (const ShortcutEntry& entry : map.commands) {
        EXPECT_FALSE(entry.category.isEmpty()) << entry.id.toStdString();
        EXPECT_NE(entry.name, entry.id) << entry.id.toStdString();
        EXPECT_FALSE(entry.name.contains(QStringLiteral("..."))) << entry.id.toStdString();
    }
    // A null name means that only the category is checked. The category is a display text and can
    // differ from the start of the id: AnimeOnion belongs to "Animation".
    const std::pair<const char*, std::pair<const char*, const char*>> expected[] = {
        {"FileNew", {"File", "New"}},
        {"FileSaveAsDate", {"File", "Export As (Specify Date)"}},
        {"SelectFromOpacity", {"Select", "Create Selection from Layer (&Opacity)"}},
        {"FilterLevel", {"Filter", nullptr}},
        {"LayerPropLock", {"Layer", "Lock"}},
        {"BrushNext", {"Brush", "Next Brush"}},
        {"AnimeOnion", {"Animation", nullptr}},
    };
    for (const auto& e : expected) {
        const ShortcutEntry* entry = map.command(QLatin1String(e.first));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->category, QLatin1String(e.second.first)) << e.first;
        if (e.second.second) {
            EXPECT_EQ(entry->name, QLatin1String(e.second.second)) << e.first;
        }
    }
}
