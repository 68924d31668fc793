#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QTest>

#include <string>
#include <vector>

#include "core/util/display_scale.h"
#include "tests/ui/ui_application.h"
#include "ui/panels/trackbar.h"
#include "ui/panels/widget_trackbar.h"

namespace {

constexpr uint32_t kPale = 0xFFC8E3F3u, kLight = 0xFF80C4F7u, kAccent = 0xFF3399FFu;
constexpr uint32_t kWhite = 0xFFFFFFFFu, kOutline = 0xFF606060u;

// The light accent over the pale one at opacity e, by the 8-bit mix (m + (m >> 8)) >> 8 per colour byte.
uint32_t TrackbarMix(uint32_t e)
{
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t m = ((kPale >> shift) & 0xFF) * (255 - e) + ((kLight >> shift) & 0xFF) * e + 1;
        out |= ((m + (m >> 8)) >> 8) << shift;
    }
    return out;
}

// A pixel of a display image (its pixels live in its QImage).
uint32_t Px(const koru::CImage32& image, int x, int y)
{
    const uint32_t* p = image.PixelAddress(x, y);
    return p ? *p : 0xDEADBEEFu;
}

// A move with the left button held (mouse tracking is off, so plain moves never arrive).
void DragTrackbarTo(QWidget& widget, QPoint pos)
{
    QMouseEvent move(QEvent::MouseMove, pos, widget.mapToGlobal(pos), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&widget, &move);
}

struct TrackbarScaleGuard {
    ~TrackbarScaleGuard() { SetDisplayScale(1.0); }
};

// A bar of width 255 over 0..255, so bar position x is value x.
void MakeTrackbar(CTrackbar& bar, const std::vector<double>& knobs)
{
    bar.resize(0, 0, 255, 10);
    bar.setRange(0, 255, 255);
    for (double v : knobs)
        bar.addKnob(v);
}

std::vector<double> KnobValues(const CTrackbar& bar)
{
    std::vector<double> v;
    for (int i = 0; i < bar.knobCount(); ++i)
        v.push_back(bar.TrackbarValue(i));
    return v;
}

}  // namespace

TEST(Trackbar, KnobMoves)
{
    struct Case {
        std::vector<double> knobs;
        bool ordered;
        double gap;
        int index;
        double value;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {{0, 255}, true, 1, 0, 300, {254, 255}},     // onto the right knob: held one gap before it
        {{0, 255}, true, 1, 1, -5, {0, 1}},          // onto the left one: one gap after it
        {{10, 50}, true, 5, 0, 50, {45, 50}},
        {{10, 50}, true, 5, 0, 48, {48, 50}},        // the gap holds only against touching or passing
        {{0, 128, 255}, true, 1, 1, 0, {0, 1, 255}},
        {{0, 255}, false, 1, 0, 300, {255, 255}},    // unordered: only the limits hold
        {{0, 255}, false, 1, 1, -1, {0, 0}},
        {{100}, true, 1, 0, 1e9, {255}},
        {{0, 255}, true, 1, -1, 50, {0, 255}},       // indexes outside the knobs are ignored
        {{0, 255}, true, 1, 2, 50, {0, 255}},
    };
    for (const Case& c : cases) {
        CTrackbar bar;
        MakeTrackbar(bar, c.knobs);
        bar.setOrdered(c.ordered);
        bar.setMinGap(c.gap);
        bar.SetTrackbarValue(c.index, c.value);
        EXPECT_EQ(KnobValues(bar), c.expected) << "index " << c.index << " value " << c.value;
    }

    CTrackbar bar;
    MakeTrackbar(bar, {20, 40});
    EXPECT_EQ(bar.TrackbarValue(-1), 0.0);
    EXPECT_EQ(bar.TrackbarValue(2), 0.0);
    // A range whose ends are equal changes nothing; otherwise the lower limit follows min.
    bar.setRange(5, 5, 7);
    EXPECT_EQ(bar.minimum(), 0.0);
    EXPECT_EQ(bar.upperLimit(), 255.0);
    bar.setRange(3, 255, 200);
    EXPECT_EQ(bar.lowerLimit(), 3.0);
    bar.addKnob(0);
    bar.addKnob(999);
    EXPECT_EQ(bar.TrackbarValue(2), 3.0);
    EXPECT_EQ(bar.TrackbarValue(3), 200.0);
    bar.SetTrackbarValue(3, 250);
    EXPECT_EQ(bar.TrackbarValue(3), 200.0);
}

