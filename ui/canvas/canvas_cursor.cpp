/*
 * Turns a cursor id or an image name into a QCursor. CanvasCursorForId answers some ids with a
 * standard Qt shape and sends the rest through FindImage to ImageCursor, which builds the resource
 * path, loads the pixmap and places the hot spot; CanvasCursorForImage joins at the same point by
 * name. One table holds the names and hot spots, and a cursor it lacks or whose image cannot be
 * loaded ends as the arrow. The pixmap cache is an unlocked static, so calls belong on the
 * user-interface thread.
 */
#include "ui/canvas/canvas_cursor.h"

#include <QHash>
#include <QPixmap>

#include "canvas/cursor_id.h"

// Outside any namespace, as the resource initialiser must be.
static void InitCursorResource() { Q_INIT_RESOURCE(cursors); }

namespace {

// Hot spots are those of the right-handed, single-size image. ImageCursor derives the mirrored and
// doubled positions, so a row needs just this one pair.
struct TCursorImage {
    int id;
    const char* name;
    int hotX, hotY;  // in the 32-pixel image
};

// The ids 23..41 follow their family's first id in the order plain, plus, minus, and.
const TCursorImage kImages[] = {
    {kCursorEraser, "cursor_eraser", 1, 8},       {kCursorMove, "cursor_move", 15, 15},
    {kCursorRotate, "cursor_rot", 15, 15},        {kCursorDivide, "cursor_div", 15, 15},
    {kCursorBucket, "cursor_bucket", 0, 0},       {kCursorSpoit, "cursor_spoit", 0, 31},
    {kCursorGradation, "cursor_grad", 4, 4},      {kCursorCross, "cursor_cross", 15, 15},
    {kCursorBrush, "cursor_brush", 1, 1},         {kCursorBrushStraight, "cursor_brush_str", 1, 1},
    {kCursorBrushSnap, "cursor_brush_str", 1, 1}, {kCursorBrushDisabled, "cursor_brush_dis", 1, 1},
    {kCursorZoomIn, "cursor_zoomin", 12, 12},     {kCursorZoomOut, "cursor_zoomout", 12, 12},
    {kCursorSelect, "cursor_select", 5, 5},       {kCursorSelectMove, "cursor_select_move", 5, 5},
    {23, "cursor_select_plus", 5, 5},             {24, "cursor_select_minus", 5, 5},
    {25, "cursor_select_and", 5, 5},              {kCursorWand, "cursor_wand", 5, 5},
    {27, "cursor_wand_plus", 5, 5},               {28, "cursor_wand_minus", 5, 5},
    {29, "cursor_wand_and", 5, 5},                {kCursorLasso, "cursor_srope", 5, 5},
    {31, "cursor_srope_plus", 5, 5},              {32, "cursor_srope_minus", 5, 5},
    {33, "cursor_srope_and", 5, 5},               {kCursorPolygon, "cursor_spolygon", 5, 5},
    {35, "cursor_spolygon_plus", 5, 5},           {36, "cursor_spolygon_minus", 5, 5},
    {37, "cursor_spolygon_and", 5, 5},            {kCursorEllipse, "cursor_sellipse", 5, 5},
    {39, "cursor_sellipse_plus", 5, 5},           {40, "cursor_sellipse_minus", 5, 5},
    {41, "cursor_sellipse_and", 5, 5},            {kCursorMoveGroup, "cursor_move", 15, 15},
    {kCursorMoveSelection, "cursor_moveselect", 15, 15}, {kCursorLayerPick, "cursor_layer", 0, 0},
    // Loaded with the set; no id selects it.
    {-1, "cursor_material_move", 7, 7},
};

// The pen-shaped cursors, drawn mirrored for the left hand.
bool HasLeftHandedImage(const QString& name)
{
    // The list steers both the "inv_" path and the mirrored hot spot. A name added here needs its
    // "inv_" images in the resources, or left-handed users get the arrow.
    return name == QLatin1String("cursor_brush") || name == QLatin1String("cursor_brush_str") ||
           name == QLatin1String("cursor_brush_dis") || name == QLatin1String("cursor_eraser");
}

const TCursorImage* FindImage(int id)
{
    // The id >= 0 test keeps an id of -1 from matching the row that is reachable by name only.
    for (const TCursorImage& image : kImages)
        if (image.id == id && id >= 0)
            return &image;
    return nullptr;
}

const TCursorImage* FindImage(const QString& name)
{
    // The first match wins. "cursor_move" and "cursor_brush_str" each stand in two rows, but with
    // equal hot spots, so either row gives the same cursor.
    for (const TCursorImage& image : kImages)
        if (name == QLatin1String(image.name))
            return &image;
    return nullptr;
}

QCursor ImageCursor(const TCursorImage* image, bool rightHanded, bool doubleSize)
{
    if (!image)
        return QCursor(Qt::ArrowCursor);
    // The static's initialiser registers the resources once, before the first pixmap is read from
    // them.
    static const bool resources = (InitCursorResource(), true);
    (void)resources;
    const QString name = QString::fromLatin1(image->name);
    const QString path = CanvasCursorImagePath(name, rightHanded, doubleSize);
    static QHash<QString, QPixmap> cache;
    // A failed load is cached too: its null pixmap stays under the path and gives the arrow on
    // later calls without another read.
    auto it = cache.find(path);
    if (it == cache.end())
        it = cache.insert(path, QPixmap(path));
    if (it->isNull())
        return QCursor(Qt::ArrowCursor);
    const int scale = doubleSize ? 2 : 1;
    const bool mirrored = !rightHanded && HasLeftHandedImage(name);
    // Mirroring a 32-pixel image moves column x to 31 - x, and the doubling comes after it. The
    // eraser's (1, 8) becomes (30, 8) for the left hand and (60, 16) at double size.
    const int hotX = mirrored ? 31 - image->hotX : image->hotX;
    return QCursor(*it, hotX * scale, image->hotY * scale);
}

Qt::CursorShape HandleShape(int direction)
{
    // Directions 0 and 4 share the default with values outside 0..7, so an unexpected direction
    // still gives a resize shape.
    switch (direction) {
    case 1:
    case 5:
        return Qt::SizeVerCursor;
    case 3:
    case 7:
        return Qt::SizeHorCursor;
    case 2:
    case 6:
        return Qt::SizeBDiagCursor;
    default:
        return Qt::SizeFDiagCursor;
    }
}

}  // namespace

