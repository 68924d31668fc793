// The gradient editor: the list's cache and drag and drop, the stop strip, the property panel's rules and
// slots, the set commands, export failures, the Gradient Map mode and the run-long editor's life.

#include <gtest/gtest.h>

#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/interface_helpers.h"
#include "canvas/app_core.h"
#include "core/util/display_scale.h"
#include "document/layer.h"
#include "fileio/gradient_file.h"
#include "ui/canvas/canvas_prompts.h"
#include "ui/dialogs/gradient/dialog_grad_edit.h"
#include "ui/dialogs/gradient/gradient_row_cache.h"
#include "ui/dialogs/gradient/gradient_views.h"
#include "ui/dialogs/gradient/gradient_widgets.h"
#include "ui/dialogs/gradient/widget_grad_prop.h"
#include "command_window.h"

namespace {

// A gradient named name with stops (position, colour, curve) of kind specific.
CGradient GradEditFixture(const QString& name, std::vector<std::pair<double, uint32_t>> stops,
                          int32_t firstCurve = kStopCurveLinear)
{
    // A gradient whose present state is already its saved one, so that the panel sees later edits
    // as changes.
    CGradient g;
    g.SetName(name, kGradientLinear, kGradientPad);
    // Only the first stop takes firstCurve; the test of flat bands needs one band at the left and
    // plain blending after it.
    for (size_t i = 0; i < stops.size(); ++i)
        g.AddStop(stops[i].second, 1.0, i == 0 ? firstCurve : kStopCurveLinear, stops[i].first);
    // Has to come after the last AddStop, because the state reached here is the one that counts as
    // saved. Without it the gradient would have nothing to revert to.
    g.SetAsDefault();
    return g;
}

// Black to white gradients that differ in name alone, so that the order of a set can be read from
// its names.
std::vector<CGradient> GradEditSet(std::initializer_list<const char*> names)
{
    std::vector<CGradient> set;
    for (const char* n : names)
        set.push_back(GradEditFixture(QString::fromLatin1(n), {{0.0, 0xFF000000u}, {1.0, 0xFFFFFFFFu}}));
    return set;
}

// The names in set order, joined with commas. The last element is told by its address and not by
// its name, so repeated names such as "B,B" still join correctly; an empty set gives an empty
// string.
std::string GradEditNames(const std::vector<CGradient>& set)
{
    std::string out;
    for (const CGradient& g : set)
        out += g.GetName().toStdString() + (&g == &set.back() ? "" : ",");
    return out;
}

// Answers the next message box with the button.
void GradEditAnswerBox(QMessageBox::StandardButton button)
{
    // The box runs its own event loop and blocks the caller, so this must be called before the
    // command that opens it. The zero timer then fires inside that loop, where the box is the
    // active modal widget.
    QTimer::singleShot(0, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        box->button(button)->click();
    });
}

// The prompts replaced for one test.
struct GradEditPrompts {
    // Copied when the struct is made, before a test puts its own functions in; the destructor
    // writes the copy back, since CanvasPrompts() hands out one shared object that later tests use
    // too.
    TCanvasPrompts saved = CanvasPrompts();
    ~GradEditPrompts() { CanvasPrompts() = saved; }
};

// A main window without canvas, its set replaced, and a dialog on it.
struct GradEditWindow : CommandWindow {
    // Separate from the editor that showGradientEditor() opens: gradientEditor() stays null while
    // only this dialog exists.
    std::unique_ptr<DialogGradEdit> dialog;
    GradEditPrompts prompts;

    explicit GradEditWindow(std::vector<CGradient> set, int current = 0, bool withCanvas = false)
        : CommandWindow(withCanvas)
    {
        SetDisplayScale(1);
        // The set and the current index go in before the dialog is made, so that it starts on the
        // test's gradients.
        window->gradientList() = std::move(set);
        window->setGradIndex(current);
        dialog = std::make_unique<DialogGradEdit>();
        dialog->list()->setSelectedRow(current);
    }
    // The dialog goes first, while the window whose set it edits still exists; the base class
    // gives up its part only after this body.
    ~GradEditWindow() { dialog.reset(); }
    std::vector<CGradient>& Set() { return window->gradientList(); }
    int Current() const { return window->GetCurrentGradientIndex(); }
    WidgetGradProp& Prop() { return *dialog->prop(); }
    void SelectStop(int k)
    {
        // Setting the stop on the strip is not enough for the buttons, sliders and labels; the
        // refresh makes them follow. An index past the last stop is allowed and stands for no
        // selection.
        Prop().stopEditor()->setSelectedStop(k);
        Prop().refresh();
    }
};

}  // namespace