TEST(Trackbar, NearestKnobAndMouse)
{
    CTrackbar bar;
    EXPECT_EQ(bar.nearestKnob(10), -1);
    MakeTrackbar(bar, {100, 200});
    EXPECT_EQ(bar.nearestKnob(150), 0);  // equal distances: the left knob
    EXPECT_EQ(bar.nearestKnob(151), 1);
    EXPECT_EQ(bar.nearestKnob(-500), 0);

    // A press grabs the nearest knob and moves it; a drag past the end is held by the limits and the gap.
    bar.resize(10, 5, 255, 10);
    bar.mousePress(10 + 120, 8);
    EXPECT_TRUE(bar.isDragging());
    EXPECT_EQ(bar.dragIndex(), 0);
    EXPECT_EQ(bar.TrackbarValue(0), 120.0);
    bar.mouseMove(10 + 400);
    EXPECT_EQ(bar.TrackbarValue(0), 199.0);
    bar.mouseMove(-300);
    EXPECT_EQ(bar.TrackbarValue(0), 0.0);
    bar.mouseRelease();
    EXPECT_FALSE(bar.isDragging());
    EXPECT_EQ(bar.dragIndex(), 0);
    bar.mouseMove(10 + 50);
    EXPECT_EQ(bar.TrackbarValue(0), 0.0);

    // Presses that do nothing: outside the bar, disabled, and a bar narrower than a pixel.
    bar.mousePress(9, 8);
    bar.mousePress(10 + 255, 8);
    bar.mousePress(50, 4);
    EXPECT_FALSE(bar.isDragging());
    bar.setEnabled(false);
    bar.mousePress(50, 8);
    EXPECT_FALSE(bar.isDragging());
    bar.setEnabled(true);
    bar.resize(0, 0, 0, 10);
    bar.mousePress(0, 5);
    EXPECT_FALSE(bar.isDragging());
}

TEST(Trackbar, MappedAndStepValues)
{
    // Mapped: the fraction of the width through the pairs, held at the last pair; past the right end the
    // value keeps rising while the map's last fraction lies beyond 1.
    struct MappedCase {
        std::vector<std::pair<double, double>> map;
        std::vector<int> moves;  // press at the first, then drags
        double position, value;
    };
    const MappedCase mapped[] = {
        {{{0, 0}, {1, 100}}, {50}, 50, 50},
        {{{0, 0}, {1, 100}}, {50, 150}, 150, 100},
        {{{0, 0}, {2, 200}}, {50, 150}, 150, 150},
        {{{0, 0}, {1, 100}}, {50, -10}, 0, 0},
        {{{0, 10}, {0.5, 20}, {1, 100}}, {75}, 75, 60},
        {{}, {30}, 30, 30},  // an empty map: the position is the value
    };
    for (const MappedCase& c : mapped) {
        CTrackbarMapped bar;
        bar.resize(0, 0, 100, 10);
        for (const auto& p : c.map)
            bar.addPoint(p.first, p.second);
        bar.mousePress(c.moves[0], 5);
        for (size_t i = 1; i < c.moves.size(); ++i)
            bar.mouseMove(c.moves[i]);
        EXPECT_DOUBLE_EQ(bar.position(), c.position) << c.map.size() << " pairs";
        EXPECT_DOUBLE_EQ(bar.value(), c.value) << c.map.size() << " pairs";
    }
    CTrackbarMapped bar;
    bar.resize(0, 0, 100, 10);
    EXPECT_EQ(bar.setValue(5), 999999.0);  // the minimum owners are expected to set
    bar.setMinimum(0.5);
    EXPECT_EQ(bar.setValue(0.1), 0.5);
    EXPECT_EQ(bar.setValue(42), 42.0);     // empty map: the value is the position
    bar.addPoint(0, 0);
    bar.addPoint(1, 100);
    EXPECT_EQ(bar.setValue(25), 25.0);
    bar.resize(0, 0, 200, 10);
    bar.revalidate();
    EXPECT_EQ(bar.position(), 50.0);
    bar.setEnabled(false);
    bar.mousePress(10, 5);
    EXPECT_FALSE(bar.isDragging());
    bar.setEnabled(true);
    bar.resize(0, 0, 0, 10);
    bar.mousePress(0, 5);
    EXPECT_FALSE(bar.isDragging());

    // Steps: 1..10 on 100 pixels are 10 wide.
    struct StepCase {
        int width;
        std::vector<int> moves;
        double value;
    };
    const StepCase steps[] = {
        {100, {0}, 1}, {100, {95}, 10}, {100, {35}, 4}, {100, {50, -30}, 1}, {100, {50, 500}, 10},
        {5, {3}, 4},  // narrower than its steps: cells of 1 pixel
    };
    for (const StepCase& c : steps) {
        CTrackbarStep step;
        step.resize(0, 0, c.width, 10);
        step.setRange(1, 10, 5);
        step.mousePress(c.moves[0], 5);
        for (size_t i = 1; i < c.moves.size(); ++i)
            step.mouseMove(c.moves[i]);
        EXPECT_EQ(step.value(), c.value) << c.width << " first " << c.moves[0];
    }
    CTrackbarStep step;
    step.resize(0, 0, 100, 10);
    step.setRange(1, 10, 5);
    EXPECT_EQ(step.stepWidth(), 10);
    step.setValue(0);
    EXPECT_EQ(step.value(), 1.0);
    step.setValue(12);
    EXPECT_EQ(step.value(), 10.0);
    step.setEnabled(false);
    step.mousePress(50, 5);
    EXPECT_FALSE(step.isDragging());
}

