#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QString>
#include <QToolBar>
#include <QWidgetAction>

#include <cstring>

#include "core/image/image.h"
#include "ui/panels/widget_layer.h"
#include "ui/panels/widget_navi.h"
#include "ui/panels/widget_palette.h"
#include "ui/ui_main_window.h"
#include "shown_canvas_window.h"

namespace {

// The README's part under the heading, up to the next heading.
QString ReadmeSection(const QString& heading)
{
    // The test data folder need not exist: the path is cleaned before it is opened.
    QFile file(QDir::cleanPath(QStringLiteral(INKTHISTLE_TEST_DATA "/../../../README.md")));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QString text = QString::fromUtf8(file.readAll());
    const int start = text.indexOf(QStringLiteral("\n## ") + heading + QLatin1Char('\n'));
    if (start < 0)
        return QString();
    const int end = text.indexOf(QStringLiteral("\n## "), start + 1);
    return text.mid(start, end < 0 ? -1 : end - start).simplified();
}

// The README's word for a count up to twenty.
QString CountWord(int n)
{
    static const char* const kWords[] = {"",        "one",     "two",       "three",    "four",    "five",
                                         "six",     "seven",   "eight",     "nine",     "ten",     "eleven",
                                         "twelve",  "thirteen", "fourteen", "fifteen",  "sixteen", "seventeen",
                                         "eighteen", "nineteen", "twenty"};
    return n > 0 && n <= 20 ? QLatin1String(kWords[n]) : QString::number(n);
}

int VisibleActions(const QList<QAction*>& actions)
{
    int n = 0;
    for (const QAction* action : actions)
        n += !action->isSeparator() && action->isVisible();
    return n;
}

// Every menu of the form opened once, so that each has set its items' states.
void OpenEveryMenu(MainWindow& window)
{
    const Ui_MainWindow& ui = window.form();
    for (const Ui_MainWindow::TMenuRow& row : Ui_MainWindow::menuRows())
        emit (ui.*row.menu)->aboutToShow();
    window.updateMenuStates();
}

}  // namespace

// Built commands kept out of the menus stay hidden on a shown window with a canvas, and the README's list of
// what the program does not do names each of them, so it claims nothing a person cannot reach.
TEST(ReadmeCommands, HiddenBuiltCommandsAreNamedUnderWhatItDoesNotDo)
{
    koru::CImage32 image(64, 64);
    ShownCanvasWindow shown(image);
    MainWindow& window = *shown.window;
    const Ui_MainWindow& ui = window.form();
    for (QMenu* menu : {ui.menu_File, ui.menu_Tool, ui.menu_Layer}) {
        emit menu->aboutToShow();
    }
    window.updateMenuStates();
    const QString section = ReadmeSection(QStringLiteral("What it does not do"));
    ASSERT_FALSE(section.isEmpty());
    for (QAction* hidden : {ui.action_FileExportMP4, ui.action_ToolLiquify, ui.action_LayerAdd64, ui.action_LayerAddLM}) {
        EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();
        const QString text = hidden->text().remove(QLatin1Char('&'));
        EXPECT_TRUE(section.contains(text, Qt::CaseInsensitive)) << text.toStdString();
    }
    const QString does = ReadmeSection(QStringLiteral("What it does"));
    EXPECT_FALSE(does.contains(QStringLiteral("MP4 through ffmpeg with its frame-rate dialog")));
}

// The README's numbers of the start window are those a person sees: the tool box's tools, the start pen's size,
// and nothing of MP4 export beyond its line under what the program does not do.
TEST(ReadmeCommands, StartWindowNumbersAreThoseShown)
{
    koru::CImage32 image(64, 64);
    ShownCanvasWindow shown(image);
    auto* toolBox = shown.window->findChild<QToolBar*>(QStringLiteral("ToolBar"));
    ASSERT_NE(toolBox, nullptr);
    int tools = 0;
    for (QAction* action : toolBox->actions())
        tools += action->isCheckable() && action->isVisible();
    const char* const kWords[] = {"", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten",
                                  "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen", "seventeen",
                                  "eighteen", "nineteen", "twenty"};
    ASSERT_TRUE(tools > 0 && tools <= 20);
    const QString does = ReadmeSection(QStringLiteral("What it does"));
    EXPECT_TRUE(does.contains(QStringLiteral("tool box with its %1 tools").arg(QLatin1String(kWords[tools]))))
        << tools;
    const double pen = CAppCore::Get()->GetPaintContext().CurrentBrush().curR;
    EXPECT_TRUE(does.contains(QStringLiteral("the %1-pixel \"Pen\"").arg(pen))) << pen;
    for (const char* detail : {"ffmpeg", "libopenh264", "MP4"})
        EXPECT_FALSE(does.contains(QLatin1String(detail))) << detail;
}

