#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QString>
#include <QToolBar>

#include "core/image/image.h"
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
