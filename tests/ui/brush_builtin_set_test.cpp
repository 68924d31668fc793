// The first-start contents of the brush lists, the preset folder, the texture documents, the restore, the
// unified presets and the legacy ini lists.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include "brush/base/brush_kind.h"
#include "brush/base/paint_context.h"
#include "canvas/app_core.h"
#include "canvas/base/app_context.h"
#include "canvas/base/main_window_host.h"
#include "fileio/brush_file.h"
#include "i18n/brush_texts.h"
#include "ui/brush/widget_brush_list.h"
#include "ui/panel_manager.h"
#include "command_window.h"

namespace {

// Keeps the list order and repeated names, so a test can compare a whole list with one vector.
std::vector<QString> Names(const WidgetBrushList::TList& l)
{
    std::vector<QString> names;
    for (const auto& b : l.brushes)
        names.push_back(b->name);
    return names;
}

// A preset folder of the test's own for the object's life.
struct PresetFolder {
    QTemporaryDir dir;
    PresetFolder() { WidgetBrushList::setPresetFolder(dir.path()); }
    // The folder is a static setting of WidgetBrushList. Without this reset it would go on naming
    // a directory that QTemporaryDir deletes right afterwards, and the next test would inherit it.
    // The destructor body runs before the members are destroyed, so dir still exists here.
    ~PresetFolder() { WidgetBrushList::setPresetFolder(QString()); }
    QString Path(const QString& name) const { return dir.filePath(name); }
};

}  // namespace

TEST(BrushBuiltinSet, FirstStartTakesThePresetsInOrderAndInstallsTheTextures)
{
    PresetFolder presets;  // empty
    TestDataHome home;
    // A texture file already there is kept.
    const QString textures = home.DataFolder() + QStringLiteral("brush_texture/");
    ASSERT_TRUE(QDir().mkpath(textures));
    // Four bytes are far below the 1000 that the installed textures must exceed further down, so
    // an overwrite could not go unnoticed.
    WriteBytes(textures + QStringLiteral("preset_noise.kvp"), "mine");
    MainWindow window;
    const WidgetBrushList* list = window.brushList();
    ASSERT_NE(list, nullptr);
    const std::vector<QString> brushes = Names(list->list(WidgetBrushList::kBrushList));
    ASSERT_EQ(brushes.size(), size_t(WidgetBrushList::kBuiltinPresetCount));
    for (int i = 0; i < WidgetBrushList::kBuiltinPresetCount; ++i) {
        EXPECT_EQ(brushes[size_t(i)], WidgetBrushList::presetBrushName(i)) << i;
        EXPECT_FALSE(brushes[size_t(i)].isEmpty()) << i;
    }
    // Spells out one name independently of presetBrushName: text 103 with " 2" added. The loop
    // above would not notice if the list and presetBrushName were wrong together.
    EXPECT_EQ(brushes[33], trBrushMessage(103) + QStringLiteral(" 2"));
    const std::vector<QString> erasers = Names(list->list(WidgetBrushList::kEraserList));
    const QString eraser = trBrushMessage(3), soft = eraser + trBrushMessage(41);
    // Seven erasers in a fixed order: two plain, three soft, then one each with texts 42 and 43.
    // Names repeat, so an eraser is told apart by its position and not by its name.
    EXPECT_EQ(erasers, (std::vector<QString>{eraser, eraser, soft, soft, soft, eraser + trBrushMessage(42),
                                             eraser + trBrushMessage(43)}));
    for (const char* name : {"preset_canvas.kvp", "preset_cloth.kvp", "preset_noise2.kvp", "preset_sketch.kvp"})
        EXPECT_GT(QFileInfo(textures + QLatin1String(name)).size(), 1000) << name;
    QFile mine(textures + QStringLiteral("preset_noise.kvp"));
    ASSERT_TRUE(mine.open(QIODevice::ReadOnly));
    EXPECT_EQ(mine.readAll(), QByteArray("mine"));
    window.close();
}