// Every menu item that stays hidden on a shown window with a canvas is named under what the program does not do.
// Left out: the slots of the recent lists and of the saved snaps, shown as their lists fill, and the two
// placeholders of the Window menu, which have no command. (The Debug sub-menu's own items are visible: the
// sub-menu shows once the debug log window is open.)
TEST(ReadmeCommands, EveryHiddenMenuItemIsNamedUnderWhatItDoesNotDo)
{
    koru::CImage32 image(64, 64);
    ShownCanvasWindow shown(image);
    OpenEveryMenu(*shown.window);
    const Ui_MainWindow& ui = shown.window->form();
    const QString section = ReadmeSection(QStringLiteral("What it does not do"));
    ASSERT_FALSE(section.isEmpty());
    int hidden = 0;
    for (const Ui_MainWindow::TItemRow& row : Ui_MainWindow::itemRows()) {
        QMenu* menu = ui.*row.menu;
        if (!row.action || menu == ui.menu_FileRecent || menu == ui.menu_FileRecentFolder)
            continue;
        if (std::strncmp(row.name, "action_Snap", 11) == 0 && std::strlen(row.name) == 12)
            continue;  // action_Snap0 .. action_Snap9
        if (std::strcmp(row.name, "action_WindowP0") == 0 || std::strcmp(row.name, "action_WindowP1") == 0)
            continue;
        const QAction* action = ui.*row.action;
        if (action->isVisible())
            continue;
        ++hidden;
        const QString text = action->text().remove(QLatin1Char('&'));
        EXPECT_TRUE(section.contains(text, Qt::CaseInsensitive)) << row.name << " " << text.toStdString();
    }
    EXPECT_GT(hidden, 4);
}

// The README's counts of the start window are those a person sees there.
TEST(ReadmeCommands, StartWindowCountsAreThoseShown)
{
    koru::CImage32 image(64, 64);
    ShownCanvasWindow shown(image);
    MainWindow& window = *shown.window;
    OpenEveryMenu(window);
    const Ui_MainWindow& ui = window.form();
    const QString does = ReadmeSection(QStringLiteral("What it does"));
    ASSERT_FALSE(does.isEmpty());

    int chords = 0;
    for (const Ui_MainWindow::TItemRow& row : Ui_MainWindow::itemRows())
        chords += row.action && row.action != &Ui_MainWindow::action_WindowShowHide &&
                  !(ui.*row.action)->shortcut().isEmpty();
    auto* layers = window.findChild<WidgetLayerPanel*>();
    auto* blend = layers ? layers->findChild<QComboBox*>() : nullptr;
    WidgetPalette* palette = window.palettePanel();
    ASSERT_NE(blend, nullptr);
    ASSERT_NE(palette, nullptr);
    const struct {
        const char* phrase;  // %1: the count, in words unless the README writes digits
        int shown;
        bool digits;
    } kCases[] = {
        {"The menu bar: %1 menus", VisibleActions(window.menuBar()->actions()), false},
        {"the %1 recent files", int(ui.menu_FileRecent->actions().size()), false},
        {"the %1 recent folders", int(ui.menu_FileRecentFolder->actions().size()), false},
        {"%1 default chords on the menu commands", chords, true},
        {"Docks: the %1 panels", int(window.findChildren<QDockWidget*>().size()), false},
        {"Pass Through for folders, then %1 modes", blend->count(), false},
        {"the palette keeps %1 pages", palette->selector()->count(), false},
        {"a grid of preset sizes (%1 by default)", int(window.brushSizes().size()), true},
    };
    for (const auto& c : kCases) {
        const QString count = c.digits ? QString::number(c.shown) : CountWord(c.shown);
        const QString phrase = QString::fromLatin1(c.phrase).arg(count);
        EXPECT_TRUE(does.contains(phrase)) << phrase.toStdString();
    }
}

