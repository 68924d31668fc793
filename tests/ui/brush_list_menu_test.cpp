// The brush list's commands in a main window: the two context menus, group commands through the group
// dialog, export then import, an import of damaged and unified files, and the add commands.

#include <QAction>
#include <QMenu>
#include <QDir>
#include <QMouseEvent>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "brush/base/paint_context.h"
#include "canvas/app_core.h"
#include "canvas/base/main_window_host.h"
#include "core/util/file_system.h"
#include "document/document.h"
#include "fileio/brush_file.h"
#include "fileio/packed_document.h"
#include "i18n/brush_texts.h"
#include "i18n/tool_texts.h"
#include "tests/fileio/document_file_fixture.h"
#include "tests/ui/command_window.h"
#include "ui/brush/brush_list_commands.h"
#include "ui/brush/brush_list_view.h"
#include "ui/brush/widget_brush_list.h"
#include "ui/canvas/canvas_prompts.h"
#include "ui/panel_manager.h"

namespace {

// The list of a main window with the prompts answered by the test.
struct MenuWindow : CommandWindow {
    WidgetBrushList* list = nullptr;
    // The member initializers copy the prompt hooks before the constructor body replaces them, so
    // the destructor can put the earlier ones back.
    TBrushListPrompts saved = BrushListPrompts();
    TCanvasPrompts savedCanvas = CanvasPrompts();
    TMainWindowHost savedHost;
    QStringList menuTexts;
    std::vector<bool> menuEnabled;
    QString pickedName;
    bool groupAccepted = true;
    QString savePath;
    QStringList openPaths;
    QStringList warnings;