// Two slots and three rows make the eviction visible: the row whose last use lies furthest back
// has to go.
TEST(GradientRowCache, ReusesByIndexAndEvictsTheLeastRecentlyUsed)
{
    CGradRowCache cache;
    cache.Reset(2);
    // The widths differ so that a later lookup shows whose image a slot holds.
    koru::CImage32 a(3, 1), b(4, 1), c(5, 1);
    cache.Insert(10, a);
    cache.Insert(11, b);
    ASSERT_NE(cache.Lookup(10), nullptr);  // 10 is now the more recent
    // Both slots are taken. Row 10 was looked up after row 11 was inserted, so row 11 gives way
    // although it came in later.
    cache.Insert(12, c);
    EXPECT_EQ(cache.Lookup(11), nullptr);
    ASSERT_NE(cache.Lookup(10), nullptr);
    EXPECT_EQ(cache.Lookup(12)->Width(), 5);
    cache.Insert(10, c);  // already held: only renewed
    // Width 3 is the image a of the first insert; c, 5 wide, was not copied over it.
    EXPECT_EQ(cache.Lookup(10)->Width(), 3);
    const uint64_t counter = cache.Counter();
    cache.Empty();
    EXPECT_EQ(cache.Lookup(10), nullptr);
    // Emptying drops the images but lets the use counter run on, whereas Reset below starts it
    // again at 0.
    EXPECT_EQ(cache.Counter(), counter);
    EXPECT_EQ(cache.Slot(0).image.Width(), 1);
    cache.Reset(0);
    // A request for no slots still leaves one, so the cache is never without a slot.
    EXPECT_EQ(cache.SlotCount(), 1);
    EXPECT_EQ(cache.Counter(), 0u);
}

TEST(GradientRowCache, ListPaintsVisibleRowsAndEmptyingShowsEdits)
{
    SetDisplayScale(1);
    std::vector<CGradient> set = GradEditSet({"0", "1", "2", "3", "4"});
    CGradListView view;
    view.SetSet(&set);
    view.Relayout(120, 60);  // rows of 30: two visible, four slots
    ASSERT_EQ(view.Cache().SlotCount(), 4);
    view.Paint(0, 0xFF000000u, 0xFFFFFFFFu);
    EXPECT_TRUE(view.Cache().Slot(0).used && view.Cache().Slot(0).index == 0);
    EXPECT_TRUE(view.Cache().Slot(1).used && view.Cache().Slot(1).index == 1);
    // Painting fills slots for the rows in view only; the spare ones stay free until scrolling
    // needs them.
    EXPECT_FALSE(view.Cache().Slot(2).used);
    uint32_t before = 0, after = 0;
    // Row 0 covers y 0 to 29, so y 15 is its middle, and x 90 of 120 lies well towards the second
    // stop, whose colour is edited next.
    view.View().GetPixel(&before, 90, 15);
    set[0].stops[1].colour = 0xFFFF0000u;
    // Rows are looked up by index alone, so an edited gradient still matches its old image.
    // Whoever changes a stop has to empty the cache before painting.
    view.Cache().Empty();
    view.Paint(0, 0xFF000000u, 0xFFFFFFFFu);
    view.View().GetPixel(&after, 90, 15);
    EXPECT_NE(before, after);
    // In a black to white row red and green are equal, so more red than green can only come from
    // the new end colour.
    EXPECT_GT((after >> 16) & 0xFF, (after >> 8) & 0xFF) << "the red end shows";
}

TEST(GradientList, DragAndDropReordersBeforeTheRowUnderThePointer)
{
    SetDisplayScale(1);
    struct Case {
        int pressY;
        std::vector<int> moves;
        int releaseY;
        const char* order;
        // What Release returns: the index of the dragged gradient after the drop, or -1 if the
        // order stays. From row 1 to row 3 it is 2, not 3, because taking row 1 out moves the rows
        // behind it up by one; a drag upwards needs no such correction.
        int moved;
    } cases[] = {
        {35, {100}, 100, "0,2,1,3,4", 2},       // row 1 onto row 3
        {95, {5}, 5, "3,0,1,2,4", 0},           // row 3 onto row 0
        {5, {140}, 140, "1,2,3,0,4", 3},        // onto the last row: before the last gradient
        {65, {10, 66}, 66, "0,1,2,3,4", -1},    // back on its own row
        {35, {200}, 200, "0,1,2,3,4", -1},      // below the rows
        {35, {100, 40}, 40, "0,1,2,3,4", -1},   // back within R / 3: no drag any more
        {35, {44}, 100, "0,1,2,3,4", -1},       // never R / 3 away before the release
    };
    for (const Case& c : cases) {
        // A fresh set and view for each case, as a drop reorders the set in place.
        std::vector<CGradient> set = GradEditSet({"0", "1", "2", "3", "4"});
        CGradListView view;
        view.SetSet(&set);
        view.Relayout(120, 300);
        view.Press(10, c.pressY, 0);
        for (int y : c.moves)
            view.Move(10, y);
        EXPECT_EQ(view.Release(10, c.releaseY, 0), c.moved) << c.pressY << " " << c.releaseY;
        EXPECT_EQ(GradEditNames(set), c.order) << c.pressY << " " << c.releaseY;
        // The drag state is cleared after a refused drop as well, so the next press starts clean.
        EXPECT_FALSE(view.dragging);
        EXPECT_EQ(view.dragSource, -1);
    }
}

