// The brush list's view: rows, hit test, pressing, dragging, the thumbnail cache and the painted colours.

#include <QScrollBar>

#include <gtest/gtest.h>

#include "canvas/base/style_colors.h"
#include "core/util/display_scale.h"
#include "tests/ui/ui_application.h"
#include "ui/brush/brush_list_view.h"

namespace {

// Two groups (A open with brushes 0 and 2, B closed with brush 1, C empty) and one brush without a group.
// At scale 1 rows are 20 pixels high; the 220-pixel widget leaves a list 200 wide.
struct ListFixture : ::testing::Test {
    BrushListEntries brushes;
    std::vector<BrushListGroup> groups;
    int active = 0;
    int scroll = 0;
    QScrollBar* bar = nullptr;
    std::unique_ptr<BrushListView> view;

    void SetUp() override
    {
        UiTestApplication();
        SetDisplayScale(1.0);
        setDarkStyle(false);
        Reset();
    }
    // Fresh data and view.
    void Reset()
    {
        view.reset();
        delete bar;
        brushes.clear();
        active = 0;
        scroll = 0;
        bar = new QScrollBar(Qt::Vertical);
        const int groupOf[4] = {0, 1, 0, -1};
        for (int i = 0; i < 4; ++i) {
            auto b = std::make_unique<CBrushInfo>();
            b->SetDefaults();
            b->name = QStringLiteral("b%1").arg(i);
            b->group = groupOf[i];
            brushes.push_back(std::move(b));
        }
        groups = {{true, QStringLiteral("A")}, {false, QStringLiteral("B")}, {true, QStringLiteral("C")}};
        view = std::make_unique<BrushListView>(bar);
        view->bind(&brushes, &groups, &active, &scroll);
        view->resize(220, 100);
    }
    void TearDown() override
    {
        view.reset();
        delete bar;
        bar = nullptr;
    }
    // Brush names in list order.
    QString order() const
    {
        QString s;
        for (const auto& b : brushes)
            s += b->name.mid(1);
        return s;
    }
    // Press, move in steps to the target and release.
    BrushListView::TRelease drag(int fromY, int toY, int button = 1)
    {
        view->press(50, fromY, button);
        const int step = toY > fromY ? 1 : -1;
        for (int y = fromY; y != toY; y += step)
            view->move(50, y + step);
        return view->release(50, toY);
    }
};

TEST_F(ListFixture, RowsHitTestAndScrollRange)
{
    // A, b0, b2, B, C, b3.
    const auto rows = view->rows();
    ASSERT_EQ(rows.size(), 6u);
    struct Case {
        int x, y;
        int index;
        bool group;
    } cases[] = {
        {5, 5, 0, true},     {150, 25, 0, false}, {150, 45, 2, false}, {5, 65, 1, true},
        {5, 85, 2, true},    {150, 105, 3, false}, {199, 105, 3, false},
        {200, 105, -1, false},  // an ungrouped row only inside the list's width
        {5, 125, -1, false}, {5, -1, -1, false},
    };
    for (const Case& c : cases) {
        bool isGroup = true;
        EXPECT_EQ(view->hitTest(c.x, c.y, isGroup), c.index) << c.x << "," << c.y;
        EXPECT_EQ(isGroup, c.group) << c.x << "," << c.y;
    }
    EXPECT_EQ(bar->maximum(), 6 * 20 - 100);
    EXPECT_EQ(bar->pageStep(), 100);
    EXPECT_EQ(bar->singleStep(), 20);
    // Scrolled by one row, the first visible row is b0.
    bar->setValue(20);
    bool isGroup = true;
    EXPECT_EQ(view->hitTest(150, 5, isGroup), 0);
    EXPECT_FALSE(isGroup);
    // The closed group's brush is found at its header.
    EXPECT_EQ(view->rowOfBrush(1), 3);
    EXPECT_EQ(view->rowOfBrush(3), 5);
}

TEST_F(ListFixture, PressTogglesGroupsWithBrushesAndSelectsWithTheLeftButton)
{
    view->press(5, 85, 1);  // C is empty: stays as it is
    EXPECT_TRUE(groups[2].expanded);
    view->release(5, 85);
    view->press(5, 65, 1);  // B opens
    EXPECT_TRUE(groups[1].expanded);
    view->release(5, 65);
    view->press(5, 65, 2);  // the right button leaves it
    EXPECT_TRUE(groups[1].expanded);
    view->release(5, 65);
    EXPECT_FALSE(view->dragArmed());

    // Rows now: A, b0, b2, B, b1, C, b3. A right press arms a drag without selecting.
    view->press(150, 45, 2);
    EXPECT_EQ(active, 0);
    EXPECT_TRUE(view->dragArmed());
    EXPECT_EQ(view->draggedIndex(), 2);
    view->release(150, 45);
    EXPECT_FALSE(view->dragArmed());
    EXPECT_EQ(view->draggedIndex(), -1);
    view->press(150, 45, 1);
    EXPECT_EQ(active, 2);
    EXPECT_EQ(view->hoverIndex(), 2);
    view->release(150, 45);
    // Moving over a header clears the hover index but records the group.
    view->move(150, 5);
    EXPECT_EQ(view->hoverIndex(), -1);
    EXPECT_TRUE(view->hitIsGroup());
    EXPECT_EQ(view->hitIndex(), 0);
}

TEST_F(ListFixture, DropsRegroupAndReorder)
{
    // Travel must exceed int(20 x 0.65) = 13 pixels.
    struct Case {
        const char* what;
        int fromY, toY, button;
        bool moved;
        const char* order;
        int draggedGroup;  // group of the dragged brush afterwards (found by name)
        int active;
    } cases[] = {
        // b3 (row 5) onto b0 (row 1): to index 0, into group A, active.
        {"onto a brush of another group", 105, 25, 1, true, "3012", 0, 0},
        // b0 (row 1) onto b2 (row 2), 20 pixels: the brushes between shift toward the old place.
        {"downward onto a brush", 25, 45, 1, true, "1203", 0, 2},
        // b3 onto the header of C: same place, group C, which opens.
        {"onto a group header", 105, 85, 1, false, "0123", 2, 3},
        // b0 to b2 within 13 pixels: nothing.
        {"below the travel threshold", 30, 43, 1, false, "0123", 0, 0},
        // The right button drags too.
        {"with the right button", 105, 25, 2, true, "3012", 0, 0},
    };
    for (const Case& c : cases) {
        Reset();
        bool isGroup = false;
        const QString name = QStringLiteral("b") + QString::number(view->hitTest(150, c.fromY, isGroup));
        const BrushListView::TRelease r = drag(c.fromY, c.toY, c.button);
        EXPECT_EQ(r.moved, c.moved) << c.what;
        EXPECT_EQ(order(), QString::fromLatin1(c.order)) << c.what;
        for (const auto& b : brushes)
            if (b->name == name)
                EXPECT_EQ(b->group, c.draggedGroup) << c.what;
        EXPECT_EQ(active, c.active) << c.what;
        if (c.moved)
            EXPECT_EQ(r.index, c.active) << c.what;
        EXPECT_FALSE(view->dragArmed()) << c.what;
    }
}

TEST_F(ListFixture, GearReleaseAndDragScroll)
{
    koru::CImage32 gear(12, 12);
    gear.Fill(0xFF000000u);
    view->setGearIcon(&gear);
    EXPECT_EQ(view->gearX(), 200 - 12 - 4);
    view->press(190, 25, 1);
    EXPECT_TRUE(view->release(190, 25).gear);
    view->press(150, 25, 1);
    EXPECT_FALSE(view->release(150, 25).gear);
    view->press(190, 85, 1);  // a header has no gear
    EXPECT_FALSE(view->release(190, 85).gear);

    // The tick scrolls only while a drag is armed and the pointer is outside.
    EXPECT_EQ(view->dragScrollTick(), 0);
    view->press(150, 25, 1);
    view->move(150, 150);
    EXPECT_EQ(view->dragScrollTick(), 10);
    EXPECT_EQ(bar->value(), 10);
    view->move(150, -3);
    EXPECT_EQ(view->dragScrollTick(), -10);
    EXPECT_EQ(bar->value(), 0);
}

TEST_F(ListFixture, ThumbnailsAreCachedBySerialAndTheOldestSlotIsReused)
{
    int renders = 0;
    view->setThumbnailRenderer([&renders](CBrushInfo&, koru::CImage32& target) {
        ++renders;
        target.Fill(0xFF00FF00u);
    });
    view->setRowStyle(1);
    CBrushInfo& b0 = *brushes[0];
    const koru::CImage32& first = view->thumbnailFor(b0);
    EXPECT_EQ(first.Width(), 5 * 35);
    EXPECT_EQ(first.Height(), 35);
    b0.SetRadius(77, true);  // an edit keeps the serial: the cached picture stays
    view->thumbnailFor(b0);
    EXPECT_EQ(renders, 1);
    b0.SetDefaults();  // a reset gives a new serial
    view->thumbnailFor(b0);
    EXPECT_EQ(renders, 2);

    // 128 slots: the 129th serial replaces the least recently used one, never the one just touched.
    CBrushInfo other;
    const int firstSerial = b0.serial;
    for (int i = 0; i < BrushListView::kThumbnailSlots; ++i) {
        other.SetDefaults();
        view->thumbnailFor(other);
        view->thumbnailFor(b0);
    }
    int found = 0;
    for (int s = 0; s < BrushListView::kThumbnailSlots; ++s)
        found += view->thumbnailKey(s) == firstSerial;
    EXPECT_EQ(found, 1);
}

TEST_F(ListFixture, PaintShowsHeaderKindSquareAndSelection)
{
    brushes[0]->SetKind(kBrushScript);
    active = 0;
    view->render();
    const koru::CImageView& img = view->listImage();
    uint32_t px = 0;
    // Header A at row 0, away from its text and triangle.
    img.GetPixel(&px, 150, 10);
    EXPECT_EQ(px, 0xFFDBDBDBu);
    // b0's kind square (side 14 at 3, 3 inside the row, indented by 20).
    img.GetPixel(&px, 20 + 10, 20 + 10);
    EXPECT_EQ(px, brushKindColor(kBrushScript));
    // The selected row's background is the selection tint; b2's row is plain.
    koru::CImage32 tint(1, 1);
    tint.Fill(listRowColor());
    FillSelectionHighlight(tint, 0, 0, 1, 1, true);
    uint32_t expected = 0;
    tint.GetPixel(&expected, 0, 0);
    img.GetPixel(&px, 190, 30);
    EXPECT_EQ(px, expected);
    img.GetPixel(&px, 190, 50);
    EXPECT_EQ(px, listRowColor());
    // Below the last row: the list background.
    view->resize(220, 200);
    view->render();
    view->listImage().GetPixel(&px, 100, 190);
    EXPECT_EQ(px, listBackgroundColor());
}

TEST(BrushListTexts, SizeText)
{
    struct Case {
        double size;
        const char* text;
    } cases[] = {{0.24, "0.2"}, {1.0, "1.0"}, {14.96, "15.0"}, {99.9, "99.9"}, {100.7, "100"}, {2000, "2000"}};
    for (const Case& c : cases)
        EXPECT_EQ(brushRowSizeText(c.size), QString::fromLatin1(c.text)) << c.size;
}

}  // namespace

