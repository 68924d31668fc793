// The layer panel on one fixture document: rows, names, geometry, drops, visibility, selection, the
// property bar, the button row and file imports.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QUrl>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolBar>
#include <QWheelEvent>

#include <cmath>
#include <vector>

#include "canvas/base/main_window_host.h"
#include "canvas/base/style_colors.h"
#include "canvas/base/view_options.h"
#include "core/util/display_scale.h"
#include "document/animation.h"
#include "document/layer_mask.h"
#include "fileio/packed_document.h"
#include "tools/base/selection.h"
#include "ui/dialogs/layer/dialog_layer_opacity.h"
#include "ui/canvas/canvas_prompts.h"
#include "ui/dialogs/layer/dialog_text.h"
#include "ui/dialogs/layer/dialog_layer_prop.h"
#include <QLineEdit>
#include <QCheckBox>
#include <QPlainTextEdit>
#include "ui/panels/widget_layer.h"

#include "command_window.h"

namespace {

// Layer indices of the fixture, bottom up. Closed holds InClosed (no row); Open holds InOpen.
enum : int { kBack, kMono, kClip, kStencil, kDeep, kText, kInClosed, kClosed, kInOpen, kOpen, kCount };

// Builds the event the way Qt does: a move names no button as its cause but reports the held ones,
// and a release reports none held. The hover tests also send moves through here without a press,
// so the list sees the left button as held in them. Delivery is immediate.
void Mouse(QWidget* widget, QEvent::Type type, QPoint p, Qt::KeyboardModifiers keys = Qt::NoModifier,
           Qt::MouseButton button = Qt::LeftButton)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(p), QPointF(widget->mapToGlobal(p)), type == QEvent::MouseMove ? Qt::NoButton : button,
                      held, keys);
    QCoreApplication::sendEvent(widget, &event);
}

// Builds one document of ten layers whose positions match the enum, with an empty history and a
// list tall enough to show its nine rows unscrolled. The tests drive the list through mouse events
// in widget coordinates and read the result from the document, the painter and the undo history.
class LayerPanelTest : public ::testing::Test {
protected:
    CommandWindow cw;

    void SetUp() override
    {
        koru::CImage32 image(64, 48);
        image.Fill(0xFFFFFFFFu);
        image.FillRect(8, 8, 16, 16, kSquareInk);
        // Replaces the window's document with a single-layer one; that layer becomes Back.
        ASSERT_TRUE(cw.canvas->setDocumentImage32(image));
        CDocument* doc = Doc();
        // Passed by reference from call to call. The adds run from bottom to top, so their order
        // has to stay in step with the enum.
        int index = 0;
        doc->AddLayer8bpp(index, false, 0);
        doc->AddLayer32bpp(index, false, false);
        doc->AddLayer8bpp(index, false, 2);
        doc->AddLayer16bpp(index, false, 0);
        doc->AddTextLayer(index, false);
        doc->AddLayer32bpp(index, false, false);
        doc->AddFolder(index, false);
        doc->AddLayer32bpp(index, false, false);
        doc->AddFolder(index, false);
        ASSERT_EQ(doc->GetLayerCount(), kCount);
        const char* names[kCount] = {"Back", "Mono", "Clip", "Stencil", "Deep", "Text", "InClosed", "Closed", "InOpen", "Open"};
        for (int i = 0; i < kCount; ++i) {
            Layer(i)->SetName(QLatin1String(names[i]));
            // The adds may have put a layer into a folder. Starting from -1 leaves exactly the two
            // parent links set below.
            Layer(i)->SetParentId(-1);
        }
        // The names are given by index and prove nothing about the kinds. These checks stop the
        // run if the adds and the enum have drifted apart.
        ASSERT_TRUE(Layer(kClosed)->IsFolder() && Layer(kOpen)->IsFolder() && Layer(kText)->IsText());
        ASSERT_TRUE(Layer(kDeep)->Is16bpp() && Layer(kStencil)->IsMasking());
        Layer(kClip)->SetClipping(true);
        // Gives the tests an 8-bit layer with a layer mask, directly below the clipped layer whose
        // clip base it is.
        Layer(kMono)->CreateMask();
        Layer(kInClosed)->SetParentId(Layer(kClosed)->GetId());
        Layer(kInOpen)->SetParentId(Layer(kOpen)->GetId());
        Layer(kClosed)->SetFolderOpen(false);
        Layer(kOpen)->SetFolderOpen(true);
        Layer(kBack)->RefreshAll();
        doc->SetCurrentLayer(kBack);
        // Building the document must not count: tests compare the step count with small fixed
        // numbers.
        cw.Undo().Clear();
        // Nine rows of 40 pixels need 360, so at a height of 480 the scroll value stays 0 and row
        // positions are easy to work out.
        List()->resize(320, 480);
        List()->updateLayout();
        cw.window->layerPanel()->updateAll();
    }
    // The scale belongs to the process, and the metrics test ends at 1.5. Without this the
    // 40-pixel rows assumed by RowY would be wrong in later tests.
    void TearDown() override { SetDisplayScale(1.0); }

    CDocument* Doc() const { return cw.Doc(); }
    CLayer* Layer(int i) const { return Doc()->GetLayer(i); }
    WidgetLayer* Panel() const { return cw.window->layerPanel(); }
    WidgetLayerList* List() const { return Panel()->layerList(); }
    CLayerListPainter& Painter() const { return List()->painter(); }
    CCanvasView* View() const { return cw.canvas->GetController()->GetView(); }

    // y in the list of the layer's row at the offset within it; -1 when it has no row.
    int RowY(int layer, int offset = 20) const
    {
        // Rows come bottom up while y runs down, so the position is mirrored. Of nine rows Open is
        // entry 8, giving (9 - 1 - 8) * 40 + 20 = 20, and Back is entry 0, giving 340. The 40
        // holds at display scale 1. Rows are asked for again on each call, so the result follows
        // folders that open or close.
        std::vector<CLayer*> layers;
        std::vector<int> rows;
        Doc()->GetVisibleRows(layers, rows);
        for (size_t p = 0; p < rows.size(); ++p)
            if (rows[p] == layer)
                return (int(rows.size()) - 1 - int(p)) * 40 + offset - List()->scrollBar()->value();
        return -1;
    }
    // x of the row's eye and of its name area.
    int EyeX(int layer) const
    {
        bool clip = false;
        return CLayerListPainter::IndentX(Doc()->GetLayerIndent(layer, clip), clip) + 10;
    }
    // Both events carry the same modifiers, as when the key is held during the whole click.
    void Click(QPoint p, Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        Mouse(List(), QEvent::MouseButtonPress, p, keys);
        Mouse(List(), QEvent::MouseButtonRelease, p, keys);
    }
    // Goes through the midpoint first, so the list sees a pointer on its way and not one jump.
    // Both points are worked out by the caller before anything moves.
    void Drag(QPoint from, QPoint to)
    {
        Mouse(List(), QEvent::MouseButtonPress, from);
        Mouse(List(), QEvent::MouseMove, (from + to) / 2);
        Mouse(List(), QEvent::MouseMove, to);
        Mouse(List(), QEvent::MouseButtonRelease, to);
    }
    // Names in document order, bottom first. Indices change when layers move, so the tests
    // recognise layers by name.
    std::vector<QString> Order() const
    {
        std::vector<QString> names;
        for (int i = 0; i < Doc()->GetLayerCount(); ++i)
            names.push_back(Layer(i)->GetNameRef());
        return names;
    }
};

}  // namespace