TEST(GradientList, MouseDragKeepsTheMovedGradientCurrentAndWheelScrolls)
{
    GradEditWindow w(GradEditSet({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}));
    WidgetGradList* list = w.dialog->list();
    // Height for four rows of the thirteen, so that the scroll bar has a range.
    list->resize(140, 120);
    list->relayout();
    const auto send = [list](QEvent::Type type, int y) {
        QMouseEvent e(type, QPointF(10, y), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list, &e);
    };
    send(QEvent::MouseButtonPress, 35);
    // The press alone makes the row under it current, before any drag begins.
    EXPECT_EQ(w.Current(), 1);
    send(QEvent::MouseMove, 100);
    send(QEvent::MouseButtonRelease, 100);
    EXPECT_EQ(GradEditNames(w.Set()), "0,2,1,3,4,5,6,7,8,9,10,11,12");
    // The current index follows the gradient and not the row: "1" was current at index 1 and is
    // still current at index 2.
    EXPECT_EQ(w.Current(), 2);
    EXPECT_EQ(list->selectedRow(), 2);

    QScrollBar* bar = list->scrollBar();
    // The height of all rows less the visible part: 390 - 120 = 270.
    EXPECT_EQ(bar->maximum(), 13 * 30 - 120);
    const auto wheel = [list](int dy) {
        QWheelEvent e(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, dy), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(list, &e);
    };
    // One notch of a common wheel is 120 units, and a negative value turns towards the user: down
    // by one row of 30.
    wheel(-120);
    EXPECT_EQ(bar->value(), 30);
    wheel(0);  // no vertical part: up by a row
    EXPECT_EQ(bar->value(), 0);
}

TEST(GradientStopEditor, DragsStayBetweenNeighboursAndEndsArePinned)
{
    SetDisplayScale(1);
    // A position is (x - 10) / 100, so x 80 gives 0.7. At x 10 the middle stop would meet its left
    // neighbour and at x 200 it would pass the right one; both are refused and it stays at 0.5
    // instead of stopping at the limit. The first and last stops do not move at all.
    struct Case {
        int stop, x;
        double expected;
    } cases[] = {
        {1, 80, 0.7}, {1, 10, 0.5},  {1, 200, 0.5}, {1, 60, 0.5},  // strip from x 10, 100 wide
        {0, 50, 0.0}, {2, 30, 1.0},
    };
    for (const Case& c : cases) {
        CGradient g = GradEditFixture("g", {{0.0, 0xFF000000u}, {0.5, 0xFF808080u}, {1.0, 0xFFFFFFFFu}});
        CGradEditView view;
        view.Resize(120, 60);
        // Pressed exactly on the marker: for position 0.5 that is x 10 + 50 = 60, at half the
        // strip's height.
        view.Press(g, 10 + int(100 * g.stops[size_t(c.stop)].position), 30);
        ASSERT_EQ(view.draggedStop, c.stop);
        // True means that a stop is held, not that it moved; the pinned ends and the refused
        // positions answer true as well.
        EXPECT_TRUE(view.Drag(g, c.x));
        EXPECT_DOUBLE_EQ(g.stops[size_t(c.stop)].position, c.expected) << c.stop << " " << c.x;
        view.Release();
        EXPECT_FALSE(view.Drag(g, 40));
    }
    CGradient g = GradEditFixture("g", {{0.0, 0xFF000000u}, {0.5, 0xFF808080u}, {1.0, 0xFFFFFFFFu}});
    CGradEditView view;
    view.Resize(120, 60);
    // The marker is at x 60, so 6 pixels beside it still hits, while the 20 pixels of the next
    // line miss.
    EXPECT_EQ(view.HitTest(g, 66, 33), 1);
    EXPECT_EQ(view.HitTest(g, 40, 30), -1);
    view.selectedStop = 2;
    view.Press(g, 40, 30);  // beside every marker
    // A press that misses neither clears the selection nor adds a stop.
    EXPECT_EQ(view.selectedStop, 2);
    EXPECT_EQ(g.GetStopCount(), 3);
}