QString CanvasCursorImageName(int id)
{
    const TCursorImage* image = FindImage(id);
    return image ? QString::fromLatin1(image->name) : QString();
}

QString CanvasCursorImagePath(const QString& name, bool rightHanded, bool doubleSize)
{
    QString file = name;
    // The list is asked with the bare name, before anything is added to it. "cursor_brush" for the
    // left hand at double size gives ":/images_cursor/inv_cursor_brush_x2.png".
    if (!rightHanded && HasLeftHandedImage(name))
        file.prepend(QLatin1String("inv_"));
    if (doubleSize)
        file += QLatin1String("_x2");
    return QStringLiteral(":/images_cursor/") + file + QLatin1String(".png");
}

QCursor CanvasCursorForId(int id, int handleDirection, bool rightHanded, bool doubleSize)
{
    switch (id) {
    case kCursorForbidden:
        return QCursor(Qt::ForbiddenCursor);
    case kCursorIBeam:
        return QCursor(Qt::IBeamCursor);
    case kCursorHandOpen:
        return QCursor(Qt::OpenHandCursor);
    case kCursorHandClosed:
        return QCursor(Qt::ClosedHandCursor);
    case kCursorSizeAll:
        return QCursor(Qt::SizeAllCursor);
    case kCursorSizeHor:
        return QCursor(Qt::SizeHorCursor);
    case kCursorSizeVer:
        return QCursor(Qt::SizeVerCursor);
    case kCursorSizeByHandle:
        return QCursor(HandleShape(handleDirection));
    default:
        break;
    }
    // An id without a row makes FindImage return null, which ImageCursor turns into the arrow.
    return ImageCursor(FindImage(id), rightHanded, doubleSize);
}

QCursor CanvasCursorForImage(const QString& name, bool rightHanded, bool doubleSize)
{
    return ImageCursor(FindImage(name), rightHanded, doubleSize);
}