// ---- Document services ----

TEST_F(LayerPanelTest, VisibleRowsSkipClosedFoldersAndSelectRangeKeepsOtherFlags)
{
    // InClosed is missing from the rows because its folder is closed, so above it the row number
    // and the layer index differ by one: row 6 is layer 7.
    std::vector<CLayer*> layers;
    std::vector<int> rows;
    Doc()->GetVisibleRows(layers, rows);
    EXPECT_EQ(rows, (std::vector<int>{kBack, kMono, kClip, kStencil, kDeep, kText, kClosed, kInOpen, kOpen}));
    // Rows outside the list are clamped to its ends: below the first gives layer 0, and row 9, one
    // past the top, gives the layer count.
    EXPECT_EQ(Doc()->GetRowLayerIndex(rows, -3), 0);
    EXPECT_EQ(Doc()->GetRowLayerIndex(rows, 9), kCount);
    bool clip = false;
    EXPECT_EQ(Doc()->GetLayerIndent(kInOpen, clip), 1);
    EXPECT_FALSE(clip);
    // The indent is the folder depth alone. Clipping comes back through the second argument, so
    // Clip reports depth 0 together with true.
    EXPECT_EQ(Doc()->GetLayerIndent(kClip, clip), 0);
    EXPECT_TRUE(clip);

    CSelectableList<CLayer>& list = Doc()->GetLayers();
    Doc()->SetCurrentLayer(kDeep);
    list.SetSelected(kOpen, true);
    // The range runs from the current layer, Deep, down to Mono. Open lies outside it and was
    // selected by hand; it must stay selected, which makes five.
    list.SelectRange(kMono);
    EXPECT_EQ(list.GetSelectedIndices(), (std::vector<int>{kMono, kClip, kStencil, kDeep, kOpen}));
    list.SelectRange(kCount + 3);  // outside: nothing
    EXPECT_EQ(list.CountSelected(), 5);
}

// Opacity goes 255, 100, 50, and one undo returns to 100. Discarding then drops the undone step
// and leaves the applied one, so a further undo still gets back to 255.
TEST_F(LayerPanelTest, DiscardedUndoneStepsCannotBeRedone)
{
    cw.Tools()->SetOpacity(100);
    cw.Tools()->SetOpacity(50);
    ASSERT_EQ(cw.Steps(), 2);
    cw.Undo().Undo(Doc(), View());
    ASSERT_TRUE(cw.Undo().CanRedo());
    cw.Undo().DiscardUndone();
    EXPECT_FALSE(cw.Undo().CanRedo());
    EXPECT_EQ(cw.Undo().GetStepCount(), 1);
    EXPECT_EQ(Layer(kBack)->GetOpacity(), 100);
    cw.Undo().Undo(Doc(), View());
    EXPECT_EQ(Layer(kBack)->GetOpacity(), 255);
}

// ---- Names and geometry ----

