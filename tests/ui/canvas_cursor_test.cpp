/*
 * Checks the mapping from canvas cursor ids to Qt cursors in two halves: ids that become a
 * standard Qt shape, and ids that become a bitmap loaded from the resources. For the second half
 * the tests follow the same chain as the lookup, from id to picture name, to resource path, to
 * pixmap, to finished cursor. Handedness and double size are varied along the way, because they
 * decide the file chosen and the hot spot.
 */
#include <gtest/gtest.h>

#include <QPixmap>

#include "canvas/cursor_id.h"
#include "ui/canvas/canvas_cursor.h"
#include "ui_application.h"

namespace {

// Cursor pixmaps need a GUI application; the offscreen platform serves.
struct CanvasCursor : ::testing::Test {
    // Runs once before the first test of the suite, since a QPixmap can't be built before the GUI
    // application exists.
    static void SetUpTestSuite() { UiTestApplication(); }
};

}  // namespace

TEST_F(CanvasCursor, IdsMapToQtShapes)
{
    // The direction matters for kCursorSizeByHandle: 1 and 5 are vertical, 3 is horizontal, 0 and
    // 4 share one diagonal and 6 takes the other.
    const struct {
        int id, direction;
        Qt::CursorShape shape;
    } cases[] = {
        {kCursorArrow, 0, Qt::ArrowCursor},         {kCursorBusy, 0, Qt::ArrowCursor},
        {kCursorMeasure, 0, Qt::ArrowCursor},       {kCursorBrush16, 0, Qt::ArrowCursor},
        {kCursorPath, 0, Qt::ArrowCursor},          {kCursorMoveSelectionCtrl, 0, Qt::ArrowCursor},
        {kCursorForbidden, 0, Qt::ForbiddenCursor}, {kCursorIBeam, 0, Qt::IBeamCursor},
        {kCursorHandOpen, 0, Qt::OpenHandCursor},   {kCursorHandClosed, 0, Qt::ClosedHandCursor},
        {kCursorSizeAll, 0, Qt::SizeAllCursor},     {kCursorSizeHor, 0, Qt::SizeHorCursor},
        {kCursorSizeVer, 0, Qt::SizeVerCursor},     {kCursorSizeByHandle, 1, Qt::SizeVerCursor},
        {kCursorSizeByHandle, 5, Qt::SizeVerCursor}, {kCursorSizeByHandle, 3, Qt::SizeHorCursor},
        {kCursorSizeByHandle, 6, Qt::SizeBDiagCursor}, {kCursorSizeByHandle, 4, Qt::SizeFDiagCursor},
        {kCursorSizeByHandle, 0, Qt::SizeFDiagCursor},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CanvasCursorForId(c.id, c.direction).shape(), c.shape) << c.id << " " << c.direction;
}

TEST_F(CanvasCursor, EveryImageIdLoadsItsPictureInEachVariant)
{
    const int ids[] = {3, 4, 5, 7, 8, 9, 11, 12, 13, 14, 15, 16, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29,
                       30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 45, 46, 58};
    for (int id : ids) {
        const QString name = CanvasCursorImageName(id);
        // Stops the test here, because the path built from an empty name would tell nothing about
        // the picture.
        ASSERT_FALSE(name.isEmpty()) << id;
        for (bool right : {true, false})
            for (bool x2 : {false, true}) {
                // A missing resource gives a null pixmap of width 0, so the width check also
                // proves that the file was found.
                const QPixmap pixmap(CanvasCursorImagePath(name, right, x2));
                EXPECT_EQ(pixmap.width(), x2 ? 64 : 32) << id << " " << right << x2;
                const QCursor cursor = CanvasCursorForId(id, 0, right, x2);
                EXPECT_EQ(cursor.shape(), Qt::BitmapCursor) << id;
            }
    }
    EXPECT_EQ(CanvasCursorImageName(kCursorWand + 2), QStringLiteral("cursor_wand_minus"));
    // Handedness changes the file only for some pictures: the left-handed brush gets the inv_
    // prefix, the left-handed bucket keeps its plain name.
    EXPECT_EQ(CanvasCursorImagePath("cursor_brush", false, true), ":/images_cursor/inv_cursor_brush_x2.png");
    EXPECT_EQ(CanvasCursorImagePath("cursor_bucket", false, false), ":/images_cursor/cursor_bucket.png");
    // The left-handed pen has its tip on the other side.
    EXPECT_EQ(CanvasCursorForId(kCursorBrush, 0, false).hotSpot(), QPoint(30, 1));
    // Hot spots scale with the picture: a tip at (1, 1) in 32 pixels becomes (2, 2) in 64. Its
    // mirror image is x = 31 - 1 = 30, the left-handed value above.
    EXPECT_EQ(CanvasCursorForId(kCursorBrush, 0, true, true).hotSpot(), QPoint(2, 2));
    // The object-move picture is in the set though no id selects it; a name outside the set is the arrow.
    const QCursor material = CanvasCursorForImage("cursor_material_move", true, true);
    EXPECT_EQ(material.shape(), Qt::BitmapCursor);
    EXPECT_EQ(material.hotSpot(), QPoint(14, 14));
    EXPECT_EQ(CanvasCursorForImage("cursor_none").shape(), Qt::ArrowCursor);
}