TEST(GradientStopEditor, AnotherGradientClampsTheSelectedStop)
{
    std::vector<CGradient> set = GradEditSet({"two"});
    set.insert(set.begin(),
               GradEditFixture("four", {{0, 0xFF000000u}, {0.3, 0xFF111111u}, {0.6, 0xFF222222u}, {1, 0xFFFFFFFFu}}));
    GradEditWindow w(std::move(set));
    w.dialog->list()->resize(140, 120);
    w.dialog->list()->relayout();
    // The last of four stops, an index that the two-stop gradient in the next row does not have.
    w.SelectStop(3);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 35), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.dialog->list(), &press);
    EXPECT_EQ(w.Current(), 1);
    // Clamped to the last stop of the new gradient, index 1, so the panel never works on a stop
    // that is not there.
    EXPECT_EQ(w.Prop().stopEditor()->selectedStop(), 1);
}

TEST(GradientPanel, EnableRulesFollowTheStopAndTheSavedState)
{
    GradEditWindow w({GradEditFixture("g", {{0, 0xFF000000u}, {0.5, 0xFFFFFFFFu}, {1, 0xFFFF0000u}}),
                      GradEditFixture("pair", {{0, 0xFF000000u}, {1, 0xFFFFFFFFu}})});
    WidgetGradProp& p = w.Prop();
    // Adding and the curve both concern the span to the right of the stop, so the last stop allows
    // neither. Removing is for inner stops only, which keeps both ends and at least two stops: in
    // "pair" neither stop can go.
    struct Case {
        int gradient, stop;
        bool add, remove, interp;
    } cases[] = {{0, 2, false, false, false}, {0, 0, true, false, true}, {0, 1, true, true, true},
                 {1, 0, true, false, true},   {1, 1, false, false, false}};
    for (const Case& c : cases) {
        w.window->setGradIndex(c.gradient);
        w.SelectStop(c.stop);
        EXPECT_EQ(p.addButton->isEnabled(), c.add) << c.gradient << " " << c.stop;
        EXPECT_EQ(p.removeButton->isEnabled(), c.remove) << c.gradient << " " << c.stop;
        EXPECT_EQ(p.interpCombo->isEnabled(), c.interp) << c.gradient << " " << c.stop;
    }
    w.window->setGradIndex(0);
    w.SelectStop(1);
    EXPECT_FALSE(p.revertButton->isEnabled());
    EXPECT_FALSE(p.defaultButton->isEnabled());
    // Any difference from the saved state, even in the name alone, turns both buttons on.
    p.onEditName(QStringLiteral("renamed"));
    EXPECT_EQ(w.Set()[0].GetName(), "renamed");
    EXPECT_TRUE(p.revertButton->isEnabled());
    EXPECT_TRUE(p.defaultButton->isEnabled());
    // Makes the renamed gradient the saved state, which is why the later revert undoes the repeat
    // but keeps the new name.
    p.onButtonDefault(false);
    EXPECT_FALSE(p.revertButton->isEnabled());
    EXPECT_FALSE(p.defaultButton->isEnabled());
    p.onComboRepeat(3);
    // The combo box counts from 0 and the repeat from 1, so entry 3 is a repeat of 4.
    EXPECT_EQ(w.Set()[0].GetRepeat(), 4);
    p.onButtonRevert(false);
    EXPECT_EQ(w.Set()[0].GetRepeat(), 1);
    EXPECT_EQ(w.Set()[0].GetName(), "renamed");

    // A gradient made by Add has no saved state: Restore stays off however it is edited.
    w.dialog->onAdd();
    p.onComboRepeat(5);
    EXPECT_FALSE(p.revertButton->isEnabled());
    EXPECT_TRUE(p.defaultButton->isEnabled());
}