TEST(BrushBuiltinSet, PresetFolderFilesAreNamedByTheirNumber)
{
    PresetFolder presets;
    CBrushInfo stored;
    stored.SetKindEraser();
    // This name must not turn up in the list. The file carries number 9 and its entry is expected
    // as "Eraser", so the name comes from the number, while the kind is taken from the file.
    stored.name = QStringLiteral("stored name");
    ASSERT_TRUE(WriteBrushFile(presets.Path(WidgetBrushList::presetFileName(9)), stored, QString(), QString()));
    // A file that cannot be read stays as a default brush, ahead of the later number.
    ASSERT_TRUE(QDir().mkpath(presets.Path(WidgetBrushList::presetFileName(1))));
    QStringList log;
    TMainWindowHost& host = MainWindowHost();
    const auto keep = host.addDebugLogLines;
    CommandWindow w(false);
    // Installed after the window is built, so the log holds what the restore reports. It captures
    // log by reference and therefore must be gone before log is.
    host.addDebugLogLines = [&log](const QStringList& lines) { log += lines; };
    WidgetBrushList* list = PanelManager::instance().brushList();
    list->restoreBuiltinBrushes();
    // Put back before the first ASSERT, which could leave the test early and let the host call
    // into a destroyed list of strings.
    host.addDebugLogLines = keep;
    const WidgetBrushList::TList& l = list->list(WidgetBrushList::kBrushList);
    ASSERT_EQ(l.count(), 2);
    EXPECT_EQ(l.at(0)->name, QStringLiteral("NONAME"));
    EXPECT_EQ(l.at(1)->name, QStringLiteral("Eraser"));
    EXPECT_EQ(l.at(1)->kind, int(kBrushEraser));
    EXPECT_TRUE(log.contains(QStringLiteral("KVB Imported: ") + trBrushMessage(1009)));
    EXPECT_TRUE(log.contains(QStringLiteral("path not found: ") + presets.Path(WidgetBrushList::presetFileName(2))));
}

TEST(BrushBuiltinSet, RestoreKeepsTheGroupsAndBringsBothActiveIndexesIntoTheirLists)
{
    PresetFolder presets;
    CommandWindow w(false);
    WidgetBrushList* list = PanelManager::instance().brushList();
    list->list(WidgetBrushList::kBrushList).groups = {{true, QStringLiteral("kept")}};
    list->list(WidgetBrushList::kEraserList).groups = {{false, QStringLiteral("also kept")}};
    // Written straight into the list that is about to go out of view. The restore has to bring
    // this index back to 0 as well.
    list->list(WidgetBrushList::kBrushList).active = 40;
    list->setListKind(WidgetBrushList::kEraserList);
    list->selectBrush(6);
    list->restoreBuiltinBrushes();
    EXPECT_EQ(list->listKind(), WidgetBrushList::kEraserList);
    EXPECT_EQ(list->activeIndex(), 0);
    // Compares addresses: the paint context refers to an entry of the list, so after the restore
    // has refilled the lists it must refer to the new active entry.
    EXPECT_EQ(&CAppCore::Get()->GetPaintContext().CurrentBrush(), list->activeEntry());
    EXPECT_EQ(list->list(WidgetBrushList::kBrushList).active, 0);
    ASSERT_EQ(list->list(WidgetBrushList::kBrushList).groups.size(), 1u);
    EXPECT_EQ(list->list(WidgetBrushList::kEraserList).groups[0].name, QStringLiteral("also kept"));
    EXPECT_TRUE(QFile::exists(AppContext().DataFolder() + QStringLiteral("EraserNew.xml")));
}