    explicit MenuWindow(bool withCanvas = false) : CommandWindow(withCanvas)
    {
        window->setBrushTool();
        list = PanelManager::instance().brushList();
        TBrushListPrompts& p = BrushListPrompts();
        // Stands in for showing the menu: it records the text and enabled state of each action and
        // returns at once, so a test never waits for a user. Separators are skipped, so index 0 in
        // both lists is the first real command.
        p.popup = [this](QMenu& menu, const QPoint&) {
            menuTexts.clear();
            menuEnabled.clear();
            for (QAction* a : menu.actions())
                if (!a->isSeparator()) {
                    menuTexts << a->text();
                    menuEnabled.push_back(a->isEnabled());
                }
        };
        // The name offered by the caller is kept, then overwritten even when the answer is a
        // refusal. A cancelled dialog thus still hands back a changed name, which the caller has
        // to ignore.
        p.groupName = [this](QString& name) {
            pickedName = name;
            name = QStringLiteral("renamed");
            return groupAccepted;
        };
        CanvasPrompts().saveFile = [this](QWidget*, const QString&, const QString&, const QString&) {
            return savePath;
        };
        CanvasPrompts().openFiles = [this](QWidget*, const QString&, const QString&, const QString&) {
            return openPaths;
        };
        // This copy has to be taken before warn is replaced. Otherwise the destructor would
        // reinstall a lambda that points at a destroyed MenuWindow.
        savedHost = MainWindowHost();
        MainWindowHost().warn = [this](const QString& text) { warnings << text; };
    }
    // The installed lambdas capture this, and the hooks outlive the window, so they are restored
    // here while the members still exist.
    ~MenuWindow()
    {
        BrushListPrompts() = saved;
        CanvasPrompts() = savedCanvas;
        MainWindowHost() = savedHost;
    }
    WidgetBrushList::TList& l() { return list->shownList(); }
    // Replaces the list's contents through its own operations: count brushes, groups as given.
    void fill(int count, std::vector<BrushListGroup> groups, std::vector<int> groupOf)
    {
        // The old brushes go before the groups are replaced, so no leftover brush carries a group
        // index meant for the previous groups.
        while (l().count() > 0)
            list->removeBrush(0);
        l().groups = std::move(groups);
        // groupOf needs at least count entries, where -1 means no group. The group is set on the
        // entry that insertBrush returns, since b is only the source for it.
        for (int i = 0; i < count; ++i) {
            CBrushInfo b;
            b.SetDefaults();
            b.name = QStringLiteral("b%1").arg(i);
            list->insertBrush(b)->group = groupOf[size_t(i)];
        }
        // The tests click at fixed coordinates, so the size is fixed and the layout brought up to
        // date before any click. A click at x 100 and y up to 90 falls well inside 220 by 300.
        list->resize(220, 300);
        list->updateLayout();
    }
    // sendEvent delivers both events before it returns, so the tests can read the recorded menu
    // right after the call. The release reports no buttons held, as Qt does once the last one is
    // up.
    void rightClick(int y)
    {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(100, y), Qt::RightButton, Qt::RightButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(100, y), Qt::RightButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(list, &release);
    }
};

TEST(BrushListMenus, GroupMenuEnablingAndItsCommands)
{
    MenuWindow w;
    // Rows at scale 1: A (0), b0, B (2), b1, C (4), then b2 without a group.
    w.fill(3, {{true, QStringLiteral("A")}, {true, QStringLiteral("B")}, {true, QStringLiteral("C")}}, {0, 1, -1});
    // The heights used here fit rows of 20 pixels: 90 falls in row 4 (C), 10 in row 0 (A) and 30
    // in row 1, a brush.
    w.rightClick(90);  // C, empty and last
    EXPECT_EQ(w.list->contextGroup(), 2);
    ASSERT_EQ(w.menuTexts.size(), 4);
    EXPECT_EQ(w.menuTexts[0], trBrushMessage(8));
    // After the first entry the flags follow delete, up and down. C is empty and last of three, so
    // only down is off; A holds a brush and is first, so only down is on besides the first entry.
    EXPECT_EQ(w.menuEnabled, (std::vector<bool>{true, true, true, false}));
    w.rightClick(10);  // A: holds b0, first
    EXPECT_EQ(w.menuEnabled, (std::vector<bool>{true, false, false, true}));

    // The group commands take no argument: they act on the group of the last right click, which is
    // A.
    w.list->onMenuGroupName();
    EXPECT_EQ(w.pickedName, QStringLiteral("A"));
    EXPECT_EQ(w.l().groups[0].name, QStringLiteral("renamed"));
    // Moving A down swaps it with B. The brushes keep their places in the list and only their
    // group indices change, b0 from 0 to 1 and b1 from 1 to 0.
    w.list->onMenuGroupLower();
    EXPECT_EQ(w.l().groups[1].name, QStringLiteral("renamed"));
    EXPECT_EQ(w.l().brushes[0]->group, 1);  // b0 followed its group
    EXPECT_EQ(w.l().brushes[1]->group, 0);

    w.groupAccepted = false;  // a cancelled dialog changes nothing
    w.list->addGroup();
    EXPECT_EQ(w.l().groups.size(), 3u);
    // The dialog was opened with the default name for a new group, although its refusal left the
    // count at 3.
    EXPECT_EQ(w.pickedName, trTool(72));
    w.groupAccepted = true;
    w.list->addGroup();
    ASSERT_EQ(w.l().groups.size(), 4u);
    EXPECT_TRUE(w.l().groups[3].expanded);

    // Over a brush: export and import, off with the eraser tool.
    w.rightClick(30);
    EXPECT_EQ(w.list->contextGroup(), -1);
    ASSERT_EQ(w.menuTexts.size(), 2);
    EXPECT_EQ(w.menuTexts[0], trBrushMessage(31) + QStringLiteral("..."));
    EXPECT_EQ(w.menuEnabled, (std::vector<bool>{true, true}));
}

TEST(BrushListMenus, ExportThenImportAndRefusedFiles)
{
    MenuWindow w;
    w.fill(2, {}, {-1, -1});
    // Export is given no brush by the test. The name and radius set on the paint context's brush
    // mark it, so the import below can recognise it.
    CBrushInfo& current = CAppCore::Get()->GetPaintContext().CurrentBrush();
    current.name = QStringLiteral("exported");
    current.SetRadius(42, true);
    w.savePath = w.DataFolder() + QStringLiteral("out.kvb");
    w.list->onMenuExport();
    ASSERT_TRUE(QFile::exists(w.savePath));
    EXPECT_TRUE(w.warnings.isEmpty());

    // An export that cannot be written says so.
    w.savePath = w.DataFolder() + QStringLiteral("missing/folder/out.kvb");
    w.list->onMenuExport();
    ASSERT_EQ(w.warnings.size(), 1);
    EXPECT_TRUE(w.warnings[0].contains(w.savePath));
    // Cleared so that the single warning expected after the import can only come from the import.
    w.warnings.clear();

    // This file is written properly, so its refusal comes from the brush kind and not from a
    // failure to read it.
    CBrushInfo unified;
    unified.SetDefaults();
    unified.SetKindUnified();
    const QString unifiedPath = w.DataFolder() + QStringLiteral("unified.kvb");
    ASSERT_TRUE(WriteBrushFile(unifiedPath, unified, AppContext().BrushTipFolder(), AppContext().BrushTextureFolder()));
    const QString damaged = w.DataFolder() + QStringLiteral("damaged.kvb");
    {
        // The inner scope closes the file, which flushes the text to disk before the import opens
        // it.
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a brush");
    }
    // Imported brushes go after the active entry. With index 0 active, the two copies take indices
    // 1 and 2, and the old second brush ends up at 3.
    w.list->selectBrush(0);
    const QString exported = w.DataFolder() + QStringLiteral("out.kvb");
    // The good file stands on both sides of the refused ones, which shows that a refusal does not
    // stop the import and that the same path given twice adds two brushes.
    w.openPaths = QStringList{exported, damaged, unifiedPath, exported};
    w.list->onMenuImport();
    // Two copies of the exported brush after the active entry, the last one active.
    ASSERT_EQ(w.l().count(), 4);
    EXPECT_EQ(w.l().brushes[1]->name, QStringLiteral("exported"));
    EXPECT_DOUBLE_EQ(w.l().brushes[1]->R, 42);
    EXPECT_EQ(w.l().brushes[2]->name, QStringLiteral("exported"));
    EXPECT_EQ(w.list->activeIndex(), 2);
    // Both refused files are reported together in one message, not one each.
    ASSERT_EQ(w.warnings.size(), 1);
    EXPECT_TRUE(w.warnings[0].contains(damaged));
    EXPECT_TRUE(w.warnings[0].contains(unifiedPath));
}

TEST(BrushListMenus, AddBrushAndEraserOpenTheEditor)
{
    MenuWindow w;
    w.fill(1, {{true, QStringLiteral("A")}}, {0});
    CBrushInfo* edited = nullptr;
    TBrushEditorHooks editor;
    editor.isVisible = [] { return false; };
    // Keeps the address of the brush handed to the editor. Comparing it with the list's entry
    // shows that the editor works on that entry itself and not on a copy.
    editor.load = [&edited](CBrushInfo& b) { edited = &b; };
    w.list->setBrushEditor(editor);
    w.list->addBrush();
    ASSERT_EQ(w.l().count(), 2);
    EXPECT_EQ(edited, w.l().brushes[1].get());
    EXPECT_EQ(w.l().brushes[1]->group, 0);  // the active entry's group
    w.list->addEraser();
    ASSERT_EQ(w.l().count(), 3);
    EXPECT_EQ(w.l().brushes[2]->kind, kBrushEraser);
    EXPECT_EQ(w.l().brushes[2]->name, trBrushMessage(kBrushMsgEraser));
    EXPECT_EQ(edited, w.l().brushes[2].get());
}

TEST(BrushListMenus, BitmapBrushesFromTheCanvas)
{
    MenuWindow w(true);
    const int before = w.l().count();
    // The modes run in the same window, so the count builds up: before + 1 after mode 0 and before
    // + 2 after mode 1.
    for (int mode : {0, 1}) {
        w.list->addBitmapBrushFromCanvas(mode);
        ASSERT_EQ(w.l().count(), before + mode + 1) << mode;
        const CBrushInfo& added = *w.list->activeEntry();
        EXPECT_EQ(added.kind, kBrushBitmap);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}_\\d{6}$")).match(added.name).hasMatch())
            << added.name.toStdString();
        EXPECT_TRUE(QFile::exists(AppContext().BrushTipFolder() + added.FirstTip().uFile));
    }
    // Nothing stays in the private temporary folder.
    EXPECT_TRUE(QDir(GetPrivateTempFolder()).entryList({QStringLiteral("*.kvp")}, QDir::Files).isEmpty());
    EXPECT_TRUE(w.warnings.isEmpty());

