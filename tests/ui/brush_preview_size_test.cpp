// The brush preview panel (box and stroke sizes, the size mark and its reset) and the brush size panel (grid
// geometry, labels, hit test, clicks, the refusal while busy) with its dialog's parsing.

#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextEdit>

#include <gtest/gtest.h>

#include "brush/base/brush_info.h"
#include "brush/base/paint_context.h"
#include "canvas/app_core.h"
#include "canvas/base/canvas_record.h"
#include "canvas/base/main_window_host.h"
#include "canvas/base/style_colors.h"
#include "core/util/display_scale.h"
#include "tests/ui/ui_application.h"
#include "ui/brush/widget_brush_control.h"
#include "ui/brush/widget_brush_preview.h"
#include "ui/brush/widget_brush_size.h"
#include "ui/panel_manager.h"

namespace {

// A brush of the test's own current in the paint context, a bare canvas record as the current canvas and a
// control bar in the panel registry.
struct PanelFixture : ::testing::Test {
    CBrushInfo brush;
    // The brush that was current before the test, put back in TearDown so the context never keeps
    // a pointer to the fixture's brush.
    CBrushInfo* saved = nullptr;
    // The whole host is copied, so a hook replaced by a test is undone along with the one set
    // here.
    TMainWindowHost savedHost;
    WidgetBrushControl* savedControl = nullptr;
    TCanvasRecord canvas;
    // Read by the canvas callback at each call, so a test can switch between busy and idle by
    // setting it.
    bool busy = false;
    std::unique_ptr<WidgetBrushControl> control;

    void SetUp() override
    {
        UiTestApplication();
        SetDisplayScale(1.0);
        setDarkStyle(false);
        CPaintContext& paint = CAppCore::Get()->GetPaintContext();
        // Has to be read before the next calls, which overwrite the pointer.
        saved = paint.strokeList.brush;
        brush.SetDefaults();
        paint.SetCurrentBrush(&brush);
        savedHost = MainWindowHost();
        canvas.inputBusy = [this] { return busy; };
        MainWindowHost().currentCanvas = [this] { return &canvas; };
        control = std::make_unique<WidgetBrushControl>();
        savedControl = PanelManager::instance().brushControl;
        PanelManager::instance().brushControl = control.get();
    }
    // Lets go in a safe order: the registry drops the control before it is destroyed, and the host
    // and the paint context stop referring to the fixture while its members still exist.
    void TearDown() override
    {
        PanelManager::instance().brushControl = savedControl;
        control.reset();
        MainWindowHost() = savedHost;
        CAppCore::Get()->GetPaintContext().SetCurrentBrush(saved);
    }
};

// Whether any pixel of the rectangle differs from the colour.
bool AnyOtherThan(const koru::CImage32& image, int x0, int y0, int x1, int y1, uint32_t colour)
{
    // The right and bottom edges are excluded. Alpha is forced to full before comparing, so the
    // colour passed in must be opaque too.
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            uint32_t px = 0;
            image.GetPixel(&px, x, y);
            if ((px | 0xFF000000u) != colour)
                return true;
        }
    return false;
}

TEST_F(PanelFixture, PreviewSizesFollowThePanel)
{
    struct Case {
        // The box is as wide as the panel is high, 80 of 300, unless that takes too much of a
        // narrow panel: 100 gives 40 and 60. The stroke gets the rest, up to 512.
        int w, h, box, stroke;
    } cases[] = {{300, 80, 80, 220}, {100, 80, 40, 60}, {1200, 400, 400, 512}, {3, 80, 1, 2}};
    for (const Case& c : cases) {
        WidgetBrushPreview preview;
        preview.resize(c.w, c.h);
        // A widget that is not shown gets no resize event from resize alone, so it is sent by
        // hand.
        QResizeEvent e(QSize(c.w, c.h), QSize());
        QCoreApplication::sendEvent(&preview, &e);
        EXPECT_EQ(preview.sizeBox().Width(), c.box) << c.w << "x" << c.h;
        EXPECT_EQ(preview.sizeBox().Height(), c.h) << c.w << "x" << c.h;
        EXPECT_EQ(preview.strokeImage().Width(), c.stroke) << c.w << "x" << c.h;
        EXPECT_EQ(preview.view().Width(), c.w) << c.w << "x" << c.h;
        if (c.w == 1200) {
            uint32_t px = 0;
            // Box and stroke end at 400 + 512 = 912, so x = 1100 lies in the leftover strip, which
            // must be filled with plain grey.
            preview.view().GetPixel(&px, 1100, 200);
            EXPECT_EQ(px, 0xFF808080u);
        }
    }
}