// The layer panel's button row has the buttons the README lists, and no mask button.
TEST(ReadmeCommands, LayerButtonRowIsAsListed)
{
    koru::CImage32 image(64, 64);
    ShownCanvasWindow shown(image);
    auto* bottom = shown.window->findChild<WidgetLayerBottom*>();
    ASSERT_NE(bottom, nullptr);
    EXPECT_EQ(VisibleActions(bottom->toolBar()->actions()), 7);
    const QString does = ReadmeSection(QStringLiteral("What it does"));
    EXPECT_TRUE(does.contains(
        QStringLiteral("the button row: new 32-, 8- and 1-bit layers, folder, duplicate, merge down and delete.")));
}

// The language is chosen only while no canvas is open, and the README says so.
TEST(ReadmeCommands, LanguageMenuWaitsForNoCanvas)
{
    koru::CImage32 image(64, 64);
    ShownCanvasWindow shown(image);
    OpenEveryMenu(*shown.window);
    const Ui_MainWindow& ui = shown.window->form();
    EXPECT_FALSE(ui.menu_HelpLanguage->menuAction()->isEnabled());
    // Auto and the ten languages numbered 1 to 10.
    EXPECT_EQ(VisibleActions(ui.menu_HelpLanguage->actions()), 11);
    const QString does = ReadmeSection(QStringLiteral("What it does"));
    EXPECT_TRUE(does.contains(QStringLiteral("Help > Language while no canvas is open")));
    EXPECT_TRUE(does.contains(QStringLiteral("2 to 10 the languages above in the menu's order")));
    EXPECT_TRUE(does.contains(QStringLiteral("11 to 14 are not offered in the menu")));
}

// The start-up marker lives only until the start is through, so the README ties the folder's opening to a run
// that ended during its start, not to any run that did not close.
TEST(ReadmeCommands, StartUpMarkerIsGoneOnceTheStartIsThrough)
{
    koru::CImage32 image(64, 64);
    ShownCanvasWindow shown(image);
    const QString marker = shown.DataFolder() + QStringLiteral("_Abort.dat");
    EXPECT_TRUE(WaitForEvents([&] { return !QFile::exists(marker); }, 5000));
    const QString does = ReadmeSection(QStringLiteral("What it does"));
    EXPECT_TRUE(does.contains(QStringLiteral("a start after a run that ended before its own start was through")));
    EXPECT_FALSE(does.contains(QStringLiteral("a run that did not end through its close")));
}

// The tool bars of the palette and of the colour history hold the buttons the README names: add and delete,
// delete one and delete all.
TEST(ReadmeCommands, PaletteAndHistoryBarsAreAsListed)
{
    koru::CImage32 image(64, 64);
    ShownCanvasWindow shown(image);
    const auto buttons = [](QWidget* panel) {
        QStringList tips;
        auto* bar = panel ? panel->findChild<QToolBar*>() : nullptr;
        if (bar)
            for (QAction* action : bar->actions())
                if (!action->isSeparator() && !qobject_cast<QWidgetAction*>(action))
                    tips << action->statusTip();
        return tips;
    };
    EXPECT_EQ(buttons(shown.window->palettePanel()), (QStringList{"Add Color", "Delete Color"}));
    EXPECT_EQ(buttons(shown.window->colorHistoryPanel()),
              (QStringList{"Delete active history", "Delete all history"}));
    const QString does = ReadmeSection(QStringLiteral("What it does"));
    EXPECT_TRUE(does.contains(
        QStringLiteral("the palette's tool bar adds and deletes a colour, the history's deletes one or all.")));
}

// Without "env/showNaviRot" the navigator shows its zoom and rotation bars both while the mouse is over it.
TEST(ReadmeCommands, NavigatorBarsShowOnHover)
{
    koru::CImage32 image(64, 64);
    ShownCanvasWindow shown(image);
    ASSERT_FALSE(shown.window->showNaviRot());
    auto* navi = shown.window->findChild<WidgetNavi*>();
    ASSERT_NE(navi, nullptr);
    auto* zoom = navi->findChild<WidgetNaviZoom*>();
    auto* rot = navi->findChild<WidgetNaviRot*>();
    ASSERT_TRUE(zoom && rot);
    EXPECT_FALSE(zoom->isVisible() || rot->isVisible());
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(navi, &enter);
    EXPECT_TRUE(zoom->isVisible() && rot->isVisible());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(navi, &leave);
    EXPECT_FALSE(zoom->isVisible() || rot->isVisible());
    const QString does = ReadmeSection(QStringLiteral("What it does"));
    EXPECT_TRUE(does.contains(QStringLiteral("the zoom bar and the rotation bar, shown while the mouse is over the "
                                             "panel (and always with \"env/showNaviRot\")")));
}