    // One pixel wider than 1,024. The refusal leaves the count at the before + 2 reached by the
    // loop and gives its own message.
    koru::CImage32 wide(1025, 10);
    wide.Fill(0xFFFFFFFFu);
    w.canvas->setDocumentImage32(wide);
    w.list->addBitmapBrushFromCanvas(0);
    EXPECT_EQ(w.l().count(), before + 2);
    ASSERT_EQ(w.warnings.size(), 1);
    EXPECT_EQ(w.warnings[0], trBrushMessage(33));
}

// A document file wider or taller than 2,048 pixels is refused before it is read as a tip; the header is read
// through a temporary XML part that does not stay behind.
TEST(BrushListMenus, BitmapBrushFromALargeDocumentFileIsRefused)
{
    MenuWindow w;
    const int before = w.l().count();
    struct Case {
        // 2,049 is one past the limit, tried once in each direction with the other side small, so
        // each dimension is checked by itself. The last case shows that a small document does get
        // in.
        int width, height;
        bool added;
    } cases[] = {{2049, 8, false}, {8, 2049, false}, {64, 64, true}};
    for (const Case& c : cases) {
        // Packs both sizes into one number for failure messages: 2049 by 8 gives 20490008.
        SCOPED_TRACE(c.width * 10000 + c.height);
        const QString path = w.DataFolder() + QStringLiteral("tip_%1x%2.kvp").arg(c.width).arg(c.height);
        {
            TTestDocument t;
            t.doc.Reset(c.width, c.height);
            int index = -1;
            ASSERT_TRUE(t.doc.AddLayer8bpp(index, false, 0));
            TSaveOptions options;
            ASSERT_TRUE(t.doc.SaveKVP(path, options));
        }
        const int count = w.l().count();
        // The hook refers to this iteration's path, so it is installed anew for each case and used
        // while that path still exists.
        BrushListPrompts().openFile = [&path](const QString&, const QString&, const QString&) { return path; };
        w.list->addBitmapBrushFromFile();
        EXPECT_EQ(w.l().count(), count + (c.added ? 1 : 0));
        // Checked for refused and accepted files alike, as the temporary part has to go on either
        // way out.
        EXPECT_FALSE(QFile::exists(TempXmlPartPath()));
    }
    EXPECT_EQ(w.l().count(), before + 1);
}