// ---- The list widget in a main window ----

#include <QMouseEvent>

#include "brush/base/paint_context.h"
#include "canvas/app_core.h"
#include "tests/ui/command_window.h"
#include "ui/brush/widget_brush_list.h"
#include "ui/panel_manager.h"

namespace {

// Two groups and four brushes, grabbed in compact style; then a drag with real mouse events.
TEST(BrushListWidget, GrabShowsHeaderKindAndSelectionAndADragReappliesTheMovedBrush)
{
    CommandWindow w(false);
    setDarkStyle(false);
    SetDisplayScale(1.0);
    w.window->setBrushTool();
    WidgetBrushList& list = *PanelManager::instance().brushList();
    WidgetBrushList::TList& l = list.shownList();
    while (l.count() > 0)
        list.removeBrush(0);
    l.groups = {{true, QStringLiteral("inks")}, {true, QStringLiteral("paints")}};
    const int groupOf[4] = {0, 0, 1, -1};
    const int kinds[4] = {kBrushPen, kBrushScript, kBrushWatercolour, kBrushAir};
    for (int i = 0; i < 4; ++i) {
        CBrushInfo b;
        b.SetDefaults();
        b.SetKind(kinds[i]);
        b.name = QStringLiteral("b%1").arg(i);
        list.insertBrush(b)->group = groupOf[i];
    }
    list.setListType(0);
    list.setFixedSize(220, 200);  // whatever room the dock layout leaves it
    list.selectBrush(1);

    // Rows: inks, b0, b1 (active), paints, b2, b3.
    const QImage shot = list.grab().toImage();
    ASSERT_GE(shot.height(), 120);
    EXPECT_EQ(shot.pixel(150, 10), 0xFFDBDBDBu);   // the first header
    EXPECT_EQ(shot.pixel(150, 70), 0xFFDBDBDBu);   // the second
    EXPECT_EQ(shot.pixel(30, 50), brushKindColor(kBrushScript));  // b1's kind square
    EXPECT_EQ(shot.pixel(10, 110), brushKindColor(kBrushAir));    // b3, not indented
    koru::CImage32 tint(1, 1);
    tint.Fill(listRowColor());
    FillSelectionHighlight(tint, 0, 0, 1, 1, true);
    uint32_t selected = 0;
    tint.GetPixel(&selected, 0, 0);
    EXPECT_EQ(shot.pixel(170, 50), selected | 0xFF000000u);
    EXPECT_EQ(shot.pixel(170, 30), listRowColor());

    // Drag b3 (row 5) onto b0 (row 1): it moves to index 0 in group inks, and the paint context draws
    // with it.
    const auto send = [&list](QEvent::Type type, int y, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(100, y), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(&list, &e);
    };
    send(QEvent::MouseButtonPress, 110, Qt::LeftButton);
    for (int y = 108; y >= 30; y -= 2)
        send(QEvent::MouseMove, y, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, 30, Qt::NoButton);
    ASSERT_EQ(l.count(), 4);
    EXPECT_EQ(l.brushes[0]->name, QStringLiteral("b3"));
    EXPECT_EQ(l.brushes[0]->group, 0);
    EXPECT_EQ(list.activeIndex(), 0);
    EXPECT_EQ(&CAppCore::Get()->GetPaintContext().CurrentBrush(), l.brushes[0].get());
}

}  // namespace