TEST(Trackbar, Renders)
{
    // One knob at 5 of 0..10 on 10 pixels: columns 0..4 deepen, column 5 is the accent line, then the
    // background; the outline covers the border.
    CTrackbar bar;
    bar.resize(0, 0, 10, 4);
    bar.setRange(0, 10, 10);
    bar.addKnob(5);
    bar.render(1.0);
    const uint32_t row5[10] = {kOutline, TrackbarMix(25), TrackbarMix(51), TrackbarMix(76), TrackbarMix(102), kAccent, kWhite, kWhite, kWhite, kOutline};
    for (int x = 0; x < 10; ++x) {
        EXPECT_EQ(Px(bar, x, 1), row5[x]) << x;
        EXPECT_EQ(Px(bar, x, 2), row5[x]) << x;
        EXPECT_EQ(Px(bar, x, 0), kOutline) << x;
    }
    // At the maximum the accent line falls outside: the bar shows full.
    bar.SetTrackbarValue(0, 10);
    bar.render(1.0);
    EXPECT_EQ(Px(bar, 8, 1), TrackbarMix(204));
    bar.setEnabled(false);
    bar.render(1.0);
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(Px(bar, x, 0), 0xFFC0C0C0u);

    // Several knobs: a black triangle hanging from each value, its tip at the top.
    CTrackbar levels;
    levels.resize(0, 0, 20, 10);
    levels.setRange(0, 10, 10);
    for (double v : {0.0, 5.0, 10.0})
        levels.addKnob(v);
    levels.render(1.0);
    EXPECT_EQ(Px(levels, 10, 4), 0xFF000000u);
    EXPECT_EQ(Px(levels, 10, 8), kWhite);
    EXPECT_EQ(Px(levels, 5, 4), kWhite);
    EXPECT_EQ(Px(levels, 5, 9), kOutline);

    // A mapped bar fills to its truncated position.
    CTrackbarMapped mapped;
    mapped.resize(0, 0, 10, 4);
    mapped.setMinimum(0);
    mapped.setValue(3.7);
    mapped.render();
    EXPECT_EQ(Px(mapped, 2, 1), TrackbarMix(51));
    EXPECT_EQ(Px(mapped, 3, 1), kAccent);
    EXPECT_EQ(Px(mapped, 4, 1), kWhite);

    // Steps 1..3 at 2 on 9 x 4: grey border and separators, cells up to the value in the half mix.
    CTrackbarStep step;
    step.resize(0, 0, 9, 4);
    step.setRange(1, 3, 2);
    step.render();
    std::string rows;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 9; ++x) {
            const uint32_t p = Px(step, x, y);
            rows += p == 0xFF808080u ? 'g' : p == TrackbarMix(128) ? 'a' : p == kWhite ? 'w' : '?';
        }
        rows += '\n';
    }
    EXPECT_EQ(rows, "ggggggggg\ngaggaggwg\ngaggaggwg\nggggggggg\n");
    step.setRange(3, 1, 2);
    step.render();
    EXPECT_EQ(Px(step, 1, 1), 0xFF808080u);
}