TEST(GradientPanel, SlotsWriteTheRecordInPlace)
{
    // Blue for the stop that follows the foreground; the mean taken by the added anchor depends on
    // it, so it is set before the anchor is added.
    CAppCore::Get()->GetPaintContext().SetForeColor(0xFF0000FFu);
    CGradient mixed;
    mixed.SetName(QStringLiteral("m"), kGradientLinear, kGradientPad);
    mixed.AddStopOfKind(kStopFore, 1.0, kStopCurveSmooth, 0.0);
    mixed.AddStop(0xFFFF0000u, 0.5, kStopCurveLinear, 1.0);
    CGradient inverted = GradEditFixture("i", {{0, 0xFF000000u}, {0.5, 0xFFFFFFFFu}, {1, 0xFFFF0000u}},
                                         kStopCurveFlat);
    GradEditWindow w({mixed, inverted});
    WidgetGradProp& p = w.Prop();

    // Add anchor: the channel means of the effective colours, between the two, the left stop's curve.
    w.SelectStop(0);
    p.onAnchorAdd(false);
    // A reference into the set, so it shows what the slots write. It stays valid because this test
    // changes stops but never adds or removes a gradient.
    const CGradient& g = w.Set()[0];
    ASSERT_EQ(g.GetStopCount(), 3);
    EXPECT_EQ(g.stops[1].kind, kStopSpec);
    // Blue from the foreground and red from the other stop: (0 + 255) / 2 = 127, or 7F, in both
    // channels. The opacity is (1.0 + 0.5) / 2 = 0.75.
    EXPECT_EQ(g.stops[1].colour, 0xFF7F007Fu);
    EXPECT_DOUBLE_EQ(g.stops[1].position, 0.5);
    EXPECT_DOUBLE_EQ(g.stops[1].opacity, 0.75);
    EXPECT_EQ(g.stops[1].curve, kStopCurveSmooth);
    // The left stop stays selected, not the new one.
    EXPECT_EQ(p.stopEditor()->selectedStop(), 0);

    // Opacity: only a moved handle writes; the label follows.
    w.SelectStop(1);
    EXPECT_EQ(p.opacitySlider->value(), 75);
    // Set by program, as a refresh does; if this wrote to the stop, merely selecting one could
    // change its opacity to the slider's whole percent.
    p.opacitySlider->setValue(10);
    EXPECT_DOUBLE_EQ(g.stops[1].opacity, 0.75);
    p.onSliderOpacity(29);
    w.SelectStop(1);
    EXPECT_EQ(p.opacitySlider->value(), 29);
    EXPECT_EQ(p.opacityLabel->text(), "29 %");
    w.Set()[0].stops[1].opacity = 0.726;
    w.SelectStop(1);
    // 72.6 is rounded to the nearest percent, not cut off to 72.
    EXPECT_EQ(p.opacitySlider->value(), 73);
    w.Set()[0].stops[1].position = 1.0 / 3;
    p.updatePosLabel();
    EXPECT_EQ(p.posLabel->text(), "Position: 33 %");

    // Kind and colour.
    p.onRadioBG(false);
    EXPECT_EQ(g.stops[1].kind, kStopBack);
    // A stop that follows the background has no colour of its own to write, so the stop must be
    // switched back to a specific colour before the foreground can be applied.
    EXPECT_FALSE(p.applyForeButton->isEnabled());
    p.onRadioColor(false);
    p.onApplyFore(false);
    EXPECT_EQ(g.stops[1].colour, 0xFF0000FFu);
    p.onComboInterpolate(kStopCurveCubic);
    // Copies the curve of the selected stop to all the others, the first with its smooth curve
    // included.
    p.onButtonInterpAll(false);
    for (const TGradientStop& s : g.stops)
        EXPECT_EQ(s.curve, kStopCurveCubic);
    p.onSliderHue(90);
    EXPECT_EQ(g.GetHue(), 90);
    EXPECT_EQ(p.hueLabel->text(), "90");

    // Invert keeps flat bands' colours in mirror image.
    w.window->setGradIndex(1);
    w.SelectStop(0);
    p.onAnchorInvert(false);
    // Black filled 0 to 0.5 as a flat band, so mirrored it has to fill 0.5 to 1. A flat stop
    // colours the span to its right, hence the middle stop must take over black and the flat
    // curve; reversing the positions alone would put the flat curve on the last stop, where no
    // span follows.
    const CGradient& i = w.Set()[1];
    ASSERT_EQ(i.GetStopCount(), 3);
    EXPECT_EQ(i.stops[0].colour, 0xFFFF0000u);
    EXPECT_DOUBLE_EQ(i.stops[1].position, 0.5);
    EXPECT_EQ(i.stops[1].colour, 0xFF000000u);
    EXPECT_EQ(i.stops[1].curve, kStopCurveFlat);
    EXPECT_EQ(i.stops[2].colour, 0xFF000000u);
    EXPECT_DOUBLE_EQ(i.stops[2].position, 1.0);

    // Without a selected stop the stop slots do nothing.
    w.SelectStop(7);
    // A copy, since i refers to the live gradient and would change along with it.
    const std::vector<TGradientStop> before = i.stops;
    p.onButtonInterpAll(false);
    p.onSliderOpacity(3);
    p.onRadioFore(false);
    EXPECT_EQ(i.stops.size(), before.size());
    for (size_t k = 0; k < before.size(); ++k) {
        EXPECT_EQ(i.stops[k].curve, before[k].curve);
        EXPECT_EQ(i.stops[k].kind, before[k].kind);
        EXPECT_DOUBLE_EQ(i.stops[k].opacity, before[k].opacity);
    }
}

