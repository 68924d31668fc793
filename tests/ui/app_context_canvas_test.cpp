/*
 * Drives canvases, transforms and view commands through the application's own entry points, with a
 * fixture standing in for the main window. The fixture fills the shared host record with callbacks
 * that read its members, so a command given through AppContext() reaches the canvas, bars and
 * answers the test has set up. Tests then compare tool state, pixels, undo positions, titles and
 * recorded callbacks. The host record outlives a test, so it is saved before the canvases exist
 * and restored after they are gone. Tests that alter the stored transform choices set them to 2
 * and 0 again themselves.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QCloseEvent>
#include <QMdiArea>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include "../fileio/icc_test_profiles.h"
#include "canvas/app_core.h"
#include "canvas/base/app_context.h"
#include "canvas/base/canvas_view.h"
#include "canvas/base/main_window_host.h"
#include "canvas/base/view_options.h"
#include "canvas/canvas_controller.h"
#include "canvas/screen_view.h"
#include "canvas/tool_controller.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/undo/undo_manager.h"
#include "fileio/base/color_manager.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/widget_transform.h"
#include "ui/widget_transform_mesh.h"
#include "ui_application.h"

namespace {

// The top byte is the alpha, fully opaque here, so a pixel that lost its ink is recognised by its
// value shifted right by 24 being 0.
constexpr uint32_t kInk = 0xFFFF0000;

// A test-made document area on a private core: the application's host record answers with its canvases
// (in creation order), a current canvas the test chooses, the two transform bars and a fixed answer to the
// close question.
struct DocumentArea : ::testing::Test {
    // Declared before the area so that it is destroyed after it; the canvases are constructed with
    // its address.
    CAppCore core;
    std::unique_ptr<QMdiArea> area;
    std::unique_ptr<WidgetTransform> freeBar;
    std::unique_ptr<WidgetTransformMesh> meshBar;
    // A copy of the whole record from before the test. The callbacks set below capture this, so
    // they must not stay in the shared record once the fixture is destroyed.
    TMainWindowHost saved;
    // Does not follow the area's active window: Add() points it at the newest canvas, and a test
    // that deletes that canvas must redirect it.
    WidgetCanvas* current = nullptr;
    // 0 is Yes, 1 is No and 2 is Cancel, as the cases of the close test show; the default
    // therefore keeps a window open.
    int closeAnswer = 2;
    // Counts askYesNoCancel only. The host's separate ask callback is installed, and counted, by
    // the test that needs it.
    int questions = 0;
    std::vector<int> refreshes;

    void SetUp() override
    {
        // Comes first because Qt widgets cannot be constructed before the application object
        // exists.
        UiTestApplication();
        area = std::make_unique<QMdiArea>();
        freeBar = std::make_unique<WidgetTransform>();
        meshBar = std::make_unique<WidgetTransformMesh>();
        // Both bars start hidden, so a later visible bar can only be the result of a transform
        // command.
        freeBar->hide();
        meshBar->hide();
        saved = MainWindowHost();
        TMainWindowHost& host = MainWindowHost();
        // Starts from a default record, so callbacks installed earlier cannot answer for this
        // fixture.
        host = TMainWindowHost();
        host.canvasList = [this] {
            std::vector<TCanvasRecord*> list;
            // Qt lists subwindows in creation order by default, so activating one does not reorder
            // the result. The cast skips subwindows that hold something other than a canvas.
            for (QMdiSubWindow* sub : area->subWindowList())
                if (auto* canvas = dynamic_cast<WidgetCanvas*>(sub->widget()))
                    list.push_back(&canvas->GetRecord());
            return list;
        };
        // Answers null while no canvas is chosen, which is the state that the "no canvas" checks
        // rely on.
        host.currentCanvas = [this]() -> TCanvasRecord* { return current ? &current->GetRecord() : nullptr; };
        host.transformBar = [this]() -> CTransformFreeBarControls* { return freeBar.get(); };
        host.transformMeshBar = [this]() -> CTransformMeshBarControls* { return meshBar.get(); };
        host.askYesNoCancel = [this](const QString&) {
            ++questions;
            return closeAnswer;
        };
        host.mangaUpdate = [this](int flags) { refreshes.push_back(flags); };
        AppContext().showFullPath = false;
    }

    void TearDown() override
    {
        // Cleared before the deletions, so that a host call made while a canvas is being destroyed
        // cannot be handed that canvas.
        current = nullptr;
        // The list is returned by value, so deleting its subwindows inside the loop does not
        // disturb the iteration.
        for (QMdiSubWindow* sub : area->subWindowList()) {
            if (auto* canvas = dynamic_cast<WidgetCanvas*>(sub->widget()))
                canvas->GetRecord().unsaved = false;
            // The canvas is a child of its subwindow, so Qt destroys it along with this delete.
            delete sub;
        }
        area.reset();
        // Restored only after the canvases and the area are gone, so that host calls made during
        // their destruction still reach the fixture.
        MainWindowHost() = saved;
        AppContext().showFullPath = false;
    }

    // A new canvas (its own document, or a second view of holder) in the area, named name.
    WidgetCanvas* Add(const QString& name, TDocumentHolder* holder = nullptr)
    {
        auto* canvas = holder ? new WidgetCanvas(&core, holder) : new WidgetCanvas(&core);
        EXPECT_TRUE(canvas->IsReady());
        canvas->resize(200, 150);
        // The area wraps the canvas in a subwindow that becomes its parent, so callers must not
        // delete the returned pointer themselves.
        area->addSubWindow(canvas);
        // For a second view the name is ignored: the document is shared, and setting it would
        // rename the first view's document too.
        if (!holder)
            canvas->GetController()->GetDocument()->SetName(name);
        current = canvas;
        return canvas;
    }

    static CDocument& Doc(WidgetCanvas* canvas) { return *canvas->GetController()->GetDocument(); }
    // Precondition: the canvas's view must be a CScreenView, because the cast result is
    // dereferenced directly.
    static CScreenView& View(WidgetCanvas* canvas)
    {
        return *dynamic_cast<CScreenView*>(canvas->GetController()->GetView());
    }
    // Reads the 32-bit tiles of the current layer in document coordinates, so it only means
    // something while a 32-bit layer is current.
    static uint32_t Pixel(WidgetCanvas* canvas, int x, int y)
    {
        uint32_t v = 0;
        Doc(canvas).GetCurrentLayer()->GetTiles32().GetPixel(&v, x, y);
        return v;
    }
    // A 64 x 48 document with an 8 x 8 square of ink at (8, 8).
    static void FillSquare(WidgetCanvas* canvas)
    {
        koru::CImage32 image(64, 48);
        image.Fill(0);
        // Covers x and y from 8 to 15. The tests probe (10, 10), which is inside, and (30, 10),
        // which gets ink only after a move by 20 puts the square at x 28 to 35.
        image.FillRect(8, 8, 8, 8, kInk);
        EXPECT_TRUE(canvas->setDocumentImage32(image));
    }
};

TEST_F(DocumentArea, CanvasesAreListedInCreationOrderAndFoundByExactPath)
{
    EXPECT_FALSE(AppContext().hasCanvas());
    EXPECT_EQ(AppContext().findCanvasWindow(QStringLiteral("/a.kvp")), nullptr);
    WidgetCanvas* a = Add(QStringLiteral("/tmp/a.kvp"));
    WidgetCanvas* b = Add(QStringLiteral("/tmp/b.kvp"));
    // Deliberately repeats the first canvas's path with a separate document, so the lookup below
    // has two candidates.
    WidgetCanvas* c = Add(QStringLiteral("/tmp/a.kvp"));
    // Makes the activation order differ from the creation order, so a list built from the former
    // would fail the checks below.
    area->setActiveSubWindow(area->subWindowList().front());

    const std::vector<TCanvasRecord*> list = AppContext().canvasList();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], &a->GetRecord());
    EXPECT_EQ(list[1], &b->GetRecord());
    EXPECT_EQ(list[2], &c->GetRecord());
    EXPECT_TRUE(AppContext().hasCanvas());
    // The first match wins; the comparison is exact and case-sensitive.
    EXPECT_EQ(AppContext().findCanvasWindow(QStringLiteral("/tmp/a.kvp")), &a->GetRecord());
    EXPECT_EQ(AppContext().findCanvasWindow(QStringLiteral("/tmp/b.kvp")), &b->GetRecord());
    EXPECT_EQ(AppContext().findCanvasWindow(QStringLiteral("/tmp/A.kvp")), nullptr);
    EXPECT_EQ(AppContext().findCanvasWindow(QStringLiteral("a.kvp")), nullptr);
}

TEST_F(DocumentArea, TitlesFollowFullPathViewCountAndColourProfile)
{
    WidgetCanvas* named = Add(QStringLiteral("/work/pics/cat.kvp"));
    WidgetCanvas* untitled = Add(QStringLiteral("Untitled"));
    // A second view of the untitled document.
    WidgetCanvas* second = Add(QString(), untitled->GetRecord().holder);
    // Views are counted per document: three windows are open, but only two of them share this one.
    EXPECT_EQ(core.GetViewCount(&Doc(untitled)), 2);
    EXPECT_EQ(core.GetViewCount(&Doc(named)), 1);

    struct Case {
        bool fullPath;
        QString named, untitled, second;
    };
    // The full path follows the file name only when the name has a folder part, so "Untitled" is
    // the same in both rows. The number appears only where a document has more than one view.
    const Case cases[] = {
        {false, "cat.kvp", "Untitled #1", "Untitled #2"},
        {true, "cat.kvp - /work/pics/cat.kvp", "Untitled #1", "Untitled #2"},
    };
    for (const Case& c : cases) {
        AppContext().showFullPath = c.fullPath;
        for (WidgetCanvas* canvas : {named, untitled, second})
            canvas->updateTitle();
        EXPECT_EQ(named->windowTitle(), c.named) << c.fullPath;
        EXPECT_EQ(untitled->windowTitle(), c.untitled) << c.fullPath;
        EXPECT_EQ(second->windowTitle(), c.second) << c.fullPath;
    }

    // Colour management with an RGB profile adds its name; the soft proof shows the CMYK profile.
    AppContext().showFullPath = false;
    CColorManager& cm = *Doc(named).GetColorManager();
    // The expected name is read back from the manager below instead of being written out, so the
    // test does not depend on the profile's description.
    QByteArray rgb = icc_test::SrgbProfile();
    ASSERT_TRUE(cm.LoadRgbProfile(rgb.constData(), rgb.size()));
    const QString rgbName = QString::fromStdString(cm.GetRgbProfileName());
    named->updateTitle();
    EXPECT_EQ(named->windowTitle(), QStringLiteral("cat.kvp")) << "colour management off";
    cm.SetEnabled(true);
    named->updateTitle();
    EXPECT_EQ(named->windowTitle(), QStringLiteral("cat.kvp < ") + rgbName + QStringLiteral(" >"));
    cm.SetCmykView(true);  // no CMYK profile: the RGB one stays
    named->updateTitle();
    EXPECT_EQ(named->windowTitle(), QStringLiteral("cat.kvp < ") + rgbName + QStringLiteral(" >"));
    cm.SetEnabled(false);
    cm.SetCmykView(false);

    // Closing the second view leaves one window: no number.
    delete area->subWindowList().back();
    // The deleted canvas was the last one added, which current still pointed at, so it must be
    // redirected before the host is asked for it again.
    current = untitled;
    untitled->updateTitle();
    EXPECT_EQ(untitled->windowTitle(), QStringLiteral("Untitled"));
}

TEST_F(DocumentArea, FreeTransformStartsAppliesWithUndoAndUndoesOnARealDocument)
{
    WidgetCanvas* canvas = Add(QStringLiteral("Untitled"));
    FillSquare(canvas);
    ASSERT_EQ(Pixel(canvas, 10, 10), kInk);
    CUndoManager& undo = *canvas->GetRecord().holder->undo;
    // Later positions are compared with this one, so steps recorded during the setup do not
    // matter.
    const int before = undo.GetPosition();
    // Both values differ from the 2 and 0 restored at the end, so the bar can only show 1 and 1 by
    // taking them from the stored choices.
    AppContext().transformFilter = 1;
    AppContext().transformAnchor = 1;

    ASSERT_TRUE(AppContext().transformSelection(0));
    CTransformTool& tool = View(canvas).GetTransformTool();
    ASSERT_TRUE(tool.IsActive());
    EXPECT_TRUE(tool.IsFree());
    EXPECT_TRUE(freeBar->isBarVisible());
    EXPECT_FALSE(meshBar->isBarVisible());
    EXPECT_EQ(freeBar->interpolation(), 1);
    EXPECT_EQ(freeBar->anchor(), 1);
    EXPECT_TRUE(freeBar->filterBox()->isEnabled()) << "a 32-bit layer is interpolated";
    EXPECT_FALSE(tool.IsFixCenter());
    EXPECT_EQ(View(canvas).GetCompositor().interpolationMode, 1u);
    EXPECT_EQ(freeBar->angleLabel()->text(), QStringLiteral("0 Degree"));

    // Gives the transform something to apply; an unchanged one ends without an undo step, as the
    // next test shows.
    tool.SetOffsetX(20.0);
    // The second command applies the active transform.
    ASSERT_TRUE(AppContext().transformSelection(0));
    EXPECT_FALSE(tool.IsActive());
    EXPECT_FALSE(freeBar->isBarVisible());
    EXPECT_EQ(undo.GetPosition(), before + 1);
    EXPECT_EQ(Pixel(canvas, 30, 10), kInk);
    // Only the alpha is compared, since the colour bytes of an emptied pixel are irrelevant.
    EXPECT_EQ(Pixel(canvas, 10, 10) >> 24, 0u);

    // Undo goes through the tool controller, as a user's command would, and must bring back both
    // the old place and the emptied new one.
    canvas->GetController()->GetToolController()->Undo();
    EXPECT_EQ(Pixel(canvas, 10, 10), kInk);
    EXPECT_EQ(Pixel(canvas, 30, 10) >> 24, 0u);
    AppContext().transformFilter = 2;
    AppContext().transformAnchor = 0;
}

TEST_F(DocumentArea, TransformsEndWithoutChangesAndTheMeshTakesTheBarsDivisions)
{
    EXPECT_FALSE(AppContext().transformSelection(0)) << "no canvas";
    EXPECT_FALSE(AppContext().applyTransform());
    // Has no result to check; the point is that it returns normally when there is no canvas.
    endCanvasTransform();

    WidgetCanvas* canvas = Add(QStringLiteral("Untitled"));
    FillSquare(canvas);
    CUndoManager& undo = *canvas->GetRecord().holder->undo;
    const int before = undo.GetPosition();
    CTransformTool& tool = View(canvas).GetTransformTool();

    // Cancelled: the pixels go back and nothing is recorded.
    ASSERT_TRUE(AppContext().startTransform(2));
    EXPECT_TRUE(tool.IsDistort());
    // Moves a corner first, so that ending the transform has a real change to discard.
    tool.GetCorner(1)->x += 30.0;
    endCanvasTransform();
    EXPECT_FALSE(tool.IsActive());
    EXPECT_FALSE(freeBar->isBarVisible());
    EXPECT_EQ(Pixel(canvas, 10, 10), kInk);
    EXPECT_EQ(undo.GetPosition(), before);

    // Unchanged: applyTransform ends it, false, no step.
    ASSERT_TRUE(AppContext().startTransform(0));
    EXPECT_FALSE(AppContext().applyTransform());
    EXPECT_FALSE(tool.IsActive());
    EXPECT_EQ(undo.GetPosition(), before);

    // The mesh: untouched boxes give 5 x 5 points; "1" column beside "1" row turns the rows to "2".
    ASSERT_TRUE(AppContext().transformSelection(1));
    EXPECT_TRUE(tool.IsMesh());
    EXPECT_EQ(tool.GetMeshColumns(), 5);
    EXPECT_EQ(tool.GetMeshRows(), 5);
    EXPECT_TRUE(meshBar->isBarVisible());
    EXPECT_FALSE(freeBar->isBarVisible());
    // The order matters: the rows go to "1" first, and choosing "1" column then pushes the row box
    // on to index 1. Points number one more than divisions, so 1 column gives 2 points and 2 rows
    // give 3.
    meshBar->rowBox()->setCurrentIndex(0);
    meshBar->columnBox()->setCurrentIndex(0);
    EXPECT_EQ(meshBar->rowBox()->currentIndex(), 1);
    EXPECT_EQ(tool.GetMeshColumns(), 2);
    EXPECT_EQ(tool.GetMeshRows(), 3);
    // Cancelling from the bar's own button must restore the pixels just as endCanvasTransform()
    // does.
    meshBar->onButtonCancel();
    EXPECT_FALSE(tool.IsActive());
    EXPECT_FALSE(meshBar->isBarVisible());
    EXPECT_EQ(Pixel(canvas, 10, 10), kInk);
}

TEST_F(DocumentArea, TransformBarSlotsChangeTheCurrentTransformAndTheStoredChoices)
{
    // Nothing to transform on an empty canvas.
    WidgetCanvas* empty = Add(QStringLiteral("Untitled"));
    EXPECT_FALSE(AppContext().transformSelection(0));
    EXPECT_FALSE(View(empty).GetTransformTool().IsActive());

    // Add() makes this canvas current, so the bar's slots below act on it and no longer on the
    // empty one.
    WidgetCanvas* canvas = Add(QStringLiteral("Untitled"));
    FillSquare(canvas);
    ASSERT_TRUE(AppContext().startTransform(0));
    CTransformTool& tool = View(canvas).GetTransformTool();
    // One slot call must update two places, the stored choice and the running tool: anchor 1
    // releases the fixed centre and anchor 0 fixes it again.
    freeBar->onAnchorSelect(1);
    EXPECT_EQ(AppContext().transformAnchor, 1);
    EXPECT_FALSE(tool.IsFixCenter());
    freeBar->onAnchorSelect(0);
    EXPECT_TRUE(tool.IsFixCenter());
    // The choice reaches the compositor at once, while the transform is still running, and not
    // only when it is applied.
    freeBar->onFilterSelect(0);
    EXPECT_EQ(AppContext().transformFilter, 0);
    EXPECT_EQ(View(canvas).GetCompositor().interpolationMode, 0u);
    freeBar->onFlip(false);
    EXPECT_TRUE(tool.IsFlipped());
    // Setting the bar's state is not enough; onPersp() is what carries it over to the tool.
    freeBar->setPerspective(false);
    freeBar->onPersp();
    EXPECT_FALSE(tool.IsPerspective());
    // The angle is set on the tool directly, behind the bar's back, so the label has to be
    // refreshed explicitly.
    tool.SetAngle(M_PI / 2);
    freeBar->updateAngleLabel();
    EXPECT_EQ(freeBar->angleLabel()->text(), QStringLiteral("90 Degree"));
    // OK applies (the flip is a change) with the bar's interpolation, in one step.
    const int before = canvas->GetRecord().holder->undo->GetPosition();
    freeBar->onButtonOk();
    EXPECT_FALSE(tool.IsActive());
    EXPECT_EQ(canvas->GetRecord().holder->undo->GetPosition(), before + 1);
    AppContext().transformFilter = 2;
    AppContext().transformAnchor = 0;
    tool.SetPerspective(true);
}

// The interpolation box is offered only for the kinds that are resampled: 32-bit, 8-bit and folders.
TEST_F(DocumentArea, TransformFilterBoxFollowsTheLayerKind)
{
    WidgetCanvas* canvas = Add(QStringLiteral("Untitled"));
    FillSquare(canvas);
    CDocument& doc = Doc(canvas);
    // Passed in as the position and updated by AddLayer1bpp to that of the new layer; the original
    // 32-bit layer remains at 0, which the second half selects.
    int index = 0;
    CLayer* bits = doc.AddLayer1bpp(index, false);
    ASSERT_NE(bits, nullptr);
    // Without ink there would be nothing to transform and startTransform would refuse, as it does
    // for an empty canvas.
    bits->GetTiles1().FillRect1(4, 4, 10, 10, 1);
    doc.SetCurrentLayer(index);
    ASSERT_TRUE(AppContext().startTransform(0));
    EXPECT_FALSE(freeBar->filterBox()->isEnabled());
    // Ended before the current layer changes, so that the next start builds a fresh transform for
    // the other kind.
    endCanvasTransform();
    doc.SetCurrentLayer(0);
    ASSERT_TRUE(AppContext().startTransform(0));
    EXPECT_TRUE(freeBar->filterBox()->isEnabled());
    endCanvasTransform();
}

TEST_F(DocumentArea, AppliedToHiddenLayersOnlyWhenTheUserAgrees)
{
    WidgetCanvas* canvas = Add(QStringLiteral("Untitled"));
    FillSquare(canvas);
    CDocument& doc = Doc(canvas);
    doc.GetCurrentLayer()->SetVisible(false);
    // The refusal must come first: it leaves the square in place at x 8 to 15, so the agreed pass
    // moves it from there to 28 to 35 and the probe at x 30 finds ink.
    for (bool agree : {false, true}) {
        int asked = 0;
        // Captures this pass's locals by reference, so it is replaced in each pass and must not be
        // called after the loop.
        MainWindowHost().ask = [&](const QString&) {
            ++asked;
            return agree;
        };
        ASSERT_TRUE(AppContext().startTransform(0));
        View(canvas).GetTransformTool().SetOffsetX(20.0);
        // True in both passes: refusing leaves the hidden layer's pixels alone but does not make
        // the command fail.
        EXPECT_TRUE(AppContext().applyTransform());
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(Pixel(canvas, agree ? 30 : 10, 10), kInk) << agree;
    }
}

TEST_F(DocumentArea, DocumentSetUpFromImagesAndTilesOfEachDepth)
{
    WidgetCanvas* canvas = Add(QStringLiteral("Untitled"));
    koru::CImage8 grey(40, 30);
    EXPECT_TRUE(canvas->setDocumentImage8(grey));
    EXPECT_EQ(Doc(canvas).GetCurrentLayer()->GetKind(), kLayer8bpp);
    // A width of 33 is no multiple of 8, so a document that took a width rounded up to whole bytes
    // would be caught.
    koru::CImage1 bits(33, 17);
    EXPECT_TRUE(canvas->setDocumentImage1(bits));
    EXPECT_EQ(Doc(canvas).GetCurrentLayer()->GetKind(), kLayer1bpp);
    EXPECT_EQ(Doc(canvas).GetWidth(), 33);

    koru::CImageTile64 deep;
    ASSERT_TRUE(deep.Resize(130, 129));
    canvas->setDocumentTiles64(deep);
    EXPECT_EQ(Doc(canvas).GetCurrentLayer()->GetKind(), kLayer64bpp);
    EXPECT_EQ(Doc(canvas).GetWidth(), 130);
    EXPECT_EQ(Doc(canvas).GetHeight(), 129);
    // The document was replaced three times on the same canvas, and the tool controller must still
    // be bound to that canvas.
    EXPECT_EQ(canvas->GetController()->GetToolController()->GetCanvasWindow(), canvas);
}

TEST_F(DocumentArea, ViewCommandsZoomRotateAndFlipThroughTheNavigator)
{
    WidgetCanvas* canvas = Add(QStringLiteral("Untitled"));
    FillSquare(canvas);
    // A reference, so each check below reads the live transform; the commands must change this
    // object and not replace it.
    const CViewTransform& t = canvas->GetController()->GetView()->GetTransform();
    canvas->zoom200();
    EXPECT_DOUBLE_EQ(t.GetZoom(), 2.0);
    canvas->zoom100();
    EXPECT_DOUBLE_EQ(t.GetZoom(), 1.0);
    canvas->zoomIn();
    EXPECT_GT(t.GetZoom(), 1.0);
    // One step out must exactly cancel one step in, starting from 1.0.
    canvas->zoomOut();
    EXPECT_DOUBLE_EQ(t.GetZoom(), 1.0);

    core.GetViewOptions().rotationStep = 30;
    const double degree = M_PI / 180.0;
    canvas->rotateViewLeft();
    EXPECT_NEAR(t.GetAngle(), 30 * degree, 1e-9);
    // From 30 degrees the two turns lead to 0 and then to -30, which is stored as 330.
    canvas->rotateViewRight();
    canvas->rotateViewRight();
    EXPECT_NEAR(t.GetAngle(), 330 * degree, 1e-9);
    canvas->flipView();
    EXPECT_TRUE(t.IsMirroredX());
    canvas->rotateViewLeft();  // mirrored: the other way
    EXPECT_NEAR(t.GetAngle(), 300 * degree, 1e-9);
    canvas->resetViewRotation();
    EXPECT_FALSE(t.IsMirroredX());
    EXPECT_EQ(t.GetAngle(), 0.0);
    // Only the first and last flags are fixed, for the zoom and the rotation reset; the number of
    // refreshes in between is left open.
    ASSERT_GE(refreshes.size(), 4u);
    EXPECT_EQ(refreshes[0], 0x14);
    EXPECT_EQ(refreshes.back(), 0x20);
}

TEST_F(DocumentArea, CloseAsksWhileUnsavedAndCancelKeepsTheWindow)
{
    WidgetCanvas* canvas = Add(QStringLiteral("Untitled"));
    struct Case {
        bool unsaved;
        int answer;
        bool accepted;
        int questions;
    };
    const Case cases[] = {
        {false, 2, true, 0},  // nothing to lose: no question
        {true, 2, false, 1},  // Cancel
        {true, 1, true, 1},   // No: discard
        {true, 0, true, 1},   // Yes: saved to the document's path
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("saved.kvp"));
    // A complete path in the temporary folder, so answering Yes can save without needing a file
    // name from the user.
    Doc(canvas).SetName(path);
    for (const Case& c : cases) {
        questions = 0;
        closeAnswer = c.answer;
        // Set afresh in each pass, because an earlier answer may have changed it.
        canvas->GetRecord().unsaved = c.unsaved;
        QCloseEvent event;
        // Sent straight to the canvas instead of closing its window, so an accepted event does not
        // remove it and one canvas serves all four cases.
        QCoreApplication::sendEvent(canvas, &event);
        EXPECT_EQ(event.isAccepted(), c.accepted) << c.unsaved << c.answer;
        EXPECT_EQ(questions, c.questions);
    }
    // These look at what the last pass left behind, so the Yes case has to stay at the end of the
    // table.
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_FALSE(canvas->GetRecord().unsaved);
}

TEST(TransformBar, AngleTextIsSignedAndCutToOneDecimal)
{
    struct Case {
        double degrees;
        QString text;
    };
    // Angles above 180 are shown as negative, so 190 gives 190 - 360 = -170. Digits are dropped,
    // not rounded: 45.06 gives 45. 359.95 becomes -0.05, which is cut to 0 and shown without a
    // minus sign.
    const Case cases[] = {{0.0, "0 Degree"}, {45.06, "45 Degree"}, {90.25, "90.2 Degree"},
                          {190.0, "-170 Degree"}, {359.95, "0 Degree"},
                          {350.0, "-10 Degree"},  {12.345, "12.3 Degree"}, {-0.05, "0 Degree"}};
    for (const Case& c : cases)
        EXPECT_EQ(TransformAngleText(c.degrees * M_PI / 180.0), c.text) << c.degrees;
}

}  // namespace