TEST(BrushBuiltinSet, UnifiedPresetsByNumber)
{
    for (int preset = 1; preset <= 4; ++preset) {
        CBrushInfo brush;
        ASSERT_TRUE(WidgetBrushList::applyUnifiedPreset(brush, preset)) << preset;
        EXPECT_EQ(brush.kind, int(kBrushUnified)) << preset;
        EXPECT_EQ(brush.name, WidgetBrushList::unifiedPresetName(preset)) << preset;
    }
    EXPECT_EQ(WidgetBrushList::unifiedPresetName(1), QString::fromUtf8("色混ぜ"));
    CBrushInfo brush;
    EXPECT_FALSE(WidgetBrushList::applyUnifiedPreset(brush, 0));
    EXPECT_FALSE(WidgetBrushList::applyUnifiedPreset(brush, 5));
    EXPECT_TRUE(WidgetBrushList::unifiedPresetName(5).isEmpty());
}

TEST(BrushLegacyList, KeysConversionsAndClamps)
{
    QTemporaryDir dir;
    struct Case {
        const char* what;
        const char* ini;
        std::vector<int> options;  // leading option values expected
        double radius, gamma;
    };
    // Supplies the expected radius and gamma for keys a case leaves out, so the table follows the
    // defaults of CBrushInfo and needs no copy of them.
    const CBrushInfo fresh = [] {
        CBrushInfo b;
        b.SetDefaults();
        return b;
    }();
    // Version 0 option lists are converted. In the bitmap case option3=1 turns into the pair 50,
    // 100 and the later values move up one place: 0, 20, 5. In the scatter case seven values
    // become nine. With version=1 the values keep their places and are clamped: option 0 becomes
    // 1, option4 7 becomes 1, and the unset second and third take 30 and 20. Gamma is held between
    // 0.2 and 4.0, so 0.1 and 5 end at those limits.
    const Case cases[] = {
        {"version 0 bitmap", "[0]\nname=a\ntype=bitmap\nwidth=20\noption=30\noption2=1\noption3=1\noption4=0\n"
                             "option5=20\noption6=5\n",
         {30, 1, 50, 100, 0, 20, 5}, 20, fresh.control},
        {"version 0 scatter", "[0]\nname=a\ntype=scatter\npGamma=0.1\noption=10\noption2=40\noption3=30\n"
                              "option4=1\noption5=0\noption6=60\noption7=0\n",
         {10, 40, 30, 0, 50, 100, 0, 60, 0}, fresh.R, 0.2},
        {"version 1 scatter as read, clamped", "version=1\n[0]\nname=a\ntype=scatter\npGamma=5\noption=0\n"
                                               "option4=7\n",
         {1, 30, 20, 1}, fresh.R, 4.0},
        {"program brush counts its options", "[0]\nname=a\ntype=program\nscript=s.bs\noption=3\noption2=-4\n",
         {3, -4}, fresh.R, fresh.control},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QStringLiteral("Brush.ini"));
        // The cases share one path, so the file of the case before is removed and none of its keys
        // can leak into this one.
        QFile::remove(path);
        WriteBytes(path, c.ini);
        BrushListEntries brushes;
        int active = -9;
        ASSERT_EQ(readLegacyBrushList(path, brushes, active), 1) << c.what;
        EXPECT_EQ(active, 0) << c.what;
        const CBrushInfo& b = *brushes[0];
        for (size_t i = 0; i < c.options.size(); ++i)
            EXPECT_EQ(b.options.value[i], c.options[i]) << c.what << " option " << i;
        EXPECT_EQ(b.R, c.radius) << c.what;
        EXPECT_EQ(b.GetRadius(), c.radius) << c.what;
        EXPECT_EQ(b.control, c.gamma) << c.what;
        if (b.kind == kBrushScript) {
            // The two option keys in the ini give a count of 2, and -4 passes through unclamped.
            EXPECT_EQ(b.options.count, 2) << c.what;
            EXPECT_EQ(b.options.scriptFile, QStringLiteral("s.bs")) << c.what;
        }
    }
    // No entry 0: nothing, whatever follows.
    const QString path = dir.filePath(QStringLiteral("Gap.ini"));
    WriteBytes(path, "[1]\nname=b\n");
    BrushListEntries none;
    int active = 0;
    EXPECT_EQ(readLegacyBrushList(path, none, active), 0);
    EXPECT_TRUE(none.empty());
}