TEST(GradientSwatch, OnlySpecificColourStopsOpenTheColourDialog)
{
    CGradient g = GradEditFixture("g", {{0, 0xFF000000u}, {1, 0xFFFFFFFFu}});
    g.stops[0].kind = kStopFore;
    GradEditWindow w({g});
    int opened = 0;
    // Takes the place of the modal loop: it picks green and accepts at once, so the test never
    // waits for a user.
    CanvasPrompts().exec = [&](QDialog* d) {
        ++opened;
        auto* colours = qobject_cast<QColorDialog*>(d);
        EXPECT_NE(colours, nullptr);
        if (colours)
            colours->setCurrentColor(QColor::fromRgba(0xFF00FF00u));
        return int(QDialog::Accepted);
    };
    WidgetGradColor* swatch = w.Prop().swatch();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    w.SelectStop(0);
    QApplication::sendEvent(swatch, &press);
    // The stop follows the foreground colour, so there is nothing to choose and no dialog may
    // open.
    EXPECT_EQ(opened, 0);
    w.SelectStop(1);
    QApplication::sendEvent(swatch, &press);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(w.Set()[0].stops[1].colour, 0xFF00FF00u);
}

TEST(GradientSetCommands, AddDuplicateAndRemoveKeepTheIndexInsideTheSet)
{
    GradEditWindow w(GradEditSet({"A", "B", "C"}), 1);
    int asked = 0;
    bool answer = true;
    CanvasPrompts().okCancel = [&](QWidget*, const QString& text) {
        ++asked;
        // The question ends with the name of the gradient at stake, read here while it is still in
        // the set.
        EXPECT_TRUE(text.endsWith("\n\n" + w.Set()[size_t(w.Current())].GetName()));
        return answer;
    };
    w.dialog->onAdd();
    EXPECT_EQ(GradEditNames(w.Set()), "A,Gradient,B,C");
    // The new gradient takes the place of the current one, which moves down, so the index stays 1
    // but now means the new gradient.
    EXPECT_EQ(w.Current(), 1);
    // Valid only until the next insertion, which may move the whole vector; it is not used after
    // onDuplicate.
    const CGradient& added = w.Set()[1];
    EXPECT_FALSE(added.HasSource());
    ASSERT_EQ(added.GetStopCount(), 2);
    EXPECT_EQ(added.stops[0].colour, 0xFF000000u);
    EXPECT_EQ(added.stops[1].colour, 0xFFFFFFFFu);

    w.window->setGradIndex(2);
    w.dialog->onDuplicate();
    EXPECT_EQ(GradEditNames(w.Set()), "A,Gradient,B,B,C");
    EXPECT_EQ(w.Current(), 2);
    EXPECT_EQ(w.dialog->list()->selectedRow(), 2);

    // The prompt holds this variable by reference, so a change here decides its next reply.
    answer = false;
    w.dialog->onRemove();
    EXPECT_EQ(w.Set().size(), 5u);
    answer = true;
    w.window->setGradIndex(0);
    w.dialog->onRemove();
    EXPECT_EQ(GradEditNames(w.Set()), "Gradient,B,B,C");
    EXPECT_EQ(w.Current(), 0);
    // The last of four. Once it is gone index 3 would lie past the end, so the current index has
    // to step back to 2.
    w.window->setGradIndex(3);
    w.dialog->onRemove();
    EXPECT_EQ(w.Current(), 2);
    w.dialog->onRemove();
    w.dialog->onRemove();
    EXPECT_EQ(GradEditNames(w.Set()), "Gradient");
    EXPECT_EQ(w.Current(), 0);
    const int before = asked;
    w.dialog->onRemove();
    EXPECT_EQ(asked, before) << "the last gradient is not even asked about";
    EXPECT_EQ(w.Set().size(), 1u);
}