TEST_F(LayerPanelTest, NameLineCarriesTheMarksOfEachKind)
{
    // 128 of 255 is 50.2 %, shown as 50.
    Layer(kMono)->SetOpacity(128);
    Layer(kBack)->SetOpacity(254);  // 99.6 % rounds to 100: no mark
    // The frame mark of the text layer is checked with the animation switched on.
    Doc()->GetAnimation()->SetEnabled(true);
    Layer(kText)->SetFrameNum(3);
    struct Case {
        int layer;
        const char* line;
    };
    const Case cases[] = {
        {kBack, "Back"},
        {kMono, "Mono [50%]"},
        {kStencil, "Stencil [Stencil]"},
        {kDeep, "Deep (16)"},
        {kText, "Text (3f)"},
        {kInOpen, "InOpen"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CLayerListPainter::NameLine(*Doc(), c.layer, false), QString::fromUtf8(c.line)) << c.layer;
    // The layer count is one past the last index and must give an empty line, not an access beyond
    // the list.
    EXPECT_EQ(CLayerListPainter::NameLine(*Doc(), kCount, false), QString());
    // A mask flag on a layer that is not 8-bit is marked in front.
    Layer(kDeep)->SetMasking(true);
    Layer(kDeep)->SetMaskingType(0);
    EXPECT_EQ(CLayerListPainter::NameLine(*Doc(), kDeep, false), QStringLiteral("!!! Deep [Mask] (16)"));
    Layer(kDeep)->SetMasking(false);

    // The debug view replaces the name with the layer's ids; the clipped layer names its clip base.
    const QString clip = CLayerListPainter::NameLine(*Doc(), kClip, true);
    EXPECT_TRUE(clip.contains(QStringLiteral(" [2] id:%1 pid:-1 ").arg(Layer(kClip)->GetId()))) << clip.toStdString();
    EXPECT_TRUE(clip.contains(QStringLiteral("fi:-1 cbi:1 xywh["))) << clip.toStdString();
    const QString inner = CLayerListPainter::NameLine(*Doc(), kInOpen, true);
    EXPECT_TRUE(inner.contains(QStringLiteral("fi:%1 cbi:-1").arg(kOpen))) << inner.toStdString();
}

// At scale 1.5, S(20) is 30 and S(2) is 3, and 30 / 4 truncates to 7, so A = 40. M is 18 + 60 = 78
// and the name starts at 15 + 30 + 12 + 36 = 93. The 36 is handed in as it is and does not scale.
// The indent adds S(20) for one level and S(10) for clipping.
TEST_F(LayerPanelTest, MetricsFollowTheUiScale)
{
    struct Case {
        double scale;
        int rowHeight, pictureX, maskShift, nameX, indent;
    };
    // A = S(20) + S(2) + S(20) / 4; M = S(12) + trunc(1.5 A); name x = S(20) / 2 + S(20) + S(8) + T, T as given.
    const Case cases[] = {{1.0, 40, 27, 52, 74, 30}, {2.0, 80, 54, 105, 112, 60}, {1.5, 60, 40, 78, 93, 45}};
    for (const Case& c : cases) {
        // Changes the scale for the whole process; TearDown sets it back.
        SetDisplayScale(c.scale);
        EXPECT_EQ(CLayerListPainter::RowHeight(), c.rowHeight) << c.scale;
        EXPECT_EQ(CLayerListPainter::PictureX(), c.pictureX) << c.scale;
        EXPECT_EQ(CLayerListPainter::MaskShift(), c.maskShift) << c.scale;
        EXPECT_EQ(CLayerListPainter::NameX(false, 36), c.nameX) << c.scale;
        EXPECT_EQ(CLayerListPainter::IndentX(1, true), c.indent) << c.scale;
    }
}

// Rows count from the bottom: with nine rows of 40 pixels, y 50 lies in the second from the top,
// row 8 - 1 = 7. The zone depends on the indent as well, so x 10 is the eye of Open but lies left
// of InOpen, which starts at 20.
TEST_F(LayerPanelTest, RowsAndZonesUnderThePointer)
{
    struct Case {
        int x, y;
        int row, layer, zone;
    };
    const Case cases[] = {
        {5, 5, 8, kOpen, 0},            // top row, eye
        {40, 10, 8, kOpen, 2},          // folder icon
        {120, 10, 8, kOpen, 3},         // past the icon
        {10, 50, 7, kInOpen, 4},        // left of the indented member
        {25, 50, 7, kInOpen, 0},        // its eye
        {5, 100, 6, kClosed, 0},
        {5, 6 * 40 + 20, 2, kClip, 4},  // the clipped layer starts at S(10)
        {15, 6 * 40 + 20, 2, kClip, 0},
        {200, 8 * 40 + 39, 0, kBack, 3},
        {200, 9 * 40 + 1, -1, -1, -1},  // below the last row
        {200, -1, -1, -1, -1},
    };
    for (const Case& c : cases) {
        // The painter takes the pointer position from this event; the three queries below have no
        // coordinates of their own.
        Mouse(List(), QEvent::MouseMove, QPoint(c.x, c.y));
        const int row = Painter().RowAt(View());
        EXPECT_EQ(row, c.row) << c.x << "," << c.y;
        // Fed with the row just found, so -1 has to pass through as -1 for points outside the
        // rows.
        EXPECT_EQ(Painter().RowToLayerIndex(View(), row), c.layer) << c.x << "," << c.y;
        EXPECT_EQ(Painter().ZoneAt(View()), c.zone) << c.x << "," << c.y;
    }
    // Hovering the folder icon asks for its preview.
    Mouse(List(), QEvent::MouseMove, QPoint(40, 10));
    EXPECT_EQ(Painter().folderPreviewLayer, kOpen);
}

// ---- Drops ----

TEST_F(LayerPanelTest, DropSlotsOverTheFixture)
{
    struct Case {
        int y;  // pointer y over the list
        int zone, target;
        int parent;  // layer index of the parent folder, -1 top level
    };
    const Case cases[] = {
        {RowY(kOpen, 20), TLayerDrop::kInto, kOpen, kOpen},            // into the open folder
        {RowY(kOpen, 2), TLayerDrop::kAbove, kCount, -1},              // above the top row
        {RowY(kInOpen, 30), TLayerDrop::kBelow, kInOpen, kOpen},       // still a member
        {RowY(kInOpen, 38), TLayerDrop::kFarBelow, kInOpen, -1},       // leaves the folder at its bottom
        {RowY(kClosed, 2), TLayerDrop::kAbove, kInOpen, -1},           // above the closed folder
        {RowY(kClosed, 30), TLayerDrop::kBelow, kText + 1, -1},        // below it: outside, above Text
        {RowY(kClosed, 20), TLayerDrop::kInto, kClosed, kClosed},      // into the closed folder
        {RowY(kText, 2), TLayerDrop::kAbove, kText + 1, -1},           // the gap above Text, outside Closed
        {RowY(kBack, 30), TLayerDrop::kBelow, kBack, -1},
    };
    for (const Case& c : cases) {
        // Set directly, so the slot is worked out without a drag going on.
        Painter().mouseY = c.y;
        const TLayerDrop drop = Painter().DropAt(View());
        ASSERT_TRUE(drop.valid) << c.y;
        EXPECT_EQ(drop.zone, c.zone) << c.y;
        EXPECT_EQ(drop.target, c.target) << c.y;
        // The table names the parent by layer index while the drop carries an id, so it is
        // converted here; -1 means the top level in both.
        EXPECT_EQ(drop.parentId, c.parent < 0 ? -1 : Layer(c.parent)->GetId()) << c.y;
    }
}

TEST_F(LayerPanelTest, DraggingMovesLayersIntoAndOutOfFolders)
{
    // Mono into the open folder as its top member.
    Drag(QPoint(200, RowY(kMono)), QPoint(200, RowY(kOpen)));
    EXPECT_EQ(cw.LastCaption(), "Layer (Insert)");
    // Finds the folder through the parent id of the layer now just below the top. A layer that had
    // landed outside the folder would give no valid index and stop the test.
    int open = Doc()->FindLayerIndexById(Layer(kOpen - 1)->GetParentId());
    ASSERT_GE(open, 0);
    EXPECT_EQ(Layer(open)->GetNameRef(), QStringLiteral("Open"));
    EXPECT_EQ(Layer(open - 1)->GetNameRef(), QStringLiteral("Mono"));
    EXPECT_EQ(Layer(open - 1)->GetParentId(), Layer(open)->GetId());

    // The bottom member dropped in the far-below part of its own row leaves the folder.
    const int inOpen = open - 2;
    ASSERT_EQ(Layer(inOpen)->GetNameRef(), QStringLiteral("InOpen"));
    // Mono is the layer dragged here. It is dropped at offset 38 of the row of InOpen, the lowest
    // member, and that part of the row puts it outside the folder.
    Drag(QPoint(200, RowY(open - 1, 20)), QPoint(200, RowY(inOpen, 38)));
    for (int i = 0; i < Doc()->GetLayerCount(); ++i)
        if (Layer(i)->GetNameRef() == QLatin1String("Mono"))
            EXPECT_EQ(Layer(i)->GetParentId(), -1) << "out of the folder";

    // A short move is a click: nothing moves, the history keeps its two steps.
    const std::vector<QString> before = Order();
    // 15 pixels up from the middle of the row stays inside the same row. The count of two comes
    // from the two drags above.
    Drag(QPoint(200, RowY(kBack)), QPoint(200, RowY(kBack) - 15));
    EXPECT_EQ(Order(), before);
    EXPECT_EQ(cw.Steps(), 2);
}

// Covers the two meanings of a press on a layer that is already selected. Nothing may change at
// the press, since a drag could follow; it is the release that decides.
TEST_F(LayerPanelTest, ThreeSelectedLayersMoveTogetherAndAPlainReleaseDefersTheCurrent)
{
    CSelectableList<CLayer>& list = Doc()->GetLayers();
    Doc()->SetCurrentLayer(kMono);
    list.SetSelected(kBack, true);
    list.SetSelected(kDeep, true);
    // Called after the flags were set one by one, before the selection is counted or used.
    list.SyncSelection();
    ASSERT_EQ(list.CountSelected(), 3);

    // A press on a selected layer keeps the selection; the release without a move makes it current.
    Mouse(List(), QEvent::MouseButtonPress, QPoint(200, RowY(kDeep)));
    EXPECT_EQ(list.CountSelected(), 3);
    EXPECT_EQ(Doc()->GetCurrentLayerIndex(), kMono);
    Mouse(List(), QEvent::MouseButtonRelease, QPoint(200, RowY(kDeep)));
    // The release came without a move, so it counts as a plain click: Deep becomes current and the
    // other two lose their selection.
    EXPECT_EQ(Doc()->GetCurrentLayerIndex(), kDeep);
    EXPECT_EQ(list.CountSelected(), 1);

    // Three selected again, dragged above Text: they move together, the current stays current.
    Doc()->SetCurrentLayer(kMono);
    list.SetSelected(kBack, true);
    list.SetSelected(kDeep, true);
    list.SyncSelection();
    // Offset 2 of Text's row is the gap above Text. Back, Mono and Deep leave their old places and
    // land there in their old order, so the stack starts with Clip, Stencil and Text, followed by
    // the three.
    Drag(QPoint(200, RowY(kDeep)), QPoint(200, RowY(kText, 2)));
    EXPECT_EQ(cw.LastCaption(), "Layer (Inserts)");
    const std::vector<QString> want = {"Clip", "Stencil", "Text", "Back", "Mono", "Deep"};
    const std::vector<QString> order = Order();
    EXPECT_EQ(std::vector<QString>(order.begin(), order.begin() + 6), want);
    EXPECT_EQ(Doc()->GetCurrentLayer()->GetNameRef(), QStringLiteral("Mono"));
    EXPECT_EQ(list.CountSelected(), 3);
}

// ---- Visibility ----

TEST_F(LayerPanelTest, EyeClickDragAndShiftRule)
{
    // With "env/undoLayerVisible" on, the visibility is recorded first.
    CViewOptions* options = Doc()->GetViewOptions();
    const bool saved = options->undoShowsLayer;
    options->undoShowsLayer = true;
    // Press on Text's eye and drag down over Deep, Stencil and Clip; then back up.
    Mouse(List(), QEvent::MouseButtonPress, QPoint(EyeX(kText), RowY(kText)));
    EXPECT_FALSE(Layer(kText)->IsVisible());
    // Passes over the same rows twice. The drag hands on the visibility that the press gave to
    // Text and does not flip each row, or the way back would show the layers again.
    for (int layer : {kDeep, kStencil, kClip, kStencil, kDeep, kText})
        Mouse(List(), QEvent::MouseMove, QPoint(EyeX(kText), RowY(layer)));
    Mouse(List(), QEvent::MouseButtonRelease, QPoint(EyeX(kText), RowY(kText)));
    for (int layer : {kText, kDeep, kStencil, kClip})
        EXPECT_FALSE(Layer(layer)->IsVisible()) << layer;
    // Mono lies one row below the turning point and must stay as it was.
    EXPECT_TRUE(Layer(kMono)->IsVisible());
    EXPECT_EQ(cw.LastCaption(), "Layer Visible");
    EXPECT_TRUE(Doc()->IsModified());

    // One step for the whole drag: undo shows all four again.
    cw.Undo().Undo(Doc(), View());
    for (int layer : {kText, kDeep, kStencil, kClip})
        EXPECT_TRUE(Layer(layer)->IsVisible()) << layer;

    // Shift flips every other layer, hidden ones included, and leaves the clicked one.
    Layer(kDeep)->SetVisible(false);
    Click(QPoint(EyeX(kMono), RowY(kMono)), Qt::ShiftModifier);
    for (int i = 0; i < kCount; ++i)
        EXPECT_EQ(Layer(i)->IsVisible(), i == kMono || i == kDeep) << i;

    // With the setting off, nothing is recorded.
    options->undoShowsLayer = false;
    // Taken after the setting is off, so the equal count below shows that this click still hides
    // the layer but records nothing.
    const int steps = cw.Steps();
    Click(QPoint(EyeX(kMono), RowY(kMono)));
    EXPECT_FALSE(Layer(kMono)->IsVisible());
    EXPECT_EQ(cw.Steps(), steps);
    options->undoShowsLayer = saved;
}

// One click on the icon both opens the folder and makes it current. The positions used afterwards
// come from RowY, which already counts the additional row.
TEST_F(LayerPanelTest, FolderIconTogglesAndModifiersSelect)
{
    Click(QPoint(40, RowY(kClosed)));
    EXPECT_TRUE(Layer(kClosed)->IsFolderOpen());
    EXPECT_EQ(Doc()->GetCurrentLayerIndex(), kClosed);
    EXPECT_GE(RowY(kInClosed), 0) << "its member has a row now";

    Doc()->SetCurrentLayer(kMono);
    // Shift selects from the current layer, Mono, up to the clicked one: layers 1 to 4.
    Click(QPoint(200, RowY(kDeep)), Qt::ShiftModifier);
    EXPECT_EQ(Doc()->GetLayers().GetSelectedIndices(), (std::vector<int>{kMono, kClip, kStencil, kDeep}));
    // Ctrl flips a single layer, so Clip leaves the selection and its neighbours stay.
    Click(QPoint(200, RowY(kClip)), Qt::ControlModifier);
    EXPECT_EQ(Doc()->GetLayers().GetSelectedIndices(), (std::vector<int>{kMono, kStencil, kDeep}));
    Click(QPoint(200, RowY(kMono)), Qt::ControlModifier);  // the current layer stays selected
    EXPECT_TRUE(Doc()->GetLayers().IsSelected(kMono));
}

TEST_F(LayerPanelTest, CtrlOverAThumbnailSelectsTheLayersPixels)
{
    // The clipped layer holds a square; the old selection lies outside it.
    Layer(kClip)->GetTiles32().FillRect(8, 8, 16, 16, 0xFF00FF00u);
    Layer(kClip)->RefreshAll();
    // The clipped row starts at 10 and its picture 27 further on, so with 20 more the pointer is
    // at x 57, over the thumbnail.
    const QPoint thumb(CLayerListPainter::IndentX(0, true) + CLayerListPainter::PictureX() + 20, RowY(kClip));
    struct Case {
        Qt::KeyboardModifiers keys;
        uint8_t oldSelection;  // replace clears it, add keeps it
    };
    for (const Case& c : {Case{Qt::ControlModifier, 0}, Case{Qt::ControlModifier | Qt::ShiftModifier, 255}}) {
        // Drawn again for each case, because the replacing case has just cleared it. It goes
        // straight into the mask, before the steps are counted.
        Doc()->GetCurrentSelection()->GetMask().FillRect(40, 30, 4, 4, 255);
        Mouse(List(), QEvent::MouseMove, thumb, c.keys);
        // The move alone, before any press, marks row 2, the row of Clip.
        EXPECT_EQ(Painter().ctrlHoverRow, 2);
        const int steps = cw.Steps();
        Mouse(List(), QEvent::MouseButtonPress, thumb, c.keys);
        Mouse(List(), QEvent::MouseButtonRelease, thumb, c.keys);
        EXPECT_EQ(cw.Steps(), steps + 1);
        uint8_t v = 0;
        Doc()->GetCurrentSelection()->GetMask().GetPixel(&v, 10, 10);
        EXPECT_EQ(v, 255);
        Doc()->GetCurrentSelection()->GetMask().GetPixel(&v, 41, 31);
        EXPECT_EQ(v, c.oldSelection);
    }
    // Without Ctrl there is no frame.
    Mouse(List(), QEvent::MouseMove, thumb);
    EXPECT_EQ(Painter().ctrlHoverRow, -1);
}

TEST_F(LayerPanelTest, WheelDoubleClickScrollToCurrentAndBusyInput)
{
    // A list of 120 pixels shows three of nine rows, so there is something to scroll: 360 - 120 =
    // 240 at most.
    List()->resize(320, 120);
    List()->updateLayout();
    QScrollBar* bar = List()->scrollBar();
    EXPECT_EQ(bar->maximum(), 9 * 40 - 120);
    // Starting from the top, the two events lead to 40 and then 80. The size of the delta does not
    // matter, just its direction.
    for (int delta : {-1, -480}) {  // one row per event, whatever the size
        const int before = bar->value();
        QWheelEvent wheel(QPointF(10, 10), QPointF(List()->mapToGlobal(QPoint(10, 10))), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(List(), &wheel);
        EXPECT_EQ(bar->value(), before + 40) << delta;
    }

    // The current layer inside the closed folder: the folder's row is centred.
    Doc()->SetCurrentLayer(kInClosed);
    List()->scrollToCurrent();
    EXPECT_EQ(bar->value(), 2 * 40 + 20 - 60);
    // A slider drag is remembered by the document, and restored when its canvas becomes current again.
    bar->setSliderDown(true);
    bar->setSliderPosition(100);
    bar->setSliderDown(false);
    EXPECT_EQ(Doc()->GetLayerPanelScroll(), 100);
    bar->setValue(0);
    List()->restoreScroll();
    EXPECT_EQ(bar->value(), 100);

    // A double click on a folder icon toggles it twice; on the name it opens the properties (no change).
    bar->setValue(0);
    const QPoint icon(40, RowY(kOpen));
    // The order in which Qt reports a double click: press, release, double click, release. The
    // first press closes the folder and the double click opens it again, so the folder ends as it
    // began.
    Mouse(List(), QEvent::MouseButtonPress, icon);
    Mouse(List(), QEvent::MouseButtonRelease, icon);
    Mouse(List(), QEvent::MouseButtonDblClick, icon);
    Mouse(List(), QEvent::MouseButtonRelease, icon);
    EXPECT_TRUE(Layer(kOpen)->IsFolderOpen());

    // While the canvas's input thread holds events, presses and moves do nothing.
    cw.canvas->GetRecord().inputBusy = [] { return true; };
    Click(QPoint(EyeX(kOpen), RowY(kOpen)));
    EXPECT_TRUE(Layer(kOpen)->IsVisible());
    cw.canvas->GetRecord().inputBusy = nullptr;
    // The same click once more, now without the block. It hides the layer, which shows that the
    // block stopped the first one and not a wrong position.
    Click(QPoint(EyeX(kOpen), RowY(kOpen)));
    EXPECT_FALSE(Layer(kOpen)->IsVisible());
}

// The three layers cover the combinations: an 8-bit layer enables the two colour entries, a text
// layer enables the last entry, and the 32-bit layer enables neither.
TEST_F(LayerPanelTest, ContextMenuEnablesByTheRightClickedLayer)
{
    struct Case {
        int layer;
        bool colourEntries, textEntry;
    };
    for (const Case& c : {Case{kMono, true, false}, Case{kText, false, true}, Case{kBack, false, false}}) {
        const QPoint p(200, RowY(c.layer));
        Mouse(List(), QEvent::MouseButtonPress, p, Qt::NoModifier, Qt::RightButton);
        Mouse(List(), QEvent::MouseButtonRelease, p, Qt::NoModifier, Qt::RightButton);
        EXPECT_EQ(List()->rightClickIndex(), c.layer);
        EXPECT_EQ(Doc()->GetCurrentLayerIndex(), c.layer) << "one layer selected: the row becomes current";
        const QList<QAction*> entries = List()->contextMenu()->actions();
        // Separators are left out, so the numbers below count real entries.
        std::vector<QAction*> items;
        for (QAction* a : entries)
            if (!a->isSeparator())
                items.push_back(a);
        ASSERT_EQ(items.size(), 8u);
        EXPECT_EQ(items[0]->isEnabled(), c.colourEntries) << c.layer;
        EXPECT_EQ(items[1]->isEnabled(), c.colourEntries) << c.layer;
        EXPECT_TRUE(items[2]->isEnabled());
        EXPECT_EQ(items[7]->isEnabled(), c.textEntry) << c.layer;
        // Closes the menu opened by the right click, so that the next press goes to the list with
        // no popup in the way.
        List()->contextMenu()->hide();
    }
    // Merge Folder follows the current folder with members.
    Mouse(List(), QEvent::MouseButtonPress, QPoint(200, RowY(kOpen)), Qt::NoModifier, Qt::RightButton);
    Mouse(List(), QEvent::MouseButtonRelease, QPoint(200, RowY(kOpen)), Qt::NoModifier, Qt::RightButton);
    // This index is into the raw action list and counts separators too, unlike the items list
    // above. A change in the menu's grouping would shift it.
    EXPECT_TRUE(List()->contextMenu()->actions()[5]->isEnabled());
    List()->contextMenu()->hide();
}

TEST_F(LayerPanelTest, PropertyDialogAppliesOnAcceptWithOneStep)
{
    // A reference to the hook through which the dialogs are run. Replacing it lets the test fill
    // in a dialog and return a result without a modal loop; the saved function has to go back at
    // the end, as the hook is shared.
    std::function<int(QDialog*)>& runner = CanvasPrompts().exec;
    const std::function<int(QDialog*)> saved = runner;
    // Rejected: nothing changes, nothing is recorded.
    runner = [](QDialog*) { return int(QDialog::Rejected); };
    List()->openLayerProperties(kMono);
    EXPECT_EQ(Layer(kMono)->GetNameRef(), QStringLiteral("Mono"));
    EXPECT_EQ(cw.Steps(), 0);

    // Accepted through the gear of the selected row: name, draft and colour as one step.
    runner = [](QDialog* dialog) {
        // The cast also checks which dialog was opened for this layer.
        auto* props = dynamic_cast<DialogLayerProp*>(dialog);
        EXPECT_NE(props, nullptr);
        EXPECT_EQ(props->preview().Width(), 200);
        props->nameEdit()->setText(QStringLiteral("Renamed"));
        props->draftBox()->setChecked(true);
        props->applyColor(0xff112233u);
        return int(QDialog::Accepted);
    };
    Doc()->SetCurrentLayer(kMono);
    List()->update();
    // The gear's x is asked of the painter once Mono has been made current, since the test clicks
    // the gear of the selected row.
    const QPoint gear(Painter().GearX() + 4, RowY(kMono));
    Click(gear);
    EXPECT_EQ(Layer(kMono)->GetNameRef(), QStringLiteral("Renamed"));
    EXPECT_TRUE(Layer(kMono)->IsDraft());
    EXPECT_EQ(Layer(kMono)->GetColor(), 0xff112233u);
    // Name, draft flag and colour were changed together, so the single undo below must take them
    // back together.
    EXPECT_EQ(cw.Steps(), 1);
    cw.Undo().Undo(Doc(), View());
    EXPECT_EQ(Layer(kMono)->GetNameRef(), QStringLiteral("Mono"));
    EXPECT_FALSE(Layer(kMono)->IsDraft());

    // An empty name keeps the old one.
    runner = [](QDialog* dialog) {
        // The dialog is accepted, so it is the empty text itself that must be ignored.
        static_cast<DialogLayerProp*>(dialog)->nameEdit()->clear();
        return int(QDialog::Accepted);
    };
    List()->openLayerProperties(kMono);
    EXPECT_EQ(Layer(kMono)->GetNameRef(), QStringLiteral("Mono"));

    // A text layer opens the text dialog (through the canvas's host opener): the lines and the name follow.
    runner = [](QDialog* dialog) {
        auto* text = dynamic_cast<DialogText*>(dialog);
        EXPECT_NE(text, nullptr);
        if (text)
            text->textEdit()->setPlainText(QStringLiteral("Hello\nWorld"));
        return int(QDialog::Accepted);
    };
    // Counted again here; the dialogs above have moved the history on.
    const int steps = cw.Steps();
    MainWindowHost().OpenLayerProperties(kText);
    EXPECT_EQ(Layer(kText)->GetText().text.GetLineCount(), 2);
    // The name follows the first of the two lines.
    EXPECT_EQ(Layer(kText)->GetNameRef(), QStringLiteral("Hello"));
    EXPECT_EQ(cw.Steps(), steps + 1);
    EXPECT_EQ(cw.LastCaption(), "Text");
    runner = saved;
}

// ---- Property bar ----

TEST_F(LayerPanelTest, BlendComboMapsModesBothWays)
{
    // A folder has 21 entries because "Pass Through" comes first; other layers have 20 that start
    // with Normal. The same row number therefore means different modes, and updateControls has to
    // run after a change of the current layer.
    WidgetLayerPanel* bar = Panel()->layerPanel();
    Doc()->SetCurrentLayer(kOpen);
    bar->updateControls();
    ASSERT_EQ(bar->blendCombo()->count(), 21);
    EXPECT_EQ(bar->blendCombo()->itemText(0), QStringLiteral("Pass Through"));
    Layer(kOpen)->SetBlendMode(0);
    bar->updateControls();
    EXPECT_EQ(bar->blendCombo()->currentIndex(), 0);

    Doc()->SetCurrentLayer(kMono);
    // Mode 5 can be set on a layer but has no entry in the list.
    Layer(kMono)->SetBlendMode(5);  // no row: shown as normal
    bar->updateControls();
    ASSERT_EQ(bar->blendCombo()->count(), 20);
    EXPECT_EQ(bar->blendCombo()->currentText(), QStringLiteral("Normal"));
    struct Case {
        int row, mode;
    };
    // Row and mode differ by a growing amount, since some modes have no row: row 0 is mode 1, row
    // 4 is mode 6, row 13 is mode 16 and row 19 is mode 22. A fixed offset would fail here.
    for (const Case& c : {Case{0, 1}, Case{4, 6}, Case{13, 16}, Case{19, 22}}) {
        const int steps = cw.Steps();
        bar->modeChange(c.row);
        EXPECT_EQ(Layer(kMono)->GetBlendMode(), c.mode) << c.row;
        EXPECT_EQ(cw.Steps(), steps + 1);
    }
    cw.Undo().Undo(Doc(), View());
    // Just the last change, to 22, is undone, which leaves the 16 of the case before.
    EXPECT_EQ(Layer(kMono)->GetBlendMode(), 16);
}

TEST_F(LayerPanelTest, OpacityPresetsLabelAndOneStepPerDrag)
{
    // 50 % of 255 is 127.5 and 10 % is 25.5; both round up. Going back, 128 gives 50.2 and so 50
    // again, so a preset shows the percentage it was chosen by.
    EXPECT_EQ(WidgetLayerPanel::opacityByte(50), 128);
    EXPECT_EQ(WidgetLayerPanel::opacityByte(10), 26);
    EXPECT_EQ(WidgetLayerPanel::opacityPercent(128), 50);
    WidgetLayerPanel* bar = Panel()->layerPanel();

    // Opacity 0 reads "0 %" while the knob rests at 3.
    Layer(kBack)->SetOpacity(0);
    bar->updateControls();
    EXPECT_EQ(bar->percentLabel()->text(), QStringLiteral("0 %"));
    // The label and the knob disagree on purpose at this end, so the layer's opacity cannot be
    // read back from the knob here.
    EXPECT_EQ(bar->opacityBar()->model().TrackbarValue(0), 3);

    // Two selected layers: the preset changes both as one "Opacity2" step.
    Doc()->GetLayers().SetSelected(kMono, true);
    Doc()->GetLayers().SyncSelection();
    bar->updateControls();
    EXPECT_FALSE(bar->blendCombo()->isEnabled());
    // The preset at index 4 is the 50 % one, which writes 128 to both layers.
    bar->presetAction(4)->trigger();
    EXPECT_EQ(Layer(kBack)->GetOpacity(), 128);
    EXPECT_EQ(Layer(kMono)->GetOpacity(), 128);
    EXPECT_EQ(cw.LastCaption(), "Opacity2");

    // A knob drag over several moves is one step.
    Doc()->SetCurrentLayer(kDeep);
    bar->updateControls();
    WidgetTrackbarSimple* knob = bar->opacityBar();
    // A fixed width makes the pointer positions below independent of the window's layout.
    knob->resize(255, 12);
    const int steps = cw.Steps();
    Mouse(knob, QEvent::MouseButtonPress, QPoint(40, 5));
    Mouse(knob, QEvent::MouseMove, QPoint(80, 5));
    // Checked in the middle of the drag: the label must follow the knob before the button is
    // released.
    EXPECT_EQ(bar->percentLabel()->text(),
              QString::number(WidgetLayerPanel::opacityPercent(int(std::lround(knob->model().TrackbarValue(0))))) + QStringLiteral(" %"));
    Mouse(knob, QEvent::MouseMove, QPoint(120, 5));
    Mouse(knob, QEvent::MouseButtonRelease, QPoint(120, 5));
    // Two moves and a release, but one step, so one undo takes back the whole drag.
    EXPECT_EQ(cw.Steps(), steps + 1);
    EXPECT_EQ(cw.LastCaption(), "Opacity");
    EXPECT_EQ(Layer(kDeep)->GetOpacity(), int(std::lround(knob->model().TrackbarValue(0))));

    // The dialog's percent becomes the custom entry.
    EXPECT_EQ(bar->customOpacity(), 66);
    // 150 is beyond the range and must be cut to 100, which the layer stores as 255.
    AnswerDialog<DialogLayerOpacity>(true, [](DialogLayerOpacity& d) { d.edit()->setText(QStringLiteral("150")); });
    bar->onActAlphaDialog();
    EXPECT_EQ(bar->customOpacity(), 100);
    EXPECT_EQ(Layer(kDeep)->GetOpacity(), 255);
}

// Among the layers tried here the protect box is enabled just for the plain 32-bit one. The 8-bit,
// 16-bit, text, folder and stencil layers have it disabled.
TEST_F(LayerPanelTest, CheckBoxesFollowTheLayer)
{
    WidgetLayerPanel* bar = Panel()->layerPanel();
    struct Case {
        int layer;
        bool protectEnabled;
    };
    for (const Case& c : {Case{kBack, true}, Case{kMono, false}, Case{kDeep, false}, Case{kText, false},
                          Case{kOpen, false}, Case{kStencil, false}}) {
        Doc()->SetCurrentLayer(c.layer);
        bar->updateControls();
        EXPECT_EQ(bar->protectBox()->isEnabled(), c.protectEnabled) << c.layer;
    }
    Doc()->SetCurrentLayer(kClip);
    bar->updateControls();
    EXPECT_TRUE(bar->clipBox()->isChecked());
    // click() acts like the user's click and so runs the command, with its history step; setting
    // the layer's flag directly would not test that.
    bar->clipBox()->click();
    EXPECT_FALSE(Layer(kClip)->IsClipping());
    EXPECT_EQ(cw.LastCaption(), "Clipping");
    bar->lockBox()->click();
    EXPECT_TRUE(Layer(kClip)->IsLocked());
}

// ---- Button row ----

TEST(LayerPanelButtons, EnablingWithNoCanvasOneLayerAndAFullDocument)
{
    {
        // Has a scope of its own, so that this window is gone before the next one is built.
        CommandWindow empty(false);
        WidgetLayerBottom* row = empty.window->layerPanel()->layerBottom();
        row->updatePanel();
        for (int i = 0; i < WidgetLayerBottom::kActionCount; ++i)
            EXPECT_FALSE(row->action(i)->isEnabled()) << i;
        EXPECT_TRUE(row->action(WidgetLayerBottom::kAdd8)->isVisible());
        EXPECT_TRUE(row->action(WidgetLayerBottom::kAdd1)->isVisible());
        // Merely disabled buttons stay in the bar, but this action is not in the bar at all,
        // though it can still be reached through action().
        EXPECT_FALSE(row->toolBar()->actions().contains(row->action(WidgetLayerBottom::kAddMask)));
    }
    CommandWindow cw;
    koru::CImage32 image(16, 16);
    image.Fill(0xFFFFFFFFu);
    ASSERT_TRUE(cw.canvas->setDocumentImage32(image));
    WidgetLayerBottom* row = cw.window->layerPanel()->layerBottom();
    row->updatePanel();
    EXPECT_TRUE(row->action(WidgetLayerBottom::kAdd)->isEnabled());
    // With a single layer there is nothing to merge it with, and removing it would leave the
    // document empty.
    EXPECT_FALSE(row->action(WidgetLayerBottom::kMerge)->isEnabled());
    EXPECT_FALSE(row->action(WidgetLayerBottom::kRemove)->isEnabled());
    EXPECT_TRUE(row->action(WidgetLayerBottom::kAddMask)->isEnabled());
    cw.FillLayerList();
    row->updatePanel();
    for (int i : {WidgetLayerBottom::kAdd, WidgetLayerBottom::kAdd8, WidgetLayerBottom::kAdd1,
                  WidgetLayerBottom::kAddFolder})
        EXPECT_FALSE(row->action(i)->isEnabled()) << i;
    EXPECT_TRUE(row->action(WidgetLayerBottom::kRemove)->isEnabled());
    // Goes from the full list back to one with room, so the add button must come on again. The
    // state is refreshed by hand through updatePanel.
    row->action(WidgetLayerBottom::kRemove)->trigger();
    row->updatePanel();
    EXPECT_TRUE(row->action(WidgetLayerBottom::kAdd)->isEnabled());
}

// ---- Imports ----

TEST_F(LayerPanelTest, ImportsAddLayersAndDamagedFilesChangeNothing)
{
    const QString folder = cw.dir.path();
    // Saved before any import, so the file holds the ten layers of the fixture and not the picture
    // added later.
    ASSERT_TRUE(SaveDocumentToTarget(*Doc(), folder + QStringLiteral("/other.kvp"), false));
    QImage picture(8, 6, QImage::Format_ARGB32);
    picture.fill(QColor(10, 200, 30));
    ASSERT_TRUE(picture.save(folder + QStringLiteral("/good.png")));
    List()->importFile(folder + QStringLiteral("/good.png"));
    ASSERT_EQ(Doc()->GetLayerCount(), kCount + 1);
    EXPECT_EQ(Doc()->GetCurrentLayer()->GetNameRef(), QStringLiteral("good.png"));
    uint32_t pixel = 0;
    Doc()->GetCurrentLayer()->GetTiles32().GetPixel(&pixel, 2, 2);
    // The fill colour 10, 200, 30 in hex is 0A, C8, 1E, with full alpha in front.
    EXPECT_EQ(pixel, 0xFF0AC81Eu);

    // A document file: its layers join the document as one step, which undo takes back.
    Doc()->SetCurrentLayer(Doc()->GetLayerCount() - 1);  // the open folder, at the top
    ASSERT_TRUE(Doc()->CanInsertDocument());
    const int stepsBefore = cw.Steps();
    List()->importFile(folder + QStringLiteral("/other.kvp"));
    // A lower bound: more than five layers must have come in. The exact number is left open.
    EXPECT_GT(Doc()->GetLayerCount(), kCount + 1 + 5);
    EXPECT_EQ(cw.Steps(), stepsBefore + 1);
    cw.Undo().Undo(Doc(), View());
    EXPECT_EQ(Doc()->GetLayerCount(), kCount + 1);

    // Not at the top level: refused with its message.
    Doc()->SetCurrentLayer(Doc()->GetLayerCount() - 2);  // its member
    bool refused = false;
    // The answer has to be in place before the import, which opens the message box itself; the
    // flag shows that the box really came.
    AnswerDialog<QMessageBox>(true, nullptr, &refused, TModalNeed::kRequired);
    List()->importFile(folder + QStringLiteral("/other.kvp"));
    EXPECT_TRUE(refused);
    EXPECT_EQ(Doc()->GetLayerCount(), kCount + 1);

    const int steps = cw.Steps();
    // Compared after each damaged file as well, so a failed import may not leave something pending
    // in the history either.
    const int pending = cw.Undo().GetPending();
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"/broken.png", QByteArray("\x89PNG\r\n\x1a\n broken", 16)},
        {"/broken.kvp", QByteArray("PK\x03\x04 not a document")},
    };
    for (const Case& c : cases) {
        const QString path = folder + QLatin1String(c.name);
        WriteBytes(path, c.bytes);
        bool seen = false;
        AnswerDialog<QMessageBox>(true, nullptr, &seen, TModalNeed::kRequired);
        List()->importFile(path);
        EXPECT_TRUE(seen) << c.name;
        EXPECT_EQ(Doc()->GetLayerCount(), kCount + 1) << c.name;
        EXPECT_EQ(cw.Steps(), steps) << c.name;
        EXPECT_EQ(cw.Undo().GetPending(), pending) << c.name;
    }
}

