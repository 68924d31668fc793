/*
 * The tests drive the colour cell grid at three depths: the bare model over a plain vector, the
 * history and palette widgets through their slots, and the palette's list through Qt mouse events.
 * Modal dialogs and message boxes block the call that opens them, so their answers are queued just
 * before that call. The foreground colour lives in the application-wide paint context, where a
 * picked cell writes it and a palette sync reads it. The two palette tests therefore hold a keeper
 * that puts the old colour back.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QValidator>
#include <QLabel>
#include <QLineEdit>
#include <QValidator>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <vector>

#include "brush/base/paint_context.h"
#include "canvas/app_core.h"
#include "ui/dialogs/layer/dialog_palette_name.h"
#include "ui/panels/color_cell_list.h"
#include "ui/panels/widget_palette.h"
#include "ui_application.h"
#include "when_modal.h"

namespace {

CPaintContext& CellsPaint() { return CAppCore::Get()->GetPaintContext(); }

// Names count up from c0 in list order, so a cell can still be recognised after it has moved: a
// name label that reads c1 over the first slot proves that the order changed.
std::vector<TColorCell> Cells(std::initializer_list<uint32_t> colours)
{
    std::vector<TColorCell> cells;
    int i = 0;
    for (uint32_t c : colours)
        cells.push_back(TColorCell{c, QStringLiteral("c%1").arg(i++)});
    return cells;
}

// Names are dropped but the alpha byte stays, so two cells with the same RGB and different alpha
// still compare as different here.
std::vector<uint32_t> ColoursOf(const std::vector<TColorCell>& cells)
{
    std::vector<uint32_t> out;
    for (const TColorCell& c : cells)
        out.push_back(c.colour);
    return out;
}

// A model over cells laid out and painted at w x h (cells of 14 pixels at UI scale 1).
struct ModelFixture {
    // Members are initialised in declaration order, so this one creates the application before the
    // scroll bar, a widget that cannot exist without it. The comma expression only turns the call
    // into an initialiser.
    bool app = (UiTestApplication(), true);
    // The model is handed the addresses of the cells and the bar. Both are declared before it and
    // so destroyed after it, and the fixture must stay where it was built.
    std::vector<TColorCell> cells;
    QScrollBar bar;
    CColorCellList model;
    ModelFixture(std::vector<TColorCell> list, int w, int h) : cells(std::move(list)), bar(Qt::Vertical)
    {
        model.attach(&bar, &cells);
        model.layout(w, h);
        // A null target is enough here, as the paint test reads the picture back from the model's
        // own image. Layout runs on both sides of this first render, so each test starts with a
        // model that has already painted at its size.
        model.render(nullptr);
        model.layout(w, h);
    }
};

// Clicks a button of the next message box.
void AnswerBox(QMessageBox::StandardButton button)
{
    // Queue this before the call that opens the box, because that call does not return until the
    // box closes. The box must offer the button: QMessageBox::button gives null for one it lacks.
    WhenModal<QMessageBox>([button](QMessageBox* box) { box->button(button)->click(); });
}

// The colour is put back in the destructor, so it is restored even when a failed ASSERT leaves the
// test early.
struct ForeKeeper {
    uint32_t fore = CellsPaint().ForeColor();
    ~ForeKeeper() { CellsPaint().SetForeColor(fore); }
};

}  // namespace

TEST(ColorCells, GridAndHitTable)
{
    // 100 wide: a row holds the largest n with 14 n < 100, so 7; 98 wide gives 6.
    ModelFixture seven(Cells({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), 100, 40);
    EXPECT_EQ(seven.model.columns(), 7);
    // Ten cells in rows of seven fill one row and three places of a second.
    EXPECT_EQ(seven.model.rows(), 2);
    ModelFixture six(Cells({1, 2, 3, 4, 5, 6, 7}), 98, 40);
    EXPECT_EQ(six.model.columns(), 6);
    ModelFixture three(Cells({1, 2, 3}), 300, 40);
    // The column count never exceeds the number of cells: 300 pixels have room for 21 columns, but
    // three cells give 3.
    EXPECT_EQ(three.model.columns(), 3);
    EXPECT_EQ(three.model.rows(), 1);
    ModelFixture none({}, 300, 40);

    struct Case {
        const CColorCellList* model;
        int x, y, index;
    };
    // The index is row times columns plus column. Point (41, 27) is column 41 / 14 = 2 in row 27 /
    // 14 = 1, so 1 * 7 + 2 = 9, the last of ten cells. Point (56, 20) gives 7 + 4 = 11, which has
    // no cell. The x of -3 matters because integer division would round -3 / 14 to column 0.
    const Case cases[] = {
        {&seven.model, 0, 0, 0},    {&seven.model, 97, 13, 6},  {&seven.model, 13, 14, 7},
        {&seven.model, 41, 27, 9},  {&seven.model, 56, 20, -1},  // after the last cell of the second row
        {&seven.model, 99, 5, -1},  {&seven.model, 5, 28, -1},    // past the columns; below the last row
        {&three.model, 30, 5, 2},   {&three.model, 43, 5, -1},   // the fourth column of three cells
        {&three.model, -3, 5, -1},  {&none.model, 2, 2, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.model->hitTest(c.x, c.y), c.index) << c.x << "," << c.y;

    // Scrolled by one row: the second row is on top.
    ModelFixture tall(Cells({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}), 100, 20);
    // Sixteen cells in seven columns need 3 rows, 42 pixels high. With 20 visible, 22 are left to
    // scroll, so the value 14 set below is within range.
    EXPECT_EQ(tall.bar.maximum(), 3 * 14 - 20);
    EXPECT_EQ(tall.bar.pageStep(), 20);
    EXPECT_EQ(tall.bar.singleStep(), 14);
    tall.bar.setValue(14);
    // The hit test adds the bar's value to y with no new layout in between: (0 + 14) / 14 is row
    // 1, whose first cell is 7.
    EXPECT_EQ(tall.model.hitTest(0, 0), 7);
}

TEST(ColorCells, PaintShowsCellsFramesAndTheDragGhost)
{
    ModelFixture f(Cells({0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu}), 100, 30);
    f.model.render(nullptr);
    uint32_t p = 0;
    // Cells are sampled at their middle, 7 pixels in, to stay off the frames drawn along their
    // edges.
    f.model.image().GetPixel(&p, 7, 7);
    EXPECT_EQ(p, 0xFFFF0000u);
    f.model.image().GetPixel(&p, 14 + 7, 7);
    EXPECT_EQ(p, 0xFF00FF00u);
    // Three cells cover only 42 x 14 pixels, so (60, 20) is bare background. Both checker colours
    // are accepted, which keeps the test independent of where the pattern starts.
    f.model.image().GetPixel(&p, 60, 20);  // the checkerboard behind
    EXPECT_TRUE(p == 0xFFFFFFFFu || p == 0xFFE8E8E8u);

    // Pixel 30 lies in cell 2 and pixel 2 in cell 0. The button is not released, since a release
    // would end the drag and take the ghost with it.
    f.model.mouseMove(30, 5);
    f.model.mousePress(30, 5, 1);
    f.model.mouseMove(2, 5);
    // The image holds the last painted state, so it has to be rendered again before the drag can
    // be seen in it.
    f.model.render(nullptr);
    f.model.image().GetPixel(&p, 7, 7);
    EXPECT_EQ(p, 0xFF0000FFu);  // the pressed cell's ghost over the hovered one
    f.model.image().GetPixel(&p, 0, 0);
    EXPECT_EQ(p, 0xFF0000FFu);  // its blue frame
    f.model.image().GetPixel(&p, 14 + 7, 7);
    EXPECT_NE(p, 0xFF00FF00u);  // the rest is whitened
}

TEST(ColorCells, DragMovesUnlessLockedAndRightClicksAreReported)
{
    // The from and to fields are cell indices, kind and index are what the release must report,
    // and after is the order of the colours at the end. The index is compared for picks only, so
    // the -1 entries are fillers.
    struct Case {
        bool locked;
        int button, from, to;
        int kind, index;
        std::vector<uint32_t> after;
    };
    // A move takes the cell out and then inserts it at the target index: 0 to 2 turns {1, 2, 3, 4}
    // into {2, 3, 4} and then {2, 3, 1, 4}. A locked list refuses this for a left drag. The right
    // button reports a right click when it stays on its cell, locked or not, but moves the cell
    // when dragged to another.
    const Case cases[] = {
        {false, 1, 0, 2, TColorCellResult::kPick, 2, {2, 3, 1, 4}},
        {false, 1, 3, 1, TColorCellResult::kPick, 1, {1, 4, 2, 3}},
        {false, 1, 1, 1, TColorCellResult::kPick, 1, {1, 2, 3, 4}},
        {true, 1, 0, 2, TColorCellResult::kNothing, -1, {1, 2, 3, 4}},
        {false, 2, 2, 2, TColorCellResult::kRightClick, -1, {1, 2, 3, 4}},
        {true, 2, 2, 2, TColorCellResult::kRightClick, -1, {1, 2, 3, 4}},
        {false, 2, 0, 3, TColorCellResult::kPick, 3, {2, 3, 4, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.locked << " " << c.button << " " << c.from << "->" << c.to);
        ModelFixture f(Cells({1, 2, 3, 4}), 200, 20);
        f.model.setLocked(c.locked);
        // Three pixels past the cell's left edge, so the point belongs to that cell without doubt.
        const TColorCellResult press = f.model.mousePress(c.from * 14 + 3, 3, c.button);
        // A left press picks at once, even in a locked list; the lock only affects what the
        // release does.
        EXPECT_EQ(press.kind, c.button == 1 ? TColorCellResult::kPick : TColorCellResult::kNothing);
        f.model.mouseMove(c.to * 14 + 3, 3);
        // The release takes no position: the target is the cell of the last mouse move, so that
        // move has to come first.
        const TColorCellResult release = f.model.mouseRelease();
        EXPECT_EQ(release.kind, c.kind);
        if (c.kind == TColorCellResult::kPick)
            EXPECT_EQ(release.index, c.index);
        EXPECT_EQ(ColoursOf(f.cells), c.after);
        // Whatever the outcome, a release must end the press, or the next plain move would be
        // taken for a drag.
        EXPECT_FALSE(f.model.isPressing());
        EXPECT_EQ(f.model.pressedIndex(), -1);
    }
    ModelFixture f(Cells({1, 2}), 200, 20);
    EXPECT_EQ(f.model.mousePress(150, 3, 1).kind, TColorCellResult::kNothing);  // outside every cell
    EXPECT_EQ(f.model.mouseRelease().kind, TColorCellResult::kNothing);
}

TEST(ColorCells, HistoryDeleteAndClear)
{
    UiTestApplication();
    WidgetColorHistory history;
    EXPECT_FALSE(history.deleteAction()->isEnabled());
    // Events are sent straight to the list, so their points are in its own coordinates and window
    // position plays no part.
    history.addColor(0xFF010101u);
    history.addColor(0xFF020202u);
    history.addColor(0xFF030303u);
    EXPECT_TRUE(history.clearAction()->isEnabled());
    // New colours go in front and the newest is selected, so the order is now 03, 02, 01 and index
    // 1 below means 02.
    EXPECT_EQ(history.list()->model().selectedIndex(), 0);
    history.list()->model().select(1);
    history.onDelete();
    EXPECT_EQ(ColoursOf(history.colors()), (std::vector<uint32_t>{0xFF030303u, 0xFF010101u}));
    EXPECT_EQ(history.list()->model().selectedIndex(), -1);
    history.onDelete();  // nothing selected: nothing removed
    EXPECT_EQ(history.colors().size(), 2u);

    // Each answer serves a single box, so the second clear needs its own.
    AnswerBox(QMessageBox::Cancel);
    history.onClear();
    EXPECT_EQ(history.colors().size(), 2u);
    AnswerBox(QMessageBox::Ok);
    history.onClear();
    EXPECT_TRUE(history.colors().empty());
    EXPECT_FALSE(history.deleteAction()->isEnabled());
    EXPECT_FALSE(history.clearAction()->isEnabled());
}

TEST(ColorCells, PaletteAddDeleteGroupsAndSync)
{
    // Declared before the palette and so destroyed after it: the foreground is restored once the
    // widgets are gone. The steps below build on one another, each starting from the cells,
    // selection and foreground the last one left.
    ForeKeeper keep;
    UiTestApplication();
    WidgetPalette palette;
    palette.resize(240, 120);
    // The palette is never shown, and Qt holds back resize events of hidden widgets, so the list
    // is sized and laid out by hand.
    palette.list()->resize(200, 80);
    palette.list()->layoutList();
    EXPECT_FALSE(palette.hasColors());
    EXPECT_FALSE(palette.deleteAction()->isEnabled());

    CellsPaint().SetForeColor(0xFF112233u);
    AnswerDialog<DialogPaletteName>(true, [](DialogPaletteName& d) {
        // The dialog opens on the foreground colour: its red byte 0x11 is 17.
        EXPECT_EQ(d.channelEdit(0)->text(), QStringLiteral("17"));
        EXPECT_EQ(d.nameEdit()->text(), QStringLiteral("---"));
        d.nameEdit()->setText(QStringLiteral("sky"));
        d.channelEdit(2)->setText(QStringLiteral("200"));
        // QLineEdit emits textEdited for typing but not for setText, so the signal is raised by
        // hand. The blue 200 is 0xC8 and turns 0xFF112233 into 0xFF1122C8.
        emit d.channelEdit(2)->textEdited(d.channelEdit(2)->text());
    });
    palette.onAdd();
    ASSERT_EQ(palette.page(0)->size(), 1u);
    EXPECT_EQ((*palette.page(0))[0].colour, 0xFF1122C8u);
    EXPECT_EQ((*palette.page(0))[0].name, QStringLiteral("sky"));
    EXPECT_EQ(CellsPaint().ForeColor(), 0xFF1122C8u);
    EXPECT_EQ(palette.list()->model().selectedIndex(), 0);
    EXPECT_EQ(palette.nameLabel()->text(), QStringLiteral("sky"));

    AnswerDialog<DialogPaletteName>(false);
    palette.onAdd();  // cancelled: nothing added
    EXPECT_EQ(palette.page(0)->size(), 1u);

    *palette.page(0) = Cells({0xFF000001u, 0xFF445566u, 0x00445566u});
    CellsPaint().SetForeColor(0xFF445566u);
    palette.syncPalette();
    // Cells 1 and 2 share the RGB 445566 and differ in alpha only. The search ignores alpha and
    // stops at the first.
    EXPECT_EQ(palette.list()->model().selectedIndex(), 1);  // the first equal RGB
    CellsPaint().SetForeColor(0xFF999999u);
    palette.syncPalette();
    EXPECT_EQ(palette.list()->model().selectedIndex(), -1);
    EXPECT_EQ(palette.nameLabel()->text(), QStringLiteral("---"));

    // Deleting the selected cell whose colour is the foreground: the equal one left is selected.
    CellsPaint().SetForeColor(0xFF445566u);
    palette.syncPalette();
    AnswerBox(QMessageBox::Ok);
    palette.onDelete();
    EXPECT_EQ(ColoursOf(*palette.page(0)), (std::vector<uint32_t>{0xFF000001u, 0x00445566u}));
    EXPECT_EQ(palette.list()->model().selectedIndex(), 1);

    // A group switch clears hover and selection; the list then shows the other group.
    palette.page(3)->push_back(TColorCell{0xFF445566u, QStringLiteral("other")});
    // The foreground 445566 is also in group 3, yet the switch alone selects nothing; the cell is
    // found only by the sync further down.
    palette.selectGroup(3);
    EXPECT_EQ(palette.currentPage(), 3);
    EXPECT_EQ(palette.list()->model().selectedIndex(), -1);
    EXPECT_EQ(palette.nameLabel()->text(), QStringLiteral("---"));
    // This compares addresses: the list works on the page's own vector, not on a copy.
    EXPECT_EQ(palette.list()->model().cells(), palette.page(3));
    palette.selectGroup(16);  // refused
    EXPECT_EQ(palette.currentPage(), 3);
    palette.syncPalette();
    EXPECT_EQ(palette.nameLabel()->text(), QStringLiteral("other"));

    AnswerBox(QMessageBox::Ok);
    palette.clearGroup();
    EXPECT_TRUE(palette.page(3)->empty());
    EXPECT_EQ(palette.page(0)->size(), 2u);
}

TEST(ColorCells, ListClicksPickAndLockedDragsOnlyPick)
{
    ForeKeeper keep;
    UiTestApplication();
    WidgetPalette palette;
    *palette.page(0) = Cells({0xFF000011u, 0xFF000022u, 0xFF000033u});
    palette.list()->resize(200, 60);
    palette.list()->layoutList();
    palette.list()->model().render(nullptr);
    WidgetPaletteList* list = palette.list();

    palette.list()->setLocked(true);
    QMouseEvent move(QEvent::MouseMove, QPoint(3, 3), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(list, &move);
    QTest::mousePress(list, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(CellsPaint().ForeColor(), 0xFF000011u);
    // Built by hand because a drag is a move with the left button held, given in the buttons
    // argument. Its x of 31 lies in cell 2, and the same event serves the second drag below.
    QMouseEvent drag(QEvent::MouseMove, QPoint(31, 3), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list, &drag);
    QTest::mouseRelease(list, Qt::LeftButton, {}, QPoint(31, 3));
    // The press on cell 0 made the pick. The release over cell 2 must not replace it with 0x33.
    EXPECT_EQ(CellsPaint().ForeColor(), 0xFF000011u);
    EXPECT_EQ(ColoursOf(*palette.page(0)), (std::vector<uint32_t>{0xFF000011u, 0xFF000022u, 0xFF000033u}));

    palette.list()->setLocked(false);
    QTest::mousePress(list, Qt::LeftButton, {}, QPoint(3, 3));
    QApplication::sendEvent(list, &drag);
    QTest::mouseRelease(list, Qt::LeftButton, {}, QPoint(31, 3));
    EXPECT_EQ(ColoursOf(*palette.page(0)), (std::vector<uint32_t>{0xFF000022u, 0xFF000033u, 0xFF000011u}));
    EXPECT_EQ(CellsPaint().ForeColor(), 0xFF000011u);
    // The selection travels with the dragged cell from 0 to 2, so the foreground and the selected
    // cell still agree.
    EXPECT_EQ(list->model().selectedIndex(), 2);

    // The name label follows the mouse inside the list and falls back to the selection outside it.
    QEvent enter(QEvent::Enter), leave(QEvent::Leave);
    QApplication::sendEvent(list, &enter);
    QMouseEvent hover(QEvent::MouseMove, QPoint(3, 3), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(list, &hover);
    // After the drag the order is c1, c2, c0, so the first slot reads c1, and leaving brings back
    // the selected c0.
    EXPECT_EQ(palette.nameLabel()->text(), QStringLiteral("c1"));
    QApplication::sendEvent(list, &leave);
    EXPECT_EQ(palette.nameLabel()->text(), QStringLiteral("c0"));

    // A double click edits the selected cell.
    AnswerDialog<DialogPaletteName>(true, [](DialogPaletteName& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Edit Color"));
        EXPECT_EQ(d.nameEdit()->text(), QStringLiteral("c0"));
        d.hexEdit()->setText(QStringLiteral("ff0080"));
        emit d.hexEdit()->textEdited(d.hexEdit()->text());
    });
    QTest::mouseDClick(list, Qt::LeftButton, {}, QPoint(31, 3));
    EXPECT_EQ((*palette.page(0))[2].colour, 0xFFFF0080u);
    EXPECT_EQ(CellsPaint().ForeColor(), 0xFFFF0080u);
}

TEST(ColorCells, NameDialogKeepsHexAndChannelsInStep)
{
    UiTestApplication();
    DialogPaletteName dialog;
    struct Case {
        const char* hex;
        uint32_t rgb;
    };
    // The text is read as a hexadecimal number, not as web shorthand: FFF means 0x000FFF, not
    // white. Empty text counts as 0, and leading zeros do not matter. Alpha is always full.
    const Case cases[] = {{"ff0080", 0xFFFF0080u}, {"FFF", 0xFF000FFFu}, {"", 0xFF000000u}, {"00000FF", 0xFF0000FFu}};
    for (const Case& c : cases) {
        dialog.hexEdit()->setText(QString::fromLatin1(c.hex));
        emit dialog.hexEdit()->textEdited(dialog.hexEdit()->text());
        EXPECT_EQ(dialog.rgb(), c.rgb) << c.hex;
        EXPECT_EQ(dialog.swatchColour(), c.rgb);
    }
    dialog.setRgb(0xFFFF0080u);
    EXPECT_EQ(dialog.hexEdit()->text(), QStringLiteral("FF0080"));
    // The value 0x1000000 is one above the largest 24-bit colour. The validator takes both
    // arguments by reference, so they have to be variables.
    QString seven = QStringLiteral("1000000");
    int pos = 0;
    EXPECT_EQ(dialog.hexEdit()->validator()->validate(seven, pos), QValidator::Invalid);
}