TEST(GradientSetCommands, ImportInsertsEachFileBeforeTheCurrentAndSkipsBadOnes)
{
    QTemporaryDir dir;
    QStringList paths;
    for (const char* n : {"fa", "fb", "fc"}) {
        const QString path = dir.filePath(QString::fromLatin1(n) + ".kvg");
        ASSERT_TRUE(ExportGradient(path, GradEditSet({n})[0]));
        paths << path;
    }
    const QString broken = dir.filePath("broken.kvg");
    // Cut off inside a tag, so it exists but cannot be parsed; the missing file beside it fails at
    // opening instead. Neither may stop the files after it.
    WriteBytes(broken, "<Root><Grad");
    GradEditWindow w(GradEditSet({"A", "B"}), 1);
    CanvasPrompts().openFiles = [&](QWidget*, const QString& title, const QString&, const QString& filter) {
        EXPECT_EQ(title, "Import KVG");
        EXPECT_EQ(filter, "Gradient (*.kvg)");
        return QStringList{paths[0], dir.filePath("missing.kvg"), paths[1], broken, paths[2]};
    };
    w.dialog->onImport();
    // Each file goes in at the current index 1 and pushes the earlier ones down: fa, then fb,fa,
    // then fc,fb,fa. The files therefore end up in reverse order, and the last one read is
    // current.
    EXPECT_EQ(GradEditNames(w.Set()), "A,fc,fb,fa,B");
    EXPECT_EQ(w.Current(), 1);
    EXPECT_EQ(w.Set()[1].GetImportFileName(), "fc.kvg");
    // An empty list is what a cancelled file dialog gives.
    CanvasPrompts().openFiles = [](QWidget*, const QString&, const QString&, const QString&) {
        return QStringList();
    };
    w.dialog->onImport();
    EXPECT_EQ(w.Set().size(), 5u);
}

TEST(GradientSetCommands, ExportProposesTheImportNameAndReportsAFailedWrite)
{
    QTemporaryDir dir;
    std::vector<CGradient> set = GradEditSet({"Plain", "Sepia 1"});
    // Differs from the gradient's name by the space, so the proposal shows which of the two was
    // used.
    set[1].SetImportFileName(QStringLiteral("Sepia1.kvg"));
    GradEditWindow w(std::move(set), 1);
    QString proposal, warned;
    QString answer = dir.filePath("out.kvg");
    CanvasPrompts().saveFile = [&](QWidget*, const QString& title, const QString& p, const QString&) {
        EXPECT_EQ(title, "Export KVG");
        proposal = p;
        return answer;
    };
    CanvasPrompts().warn = [&](QWidget*, const QString& text) { warned = text; };
    w.dialog->onExport();
    // The import name comes first, without its extension; "Plain" below has none and is proposed
    // by its own name.
    EXPECT_EQ(proposal, desktopFolderPath() + "/Sepia1");
    EXPECT_TRUE(warned.isEmpty());
    std::vector<CGradient> back;
    // Read back from disk, because the absence of a warning alone would not prove that the file
    // was written.
    ASSERT_TRUE(ImportGradient(answer, back, 0));
    EXPECT_EQ(back[0].GetName(), "Sepia 1");

    w.window->setGradIndex(0);
    // The folder does not exist, so the file cannot be created and the write has to fail.
    answer = dir.filePath("no/such/folder/out.kvg");
    w.dialog->onExport();
    EXPECT_EQ(proposal, desktopFolderPath() + "/Plain");
    EXPECT_TRUE(warned.endsWith("\n\n" + answer)) << warned.toStdString();
    EXPECT_FALSE(QFile::exists(answer));

    warned.clear();
    answer.clear();  // cancelled
    w.dialog->onExport();
    EXPECT_TRUE(warned.isEmpty());
}