// A bitmap brush's thumbnail is drawn with its own tip, whichever brush is current.
TEST(BrushListMenus, BitmapBrushThumbnailKeepsItsOwnTip)
{
    MenuWindow w(true);
    koru::CImage32 a(60, 60), b(60, 60);
    a.Fill(0xFFFFFFFFu);
    b.Fill(0xFFFFFFFFu);
    // The two tips differ strongly, a solid 60 by 60 block against a 10 by 10 square in the
    // middle, so a thumbnail drawn with the wrong one would show up in the pixel count.
    a.FillRect(0, 0, 60, 60, 0xFF000000u);
    b.FillRect(25, 25, 10, 10, 0xFF000000u);
    w.canvas->setDocumentImage32(a);
    w.list->addBitmapBrushFromCanvas(0);
    const int ia = w.list->activeIndex();
    w.canvas->setDocumentImage32(b);
    w.list->addBitmapBrushFromCanvas(0);
    const int ib = w.list->activeIndex();
    // The second brush is inserted after the first, so ia still names brush A.
    ASSERT_NE(ia, ib);
    w.list->selectBrush(ia);
    CBrushInfo& brushA = *w.l().brushes[size_t(ia)];
    koru::CImage32 first(1, 1), second(1, 1);
    // A newly built view holds no thumbnail from earlier, so each of the two is really drawn with
    // the brush that is current at that moment.
    BrushListView fresh1(nullptr);
    const koru::CImage32& t1 = fresh1.thumbnailFor(brushA);
    // The thumbnail is copied out, so the comparison does not depend on what the view does with
    // its own image later.
    first.Resize(t1.Width(), t1.Height());
    first.CopyImage(0, 0, t1);
    w.list->selectBrush(ib);
    BrushListView fresh2(nullptr);
    // Brush A again, this time while brush B is the current one.
    const koru::CImage32& t2 = fresh2.thumbnailFor(*w.l().brushes[size_t(ia)]);
    second.Resize(t2.Width(), t2.Height());
    second.CopyImage(0, 0, t2);
    // The copies start as 1 by 1 images, so this makes sure that a real thumbnail is compared.
    ASSERT_GT(first.Width(), 1);
    int differ = 0;  // pixels
    for (int y = 0; y < first.Height(); ++y)
        for (int x = 0; x < first.Width(); ++x)
            differ += first.RowAddress(y)[x] != second.RowAddress(y)[x];
    EXPECT_EQ(differ, 0);
}

}  // namespace