TEST_F(PanelFixture, PreviewMarksAChangedSizeAndAClickResetsIt)
{
    WidgetBrushPreview preview;
    preview.resize(300, 80);
    QResizeEvent e(QSize(300, 80), QSize());
    QCoreApplication::sendEvent(&preview, &e);

    brush.SetRadius(2, true);
    preview.renderPreview();
    // Small disc in the middle: the top-left corner is plain white inside the outline.
    EXPECT_FALSE(AnyOtherThan(preview.sizeBox(), 2, 2, 16, 16, 0xFFFFFFFFu));
    // Only the current size changes, to 4, while the brush's own radius stays 2; that difference
    // is what brings up the mark.
    brush.SetCurrentRadius(4);
    preview.renderPreview();
    EXPECT_TRUE(AnyOtherThan(preview.sizeBox(), 2, 2, 16, 16, 0xFFFFFFFFu));  // the asterisk

    // At x = 100 the press is outside the 80-pixel box and uses the right button, so the reset
    // depends on neither the box nor the left button.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(100, 40), Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&preview, &press);
    EXPECT_DOUBLE_EQ(brush.curR, 2);
    EXPECT_FALSE(AnyOtherThan(preview.sizeBox(), 2, 2, 16, 16, 0xFFFFFFFFu));
    // The size field in the control bar has to follow the reset, or it would go on showing 4.
    EXPECT_EQ(control->sizeEdit()->text(), QStringLiteral("2"));

    // A size beyond the box fills it with the outer colour; a minimum fraction of 0 draws no inner disc.
    brush.SetRadius(2000, true);
    brush.SetMinRadius(0);
    preview.renderPreview();
    // The check stays one pixel inside the box to leave out its outline.
    EXPECT_FALSE(AnyOtherThan(preview.sizeBox(), 1, 1, 79, 79, 0xFF808080u));
}

TEST(BrushSizeGrid, LabelsAndDialogParsing)
{
    struct Label {
        double size;
        const char* text;
    } labels[] = {{1.5, "1.5"}, {150, "150"}, {150.5, "150"}, {2.5, "2.5"}, {0, "0"}, {0.5, "0.5"}, {2000, "2000"}};
    // Large sizes lose their fraction by cutting, not rounding: 150.5 gives 150. Small ones keep
    // it, as 2.5 does.
    for (const Label& c : labels)
        EXPECT_EQ(BrushSizeGrid::sizeLabel(c.size), QString::fromLatin1(c.text)) << c.size;

    // One size per line. Zero, negatives, words, blank lines and values above 2000 are dropped;
    // 2000 itself is kept, and the order stays as typed.
    EXPECT_EQ(DialogBrushSize::parseSizes(QStringLiteral("0\n-5\n2500\nword\n2000\n\n1.5\n3")),
              (std::vector<double>{2000, 1.5, 3}));
    EXPECT_TRUE(DialogBrushSize::parseSizes(QStringLiteral("\n\nx\n")).empty());

    // Parsing needs no application object, but creating the dialog, a widget, does.
    UiTestApplication();
    DialogBrushSize dialog({0.5, 1000, 7.25});
    EXPECT_EQ(dialog.textEdit()->toPlainText(), QStringLiteral("0.5\n1000\n7.25"));
    EXPECT_EQ(dialog.sizes(), (std::vector<double>{0.5, 1000, 7.25}));
    dialog.onButtonInit();
    // The button rewrites the text, and the sizes are then parsed back from it, so the defaults
    // must survive the trip through text.
    EXPECT_EQ(dialog.sizes(), WidgetBrushSize::defaultBrushSizes());
}