TEST(GradientMapMode, OkAppliesWithItsUndoStepCancelOnlySkipsTheFilter)
{
    GradEditWindow w(GradEditSet({"A"}), 0, true);
    w.Set()[0].stops[0].colour = 0xFF00FF00u;  // black maps to green
    const int steps = w.Steps();
    CLayer* layer = w.Doc()->GetLayer(0);
    // Reads the layer anew at each call. The layer's tiles have their own origin, so its offset is
    // taken off the document point (10, 10).
    const auto pixel = [&] {
        uint32_t p = 0;
        layer->GetTiles32().GetPixel(&p, 10 - layer->GetOffsetX(), 10 - layer->GetOffsetY());
        return p;
    };
    const uint32_t start = pixel();
    w.MakeCurrent(0);

    bool sawMap = false;
    // Runs in place of the modal loop, while the filter command waits for its answer; this is the
    // only moment at which the map dialog can be examined.
    CanvasPrompts().exec = [&](QDialog* d) {
        auto* map = dynamic_cast<DialogGradEdit*>(d);
        EXPECT_NE(map, nullptr);
        // A failed EXPECT does not leave the function, so the null pointer is turned away here.
        if (!map)
            return int(QDialog::Rejected);
        // The dialog is never shown under this replacement, so isVisible() would be false for the
        // buttons; isVisibleTo asks whether they would show along with the dialog.
        sawMap = map->isMapMode() && map->windowTitle() == "Gradient Map" && !map->prop()->shapeCombo->isEnabled() &&
                 map->prop()->buttonBox->isVisibleTo(map);
        map->selectedGradient()->stops[1].colour = 0xFF0000FFu;  // an edit made in the dialog
        map->previewGradientMap();
        EXPECT_EQ(pixel(), start) << "the preview leaves the layer";
        return int(QDialog::Rejected);
    };
    w.window->onFilterGradMap();
    EXPECT_TRUE(sawMap);
    // The dialog edits the window's own set and not a copy, so Cancel has nothing to put back.
    EXPECT_EQ(w.Set()[0].stops[1].colour, 0xFF0000FFu) << "Cancel keeps the edit";
    EXPECT_EQ(w.Steps(), steps);
    EXPECT_EQ(pixel(), start);

    // Accepted untouched: the map now runs from green to the blue that the cancelled round left
    // behind.
    CanvasPrompts().exec = [](QDialog*) { return int(QDialog::Accepted); };
    w.window->onFilterGradMap();
    // Exactly one step, so that a single undo brings the start pixel back.
    EXPECT_EQ(w.Steps(), steps + 1);
    EXPECT_EQ(w.LastCaption(), "Filter (GradMap)");
    EXPECT_NE(pixel(), start);
    w.window->onEditUndo();
    EXPECT_EQ(pixel(), start);
}

TEST(GradientEditorInstance, OneEditorPerMainWindowGoneWithIt)
{
    {
        GradEditWindow w(GradEditSet({"A", "B"}), 1);
        EXPECT_EQ(gradientEditor(), nullptr);
        EXPECT_FALSE(isGradientEditorVisible());
        showGradientEditor();
        DialogGradEdit* editor = gradientEditor();
        ASSERT_NE(editor, nullptr);
        EXPECT_TRUE(isGradientEditorVisible());
        EXPECT_EQ(editor->windowTitle(), "Gradient Edit");
        EXPECT_FALSE(editor->isMapMode());
        EXPECT_EQ(CAppCore::Get()->GetPaintContext().gradientColors, 3);
        showGradientEditor();
        // A second call shows the same editor again instead of making another.
        EXPECT_EQ(gradientEditor(), editor);
        refreshGradientEditor();
        hideGradientEditor();
        EXPECT_FALSE(isGradientEditorVisible());
        // Visible again, so that the restore below meets an open editor.
        showGradientEditor();

        // Restoring the presets selects the first gradient in the open editor.
        w.window->setGradIndex(1);
        // Queued first, as the restore command does not return until its question is answered.
        GradEditAnswerBox(QMessageBox::Ok);
        w.window->onHelpRestoreGrads();
        EXPECT_EQ(w.Set().size(), 109u);
        EXPECT_EQ(w.Current(), 0);
        EXPECT_EQ(editor->list()->selectedRow(), 0);
        // The name field shows the first preset too, so the panel was refreshed and not only the
        // list.
        EXPECT_EQ(editor->prop()->nameEdit->text(), w.Set()[0].GetName());
    }
    // The window's end took the editor with it; the pointer held inside the block must not be used
    // any more.
    EXPECT_EQ(gradientEditor(), nullptr);
}

TEST(GradientEditorInstance, RestoreWithoutAnEditorAlsoSelectsTheFirst)
{
    // No dialog and no editor here, so the index has to be reset by the command itself and not by
    // an editor's refresh.
    CommandWindow w(false);
    w.window->setGradIndex(40);
    GradEditAnswerBox(QMessageBox::Ok);
    w.window->onHelpRestoreGrads();
    EXPECT_EQ(w.window->GetCurrentGradientIndex(), 0);
    EXPECT_EQ(w.window->gradientList().front().GetName(), "Fore Color -> BG Color");
    EXPECT_EQ(w.window->gradientList().back().GetName(), "Spectrum 2");
}