TEST(Trackbar, Widgets)
{
    UiTestApplication();
    TrackbarScaleGuard guard;
    for (double scale : {1.0, 1.5}) {
        SetDisplayScale(scale);
        const int bar = scale == 1.0 ? 16 : 24;
        EXPECT_EQ(WidgetTrackbarSimple().sizeHint(), QSize(1, bar));
        EXPECT_EQ(WidgetTrackbarSimple2().sizeHint(), QSize(1, bar));
        EXPECT_EQ(WidgetTrackbarStep().sizeHint(), QSize(1, bar));
        WidgetLevelTrackbar level(3);
        EXPECT_EQ(level.sizeHint(), scale == 1.0 ? QSize(200, 20) : QSize(300, 30));
        EXPECT_EQ(level.model().rect(), TRect(0, 0, level.sizeHint().width(), level.sizeHint().height()));
    }
    SetDisplayScale(1.0);
    WidgetTrackbarSimple simple;
    EXPECT_EQ(simple.sizePolicy().horizontalPolicy(), QSizePolicy::MinimumExpanding);
    EXPECT_EQ(simple.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(KnobValues(simple.model()), std::vector<double>{255});
    EXPECT_EQ(KnobValues(WidgetLevelTrackbar(2).model()), (std::vector<double>{0, 255}));

    // The model follows the widget's size; every press calls back, even one the model ignores.
    simple.resize(255, 16);
    simple.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&simple));
    EXPECT_EQ(simple.model().rect(), TRect(0, 0, 255, 16));
    int presses = 0, moves = 0, releases = 0;
    simple.onPress = [&] { ++presses; };
    simple.onMove = [&] { ++moves; };
    simple.onRelease = [&] { ++releases; };
    QTest::mousePress(&simple, Qt::LeftButton, Qt::NoModifier, QPoint(100, 8));
    EXPECT_EQ(simple.model().TrackbarValue(0), 100.0);
    DragTrackbarTo(simple, QPoint(60, 8));
    QTest::mouseRelease(&simple, Qt::LeftButton, Qt::NoModifier, QPoint(60, 8));
    EXPECT_EQ(simple.model().TrackbarValue(0), 60.0);
    simple.model().setEnabled(false);
    QTest::mousePress(&simple, Qt::LeftButton, Qt::NoModifier, QPoint(10, 8));
    EXPECT_EQ(simple.model().TrackbarValue(0), 60.0);
    EXPECT_EQ(presses, 2);
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(releases, 1);

    // A mapped widget keeps its value's position across a resize.
    WidgetTrackbarSimple2 sized;
    sized.model().addPoint(0, 0);
    sized.model().addPoint(1, 100);
    sized.model().setMinimum(0);
    sized.resize(100, 16);
    sized.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sized));
    sized.model().setValue(50);
    sized.resize(200, 16);
    QCoreApplication::processEvents();
    EXPECT_EQ(sized.model().position(), 100.0);

    // Three knobs: dragging an end knob keeps the middle one half-way; a move calls back only while dragging.
    WidgetLevelTrackbar level(3);
    level.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&level));
    int levelMoves = 0;
    level.onMove = [&] { ++levelMoves; };
    QTest::mousePress(&level, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(level.model().dragIndex(), 0);
    EXPECT_DOUBLE_EQ(level.model().TrackbarValue(1), (255.0 * 10 / 200 + 255) / 2);
    // The left knob stops one gap before the middle one, which then centres again.
    const double middle = level.model().TrackbarValue(1);
    DragTrackbarTo(level, QPoint(199, 10));
    EXPECT_DOUBLE_EQ(level.model().TrackbarValue(0), middle - 1);
    EXPECT_DOUBLE_EQ(level.model().TrackbarValue(1), (middle - 1 + 255.0) / 2);
    QTest::mouseRelease(&level, Qt::LeftButton, Qt::NoModifier, QPoint(199, 10));
    DragTrackbarTo(level, QPoint(50, 10));
    EXPECT_EQ(levelMoves, 1);
}