TEST_F(PanelFixture, SizeGridGeometryHitTestAndClicks)
{
    std::vector<double> sizes = WidgetBrushSize::defaultBrushSizes();
    WidgetBrushSize panel;
    // The panel works on this vector itself, not on a copy, so the changes made to it further down
    // take effect. It is declared before the panel and so outlives it.
    panel.setSizeList(&sizes);
    panel.resize(230, 200);
    panel.updateLayout();
    // Cells are 40 by 50 pixels: five columns take 200 of the width, and six rows make 300 pixels,
    // 100 more than the panel shows.
    EXPECT_EQ(panel.grid().columns(), 5);
    EXPECT_EQ(panel.grid().rows(), 6);
    EXPECT_EQ(panel.scrollBar()->maximum(), 100);
    EXPECT_EQ(panel.scrollBar()->pageStep(), 200);

    struct Hit {
        // Scroll is added to y: 5 with a scroll of 50 is row 1, index 5, the same as y = 55
        // unscrolled. x = 205 is past the fifth column.
        int x, y, scroll, index;
    } hits[] = {{5, 5, 0, 0}, {45, 10, 0, 1}, {5, 55, 0, 5}, {5, 5, 50, 5}, {205, 5, 0, -1}, {-1, 5, 0, -1}};
    for (const Hit& c : hits) {
        panel.scrollBar()->setValue(c.scroll);
        panel.grid().hitTest(c.x, c.y);
        EXPECT_EQ(panel.grid().hoverIndex(), c.index) << c.x << "," << c.y << " scroll " << c.scroll;
    }
    panel.scrollBar()->setValue(0);

    // The pointer moves to the spot first, as a real mouse would, so the hovered cell is up to
    // date when the press arrives.
    const auto click = [&panel](int x, int y) {
        QMouseEvent move(QEvent::MouseMove, QPointF(x, y), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&panel, &move);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(x, y), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&panel, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(x, y), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(&panel, &release);
    };
    // Column 125 / 40 = 3 and row 60 / 50 = 1 give 1 * 5 + 3 = 8.
    click(125, 60);  // cell 8: 7
    EXPECT_DOUBLE_EQ(brush.curR, 7);
    // Row 5, column 3 is index 28: inside the grid's six rows but in the unfilled part of the last
    // one.
    click(125, 260);  // past the last entry: nothing
    EXPECT_DOUBLE_EQ(brush.curR, 7);
    sizes[0] = 0;  // an entry of 0 changes nothing
    click(5, 5);
    EXPECT_DOUBLE_EQ(brush.curR, 7);
    busy = true;  // refused while the input thread holds events
    click(45, 5);
    EXPECT_DOUBLE_EQ(brush.curR, 7);
    busy = false;
    // The same click now sets the size, which shows that only the busy state held it back before.
    click(45, 5);
    EXPECT_DOUBLE_EQ(brush.curR, 0.7);

    // Next and previous go through the control bar.
    sizes = WidgetBrushSize::defaultBrushSizes();
    // 11 lies between two neighbouring entries of the default list, so next goes up to 12, and
    // previous from there goes to 10.
    brush.SetCurrentRadius(11);
    panel.nextBrushSize();
    EXPECT_DOUBLE_EQ(brush.curR, 12);
    panel.previousBrushSize();
    EXPECT_DOUBLE_EQ(brush.curR, 10);

    // Half a row per wheel notch.
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // One notch is 120 units, negative when scrolling down: half of a 50-pixel row moves the bar
    // from 0 to 25.
    QCoreApplication::sendEvent(&panel, &wheel);
    EXPECT_EQ(panel.scrollBar()->value(), 25);
}

}  // namespace
