/*
 * The colour commands are run by calling the main window's slots directly, and their effect is
 * read from the shared paint context, the panels and the files written. Import and export slots
 * block in a modal file dialog, so an object with a running timer must be alive before the slot is
 * called; it answers the dialog and any message box after it. Each test builds its own window, but
 * the paint context is common to all of them.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>

#include <memory>
#include <vector>

#include "brush/base/paint_context.h"
#include "ui/ui_main_window.h"
#include "ui/panels/widget_color.h"
#include "ui/panels/widget_palette.h"
#include "command_window.h"

namespace {

CPaintContext& ColorTestPaint() { return CAppCore::Get()->GetPaintContext(); }

// Alpha is forced to full and names are left out, so pages compare by RGB and order alone.
std::vector<uint32_t> Colours(const WidgetPalette::Page& page)
{
    std::vector<uint32_t> colours;
    for (const TPaletteColor& c : page)
        colours.push_back(c.colour | 0xFF000000u);
    return colours;
}

// Answers the file dialog with the path; when it is followed by a message box, that box's text is kept
// and it is closed.
struct FileAnswer {
    // Stays empty when no box appears, which is how the tests tell silent success or failure from
    // a reported one.
    QString message;
    QTimer timer;
    // An empty path stands for cancelling the dialog.
    FileAnswer(const QString& path)
    {
        // The modal dialog runs its own event loop, and the timer keeps firing inside it. Polling
        // handles the file dialog and a later message box with one handler, whichever is active at
        // a tick.
        timer.setInterval(5);
        // The handler writes through this, so the object must not be copied. The timer is a
        // member, so the polling stops when the object goes out of scope.
        QObject::connect(&timer, &QTimer::timeout, [this, path] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                if (path.isEmpty()) {
                    dialog->reject();
                } else {
                    dialog->selectFile(path);
                    // QFileDialog makes accept protected while it is public in QDialog. The call
                    // is virtual, so the cast changes access only and the file dialog's own accept
                    // still runs.
                    static_cast<QDialog*>(dialog)->accept();
                }
            } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                message = box->text();
                box->accept();
            }
        });
        timer.start();
    }
};

}  // namespace

TEST(ColorCommands, SwapIsRefusedWhileTransparentAndInitializeKeepsTheBackground)
{
    CommandWindow w(false);
    QAction* trans = w.window->form().action_ColorTrans;
    ColorTestPaint().SetForeColor(0xFF0000FFu);
    ColorTestPaint().SetBackColor(0xFFFF0000u);
    // Setting the check mark does not emit triggered, so the slot is called separately.
    trans->setChecked(true);
    w.window->onColorTrans();
    EXPECT_TRUE(ColorTestPaint().IsTransparentColor());
    w.window->onColorSwap();
    EXPECT_EQ(ColorTestPaint().ForeColor(), 0xFF0000FFu);
    EXPECT_EQ(ColorTestPaint().BackColor(), 0xFFFF0000u);

    // This resets the foreground to black and ends transparency, but leaves the background red and
    // the action checked.
    w.window->onColorInitialize();
    EXPECT_FALSE(ColorTestPaint().IsTransparentColor());
    EXPECT_EQ(ColorTestPaint().ForeColor(), 0xFF000000u);
    EXPECT_EQ(ColorTestPaint().BackColor(), 0xFFFF0000u);
    EXPECT_TRUE(trans->isChecked());

    // The action is still checked, so it is cleared and its slot run again before the swap is
    // tried in normal mode.
    trans->setChecked(false);
    w.window->onColorTrans();
    w.window->onColorSwap();
    EXPECT_EQ(ColorTestPaint().ForeColor(), 0xFFFF0000u);
    EXPECT_EQ(ColorTestPaint().BackColor(), 0xFF000000u);
    // The paint context outlives this window, so a black background would carry over into later
    // tests.
    ColorTestPaint().SetBackColor(0xFFFFFFFFu);
}

TEST(ColorCommands, PickerModesAndTheTwoPaletteFlags)
{
    CommandWindow w(false);
    WidgetColor* color = w.window->colorPanel();
    WidgetPalette* palette = w.window->palettePanel();
    ASSERT_NE(color, nullptr);
    ASSERT_NE(palette, nullptr);
    w.window->onColorBar();
    EXPECT_EQ(color->picker()->pickerMode(), WidgetColorPicker::kModeHueBar);
    w.window->onColorWheel();
    EXPECT_EQ(color->picker()->pickerMode(), WidgetColorPicker::kModeHueWheel);

    // The history grid follows the palette grid, even when they differed.
    WidgetColorCellList* history = w.window->colorHistoryPanel()->list();
    // This leaves the palette large and the history small. The command must make both small: if
    // the history flipped its own flag, it would become large instead.
    palette->list()->setLargeCells(true);
    history->setLargeCells(true);
    history->setLargeCells(false);
    w.window->onColorLargePalette();
    EXPECT_FALSE(palette->list()->largeCells());
    EXPECT_FALSE(history->largeCells());
    w.window->onColorLargePalette();
    EXPECT_TRUE(palette->list()->largeCells());
    EXPECT_TRUE(history->largeCells());

    // The starting lock state is not assumed; two toggles must lead back to it.
    const bool locked = palette->list()->locked();
    w.window->onColorLockPalette();
    EXPECT_NE(palette->list()->locked(), locked);
    w.window->onColorLockPalette();
    EXPECT_EQ(palette->list()->locked(), locked);
}

TEST(ColorCommands, PaletteFilesRoundTripThroughTheMenu)
{
    CommandWindow w(false);
    WidgetPalette* palette = w.window->palettePanel();
    palette->selectPalette(3);
    const WidgetPalette::Page colours = {{0xFF102030u, QStringLiteral("a")}, {0xFFFFFFFFu, QStringLiteral("b")},
                                         {0xFF000000u, QStringLiteral("c")}};
    // Pointers to member functions let both file formats go through the same steps.
    struct Case {
        const char* file;
        void (MainWindow::*exportSlot)();
        void (MainWindow::*importSlot)();
    } cases[] = {
        {"page.qpl", &MainWindow::onColorExportPalette, &MainWindow::onColorImportPalette},
        {"page.aco", &MainWindow::onColorExportACO, &MainWindow::onColorImportACO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        *palette->page(3) = colours;
        const QString path = w.dir.filePath(QString::fromLatin1(c.file));
        {
            // The inner scope ends this answerer before the next one starts, so two timers never
            // compete for one dialog.
            FileAnswer answer(path);
            (w.window.get()->*c.exportSlot)();
            EXPECT_TRUE(answer.message.isEmpty());
        }
        ASSERT_TRUE(QFile::exists(path));
        palette->page(3)->clear();
        // The page gets a different colour before the import, so the comparison fails if the
        // import does nothing or appends: only a full replacement gives the three colours back.
        palette->page(3)->push_back({0xFF777777u, QStringLiteral("x")});
        {
            FileAnswer answer(path);
            (w.window.get()->*c.importSlot)();
            EXPECT_TRUE(answer.message.isEmpty());
        }
        EXPECT_EQ(Colours(*palette->page(3)), Colours(colours));
        // A cancelled dialog changes nothing.
        palette->page(3)->clear();
        {
            // The page was emptied just before, so it staying empty shows that nothing was read.
            FileAnswer answer{QString()};
            (w.window.get()->*c.importSlot)();
        }
        EXPECT_TRUE(palette->page(3)->empty());
    }
}

TEST(ColorCommands, AFileThatIsNoPaletteKeepsThePage)
{
    CommandWindow w(false);
    WidgetPalette* palette = w.window->palettePanel();
    palette->selectPalette(2);
    const WidgetPalette::Page kept = {{0xFF445566u, QStringLiteral("kept")}};
    const QString junk = w.dir.filePath(QStringLiteral("junk.aco"));
    // The length is given because the data starts with a zero byte; without it the array would end
    // there and the file would be empty.
    WriteBytes(junk, QByteArray("\x00\x07not a swatch file", 19));
    struct Case {
        void (MainWindow::*slot)();
        // An empty message means that this import fails without showing a box.
        const char* message;
    } cases[] = {
        {&MainWindow::onColorImportACO, "Not supported ACO format"},
        {&MainWindow::onColorImportPalette, ""},
    };
    for (const Case& c : cases) {
        *palette->page(2) = kept;
        FileAnswer answer(junk);
        (w.window.get()->*c.slot)();
        EXPECT_EQ(answer.message, QString::fromLatin1(c.message));
        EXPECT_EQ(Colours(*palette->page(2)), Colours(kept));
    }
    // Outside 0..15 nothing is written or read.
    EXPECT_FALSE(w.window->exportAcoPalette(w.dir.filePath(QStringLiteral("x.aco")), 16));
    EXPECT_FALSE(QFile::exists(w.dir.filePath(QStringLiteral("x.aco"))));
    EXPECT_FALSE(w.window->importAcoPalette(junk, -1));
}