TEST_F(LayerPanelTest, DragEnterNeedsRoomAndNoVectorLayer)
{
    QMimeData data;
    // The file is never written by this test, so the answer to the drag cannot depend on what it
    // contains.
    data.setUrls({QUrl::fromLocalFile(cw.dir.path() + QStringLiteral("/a.png"))});
    auto accepted = [&] {
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Starts as refused, so that true can come just from the list's own handler.
        enter.setAccepted(false);
        QCoreApplication::sendEvent(List(), &enter);
        return enter.isAccepted();
    };
    EXPECT_TRUE(accepted());
    int index = 0;
    // Adding the layer also makes it current, and that is what turns the drag away.
    Doc()->AddVectorLayer(index, false);
    EXPECT_FALSE(accepted()) << "a vector layer is current";
    // Back to a layer that took the drag before, so the refusal below comes from the full list and
    // not from the vector layer.
    Doc()->SetCurrentLayer(kBack);
    cw.FillLayerList();
    EXPECT_FALSE(accepted()) << "no room";
}

// ---- Screenshot ----

namespace {

// Pixels of the grab within 3 of the colour in every channel.
int CountNear(const QImage& image, uint32_t colour)
{
    // The conversion to RGB32 makes a scan line readable as QRgb, whatever format the grab has.
    // The tolerance of 3 allows for small rounding differences in blending.
    int n = 0;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            n += std::abs(qRed(row[x]) - int((colour >> 16) & 0xff)) <= 3 &&
                 std::abs(qGreen(row[x]) - int((colour >> 8) & 0xff)) <= 3 &&
                 std::abs(qBlue(row[x]) - int(colour & 0xff)) <= 3;
    }
    return n;
}

// Pixels of the drop marker: the accent blue blended at any strength (far bluer than the selection tint).
int CountAccent(const QImage& image)
{
    // The limit of 110 separates the marker from the tint of a selected row: on white the tint
    // comes to red 158 and blue 249, a difference of 91, and on the dark row to 119 and 211, a
    // difference of 92.
    int n = 0;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            n += qBlue(row[x]) - qRed(row[x]) > 110;
    }
    return n;
}

// Blends channel by channel with integers that truncate, and returns an opaque colour. For red,
// white under 0x80 at alpha 196 gives 255 - 127 * 196 / 255 = 255 - 97 = 158. Alpha 0 gives the
// background, 255 the colour.
uint32_t Over(uint32_t back, uint32_t colour, int alpha)
{
    uint32_t out = 0xff000000u;
    for (int shift : {0, 8, 16}) {
        const int b = int((back >> shift) & 0xff), c = int((colour >> shift) & 0xff);
        out |= uint32_t(b + (c - b) * alpha / 255) << shift;
    }
    return out;
}

}  // namespace

// Checks the painting by counting pixels of the expected colours in a grab of the list. The limits
// lie well above zero, so stray pixels do not pass for a drawn part, and no exact layout is
// required.
TEST_F(LayerPanelTest, ScreenshotShowsRowsSelectionFramesAndFolders)
{
    cw.window->resize(1000, 800);
    // The layer dock alone beside the canvas, so that the list has its height.
    for (int i = 0; i < MainWindow::kPanelCount; ++i)
        if (i != MainWindow::kPanelLayer && cw.window->dock(i))
            cw.window->dock(i)->hide();
    cw.window->show();
    Doc()->SetCurrentLayer(kText);
    Doc()->GetLayers().SetSelected(kDeep, true);
    Doc()->GetLayers().SyncSelection();
    Panel()->updateAll();
    List()->scrollToCurrent();
    // Tells the list that the pointer is gone, so that no hover drawing is left in the grab.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(List(), &leave);
    for (bool dark : {false, true}) {
        // The style belongs to the process. After the loop it goes back to light, and the drag
        // part below is drawn in that style.
        setDarkStyle(dark);
        List()->update();
        const QImage grab = List()->grab().toImage();
        // Pictures are written just when this variable names a folder. The checks do not depend on
        // them.
        if (!qEnvironmentVariableIsEmpty("INKTHISTLE_SHOTS"))
            cw.window->grab().save(QStringLiteral("%1/layer_panel_%2.png")
                                       .arg(QString::fromLocal8Bit(qgetenv("INKTHISTLE_SHOTS")))
                                       .arg(dark ? QStringLiteral("dark") : QStringLiteral("light")));
        const uint32_t row = dark ? 0xff5c5c5cu : 0xffffffffu;
        EXPECT_GT(CountNear(grab, row), 2000) << dark;
        // The tint is not opaque, so its expected colour is worked out from the row's colour in
        // the current style.
        EXPECT_GT(CountNear(grab, Over(row, 0xff80c4f7u, 196)), 2000) << "current row tint " << dark;
        EXPECT_GT(CountNear(grab, 0xff202020u), 500) << "frames " << dark;
        EXPECT_GT(CountNear(grab, 0xfff2c96bu), 100) << "folder icon " << dark;
        EXPECT_GT(CountNear(grab, dark ? 0xff4a4747u : 0xff808080u), 1000) << "background " << dark;
    }
    setDarkStyle(false);

    // A drag shows the drop marker in the accent colour and pales the dragged rows; back at the start
    // the marker goes and the release moves nothing.
    const std::vector<QString> before = Order();
    const QPoint from(200, RowY(kDeep));
    Mouse(List(), QEvent::MouseButtonPress, from);
    EXPECT_EQ(Painter().pressedLayer, kDeep) << from.y() << " scroll " << List()->scrollBar()->value();
    // The base value: the selected rows alone must not count as accent, or the count during the
    // drag would say nothing.
    EXPECT_EQ(CountAccent(List()->grab().toImage()), 0);
    Mouse(List(), QEvent::MouseMove, QPoint(200, RowY(kOpen)), Qt::NoModifier);
    const QImage dragGrab = List()->grab().toImage();
    if (!qEnvironmentVariableIsEmpty("INKTHISTLE_SHOTS"))
        dragGrab.save(QString::fromLocal8Bit(qgetenv("INKTHISTLE_SHOTS")) + QStringLiteral("/layer_panel_drag.png"));
    EXPECT_TRUE(Painter().dragging);
    EXPECT_EQ(List()->cursor().shape(), Qt::DragMoveCursor);
    EXPECT_GT(CountAccent(dragGrab), 100);
    // The pointer has moved away and come back, so the drag must be judged by where it ends: the
    // normal cursor returns and the release changes no order.
    Mouse(List(), QEvent::MouseMove, from);
    EXPECT_EQ(List()->cursor().shape(), Qt::ArrowCursor);
    Mouse(List(), QEvent::MouseButtonRelease, from);
    EXPECT_FALSE(Painter().dragging);
    EXPECT_EQ(Order(), before);
}
