// Draws the interface pictures of resources/images/ (tool, snap, selection, liquify, move, undo and redo,
// zoom, rotation and flip icons, the 3D stage editor's buttons and the brush dock's buttons at 24 and 48 pixels, the gear, the pen-input
// pictures, the shortcut picture, the two share buttons' pictures and the application icon). Run by hand: draw_interface_images <folder>;
// the output is committed.

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QString>
#include <QtMath>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

// The palette shared by the drawing functions below, so changing one value recolours every picture
// that uses it. The constants are built from plain numbers at start-up, before main creates the
// application object.
const QColor kInk(0x3a, 0x3a, 0x40);
const QColor kAccent(0x3f, 0x7f, 0xd8);
const QColor kFill(0x9c, 0xc3, 0xf2);
const QColor kWarm(0xe0, 0x7a, 0x3c);

using TDraw = std::function<void(QPainter&)>;

// The width is in the painter's units, not pixels: inside DrawIcon the default 1.6 comes out as
// 1.6 pixels at size 24 and 3.2 at size 48. Round caps and joins keep short strokes from ending in
// hard corners.
QPen InkPen(double width = 1.6) { return QPen(kInk, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }
QPen DashPen()
{
    // Flat caps matter here: round or square ones would lengthen each dash by half a pen width at
    // both ends and eat into the gaps.
    QPen pen(kInk, 1.3, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    // Qt measures a dash pattern in pen widths, so with the 1.3 pen a dash is 2.6 units long and a
    // gap 2.08. A wider pen would stretch the pattern with it.
    pen.setDashPattern({2.0, 1.6});
    return pen;
}

// Draws a shaft and a filled triangular head whose point lies exactly on to; head is the length of
// the triangle's two slanted sides. It replaces the painter's pen with the 1.8 ink pen and leaves
// no brush set, so a caller that goes on drawing must choose its own again.
void Arrow(QPainter& p, QPointF from, QPointF to, double head = 4.0)
{
    p.setPen(InkPen(1.8));
    p.drawLine(from, to);
    // The angle is taken in the painter's own axes, where y grows downwards, so no sign has to be
    // flipped. From (12, 20) to (12, 4) it is -90 degrees, straight up.
    const double a = std::atan2(to.y() - from.y(), to.x() - from.x());
    QPolygonF tip;
    // The two rear corners lie head units back from the point, 0.5 radian (about 29 degrees) to
    // either side of the shaft. For the upward arrow to (12, 4) with head 5 they land near (14.4,
    // 8.4) and (9.6, 8.4).
    tip << to << to - QPointF(head * std::cos(a - 0.5), head * std::sin(a - 0.5))
        << to - QPointF(head * std::cos(a + 0.5), head * std::sin(a + 0.5));
    p.setBrush(kInk);
    p.drawPolygon(tip);
    p.setBrush(Qt::NoBrush);
}

// Draws 250 degrees of the ellipse inside box and puts a head on the end of the sweep. The two
// directions are mirror images across the vertical axis. On return neither a pen nor a brush is
// set.
void CurvedArrow(QPainter& p, bool clockwise, QRectF box)
{
    p.setPen(InkPen(1.8));
    // Qt counts arc angles counter-clockwise from three o'clock. Clockwise runs from 200 over the
    // top to -50 degrees, at the lower right; the other way runs from -20 to 230, at the lower
    // left.
    const int start = clockwise ? 200 : -20;
    const int span = clockwise ? -250 : 250;
    // drawArc takes sixteenths of a degree, hence the factor 16.
    p.drawArc(box, start * 16, span * 16);
    const double end = qDegreesToRadians(double(start + span));
    const QPointF c = box.center();
    // The sine is subtracted because arc angles treat y as growing upwards while the painter's y
    // grows downwards. For the box (6, 6, 12, 12) and an end of -50 degrees the arc stops near
    // (15.9, 16.6). Half the width and half the height are used separately because a box need not
    // be square: undo and redo use 14 by 13.
    const QPointF tip(c.x() + box.width() / 2 * std::cos(end), c.y() - box.height() / 2 * std::sin(end));
    // The direction of travel is a quarter turn from the radius, backwards for clockwise and
    // forwards otherwise. At -50 degrees clockwise this gives -140, which points down and to the
    // left on the screen. It is the tangent of a circle, so it is only approximate in a box that
    // is not square.
    const double tangent = end + (clockwise ? -M_PI / 2 : M_PI / 2);
    const QPointF dir(std::cos(tangent), -std::sin(tangent));
    const QPointF normal(-dir.y(), dir.x());
    QPolygonF head;
    // The head reaches 3.5 units past the end of the arc and starts 1 unit before it, so it covers
    // the stroke's end. Its base is 6 units wide.
    head << tip + dir * 3.5 << tip - dir * 1.0 + normal * 3.0 << tip - dir * 1.0 - normal * 3.0;
    p.setBrush(kInk);
    p.setPen(Qt::NoPen);
    p.drawPolygon(head);
    p.setBrush(Qt::NoBrush);
}

void Brush(QPainter& p)
{
    p.setPen(QPen(kInk, 2.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(19, 4), QPointF(11, 13));
    // The tip is painted after the handle so that it covers the handle's lower end. The path
    // returns to its starting point (11.5, 11.5), so its outline has no opening.
    QPainterPath tip;
    tip.moveTo(11.5, 11.5);
    tip.cubicTo(14, 14, 11, 19, 4, 20);
    tip.cubicTo(6, 16, 7, 13, 11.5, 11.5);
    p.setPen(InkPen(1.0));
    p.setBrush(kAccent);
    p.drawPath(tip);
}

// The body and the white end are laid out around the origin, together 16 units long from -8 to 8,
// then tilted about the centre of the 24-unit square. Save and restore keep the shift, the tilt,
// the pen and the brush from reaching whatever the caller draws next.
void Eraser(QPainter& p, QColor body = kWarm)
{
    p.save();
    p.translate(12, 12);
    // Positive angles turn clockwise on the screen, so -40 lifts the right-hand, white end.
    p.rotate(-40);
    p.setPen(InkPen(1.3));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(-8, -4, 11, 8), 1.5, 1.5);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(3, -4, 5, 8), 1.5, 1.5);
    p.restore();
}

// Returns ten corners, alternating between the outer and the inner radius in steps of 36 degrees.
QPolygonF Star(QPointF c, double outer, double inner)
{
    QPolygonF star;
    for (int i = 0; i < 10; ++i) {
        // Starting at -90 degrees puts the first point at the top, since y grows downwards: a star
        // around (16, 8) with outer radius 6 begins at (16, 2).
        const double a = -M_PI / 2 + i * M_PI / 5;
        const double r = i % 2 ? inner : outer;
        star << c + QPointF(r * std::cos(a), r * std::sin(a));
    }
    return star;
}

QPolygonF Pentagon()
{
    return QPolygonF({QPointF(12, 3), QPointF(21, 10), QPointF(17.5, 21), QPointF(6.5, 21), QPointF(3, 10)});
}

// The curve ends where it starts, at (5, 12), so it can be both filled and outlined. The two lasso
// icons attach their tail at that same point, so moving it means moving their lines as well.
QPainterPath Blob()
{
    QPainterPath path;
    path.moveTo(5, 12);
    path.cubicTo(3, 5, 14, 2, 19, 6);
    path.cubicTo(23, 10, 18, 16, 13, 15);
    path.cubicTo(9, 14, 8, 20, 5, 12);
    return path;
}

// Draws a translucent disc of radius 9 and, over it, the arrows for the mode: 0 to 2 are straight
// arrows, 3 turns clockwise, and 4 or any other number turns counter-clockwise.
void Liquify(QPainter& p, int mode)
{
    p.setPen(QPen(kAccent, 1.2));
    // Rebuilds kFill with an alpha of 120 out of 255, so the disc stays partly see-through in the
    // saved picture.
    p.setBrush(QColor(kFill.red(), kFill.green(), kFill.blue(), 120));
    p.drawEllipse(QPointF(12, 12), 9, 9);
    p.setBrush(Qt::NoBrush);
    switch (mode) {
    case 0:  // expansion
        for (int i = 0; i < 4; ++i) {
            // The four arrows lie on the diagonals, at 45, 135, 225 and 315 degrees, and run from
            // radius 2 to radius 8, just inside the disc's edge.
            const double a = M_PI / 4 + i * M_PI / 2;
            Arrow(p, QPointF(12 + 2 * std::cos(a), 12 + 2 * std::sin(a)), QPointF(12 + 8 * std::cos(a), 12 + 8 * std::sin(a)), 3.2);
        }
        break;
    case 1:  // contraction
        for (int i = 0; i < 4; ++i) {
            const double a = M_PI / 4 + i * M_PI / 2;
            // The same diagonals with the ends exchanged, so the heads point inwards: the first
            // arrow runs from about (18.4, 18.4) to (14.1, 14.1).
            Arrow(p, QPointF(12 + 9 * std::cos(a), 12 + 9 * std::sin(a)), QPointF(12 + 3 * std::cos(a), 12 + 3 * std::sin(a)), 3.2);
        }
        break;
    case 2:  // push
        Arrow(p, QPointF(4, 12), QPointF(20, 12), 4.5);
        break;
    case 3:
        CurvedArrow(p, true, QRectF(6, 6, 12, 12));
        break;
    default:
        CurvedArrow(p, false, QRectF(6, 6, 12, 12));
        break;
    }
}

// Builds the toothed outline and the hole as a single path and fills it without a stroke, so outer
// is the true outer radius. teeth must be positive, or the outline gets no points.
void Gear(QPainter& p, QPointF c, double outer, int teeth, QColor colour)
{
    QPainterPath path;
    const double inner = outer * 0.72;
    for (int i = 0; i < teeth * 4; ++i) {
        const double a = i * 2 * M_PI / (teeth * 4);
        // Each tooth takes four points: the first and last on the inner circle, the middle two on
        // the outer one, which gives sloping flanks and a flat top. Eight teeth make 32 points
        // 11.25 degrees apart; with outer 9.5 the inner radius is 6.84.
        const double r = (i % 4 == 1 || i % 4 == 2) ? outer : inner;
        const QPointF q = c + QPointF(r * std::cos(a), r * std::sin(a));
        if (i == 0)
            path.moveTo(q);
        else
            path.lineTo(q);
    }
    path.closeSubpath();
    path.addEllipse(c, outer * 0.3, outer * 0.3);
    // Odd-even filling turns the circle inside the outline into a hole, through which the
    // transparent background stays visible.
    path.setFillRule(Qt::OddEvenFill);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(path);
}

void Cube(QPainter& p)
{
    p.setPen(InkPen(1.3));
    // The corners a to d are the front face; e, f and g are a, b and c moved by (4, -4) to the
    // back. The three visible faces share these points, so moving one corner keeps the edges
    // joined.
    const QPointF a(5, 8), b(15, 8), c(15, 20), d(5, 20), e(9, 4), f(19, 4), g(19, 16);
    p.setBrush(kFill);
    p.drawPolygon(QPolygonF({a, b, c, d}));
    p.setBrush(kAccent.lighter(140));
    p.drawPolygon(QPolygonF({a, e, f, b}));
    p.drawPolygon(QPolygonF({b, f, g, c}));
}

// Shows what becomes of a first selection when a second one is drawn: op 0 is the first square
// alone, 1 the union, 2 the first minus the second, and anything else the overlap. The squares
// share the 6 by 6 area from (9, 9) to (15, 15), so the filled areas are 144, 252, 108 and 36
// square units.
void TwoSquares(QPainter& p, int op)
{
    const QRectF r1(3, 3, 12, 12), r2(9, 9, 12, 12);
    QPainterPath a, b;
    a.addRect(r1);
    b.addRect(r2);
    p.setPen(Qt::NoPen);
    p.setBrush(kFill);
    if (op == 0)
        p.drawPath(a);
    else if (op == 1)
        p.drawPath(a.united(b));
    else if (op == 2)
        p.drawPath(a.subtracted(b));
    else
        p.drawPath(a.intersected(b));
    // Without this the dashed rectangles would be filled as well and hide the difference between
    // the operations.
    p.setBrush(Qt::NoBrush);
    p.setPen(DashPen());
    p.drawRect(r1);
    // Op 0 has no second selection, so only the first outline is drawn.
    if (op != 0)
        p.drawRect(r2);
}

void Hand(QPainter& p)
{
    p.setPen(InkPen(1.2));
    p.setBrush(QColor(0xf3, 0xd2, 0xb5));
    // Four fingers 3 units wide stand 3.3 apart, from x = 6 to 18.9. The outer two start 2 units
    // lower than the middle two.
    for (int i = 0; i < 4; ++i)
        p.drawRoundedRect(QRectF(6 + i * 3.3, 3 + (i == 0 || i == 3 ? 2 : 0), 3, 11), 1.5, 1.5);
    p.save();
    // The thumb is drawn around its own origin and then tilted; restoring the painter puts the
    // palm back in upright coordinates.
    p.translate(5, 15);
    p.rotate(-40);
    p.drawRoundedRect(QRectF(-1.5, -6, 3, 8), 1.5, 1.5);
    p.restore();
    // The palm comes last because it has to cover the lower ends of the fingers and of the thumb.
    p.drawRoundedRect(QRectF(5.5, 10, 13.5, 11), 4, 4);
}

// A sheet of paper (a layer), moved by offset.
void Sheet(QPainter& p, QPointF offset)
{
    p.setPen(InkPen(1.3));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(QPointF(5, 4) + offset, QSizeF(13, 16)));
}

// Centres the text in the rectangle that Sheet draws at offset (0, 0); on a sheet that has been
// moved it would sit off centre. The font and the pen stay changed on the painter.
void SheetText(QPainter& p, const char* text)
{
    QFont font = p.font();
    // A pixel size is in painter units and is scaled with the drawing, whereas a point size would
    // also depend on the resolution of the device.
    font.setPixelSize(10);
    font.setBold(true);
    p.setFont(font);
    p.setPen(kAccent);
    p.drawText(QRectF(5, 4, 13, 16), Qt::AlignCenter, QLatin1String(text));
}

// A folder in box, open (its flap lowered) or closed.
void FolderShape(QPainter& p, QRectF box, bool open)
{
    // Every measure here is a fraction of box, the outline included: a box 35 wide gets a pen of
    // 2.5.
    p.setPen(InkPen(box.width() / 14.0));
    p.setBrush(QColor(0xf2, 0xc9, 0x6b));
    QPainterPath tab;
    // The tab starts 15% below the top of the box, and the body's shoulder lies at 30%. For the
    // box (3, 7, 35, 28) that is y = 11.2 and y = 15.4, with the tab's slope running from x = 17
    // to 20.5.
    tab.moveTo(box.left(), box.top() + box.height() * 0.15);
    tab.lineTo(box.left() + box.width() * 0.4, box.top() + box.height() * 0.15);
    tab.lineTo(box.left() + box.width() * 0.5, box.top() + box.height() * 0.3);
    tab.lineTo(box.right(), box.top() + box.height() * 0.3);
    tab.lineTo(box.right(), box.bottom());
    tab.lineTo(box.left(), box.bottom());
    tab.closeSubpath();
    p.drawPath(tab);
    p.setBrush(QColor(0xf8, 0xdc, 0x94));
    if (open) {
        QPolygonF flap;
        // The open flap leans to the right and its upper right corner passes the box by 6% of the
        // width: a box ending at x = 38 with width 35 gives 40.1. The caller has to leave room for
        // that.
        flap << QPointF(box.left() + box.width() * 0.12, box.top() + box.height() * 0.48)
             << QPointF(box.right() + box.width() * 0.06, box.top() + box.height() * 0.48)
             << QPointF(box.right() - box.width() * 0.06, box.bottom())
             << QPointF(box.left(), box.bottom());
        p.drawPolygon(flap);
    } else {
        // The fractions 0.42 and 0.58 add up to 1, so the closed front ends exactly at the bottom
        // of the box.
        p.drawRect(QRectF(box.left(), box.top() + box.height() * 0.42, box.width(), box.height() * 0.58));
    }
}

// A magnifier with a plus (sign 1), a minus (sign -1) or a frame inside (sign 0).
void Magnifier(QPainter& p, int sign)
{
    // No brush is set here, so the lens is only an outline as long as the painter arrives without
    // one, as it does fresh from DrawIcon.
    p.setPen(InkPen(1.8));
    p.drawEllipse(QPointF(10, 10), 6.5, 6.5);
    p.drawLine(QPointF(15, 15), QPointF(21, 21));
    p.setPen(InkPen(1.6));
    // The bar is shared by plus and minus; the upright below is added for plus only.
    if (sign != 0)
        p.drawLine(QPointF(7, 10), QPointF(13, 10));
    if (sign > 0)
        p.drawLine(QPointF(10, 7), QPointF(10, 13));
    if (sign == 0)
        p.drawRect(QRectF(7, 7.5, 6, 5));
}

// Two halves mirrored across a dashed axis.
void Inversion(QPainter& p)
{
    p.setPen(DashPen());
    p.drawLine(QPointF(12, 3), QPointF(12, 21));
    p.setPen(InkPen(1.4));
    p.setBrush(kFill);
    // The halves mirror each other around x = 12, so each x on one side is 24 minus the x on the
    // other: 10 and 14, 3 and 21. Change both together.
    p.drawPolygon(QPolygonF({QPointF(10, 6), QPointF(10, 18), QPointF(3, 18)}));
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(QPolygonF({QPointF(14, 6), QPointF(14, 18), QPointF(21, 18)}));
}

// name (without ".png") and how it is drawn on a 24-unit square.
std::vector<std::pair<const char*, TDraw>> Icons()
{
    // Each name becomes the file name under which main saves the drawing, so a repeated name would
    // overwrite the earlier picture. Each function gets a fresh painter from DrawIcon and sets the
    // pen and brush it needs. Eraser is wrapped in a lambda because std::function calls it with
    // the painter alone and cannot supply its default colour.
    return {
        {"tool_brush", Brush},
        {"tool_eraser", [](QPainter& p) { Eraser(p); }},
        {"tool_dot",
         [](QPainter& p) {
             p.setPen(Qt::NoPen);
             for (int y = 0; y < 4; ++y)
                 for (int x = 0; x < 4; ++x) {
                     // Neighbouring squares alternate in colour because x + y changes parity with
                     // each step. They are 3.2 wide and 4 apart, which leaves gaps of 0.8.
                     p.setBrush((x + y) % 2 ? kAccent : kInk);
                     p.drawRect(QRectF(4 + x * 4, 4 + y * 4, 3.2, 3.2));
                 }
         }},
        {"tool_liquify", [](QPainter& p) { Liquify(p, 1); }},
        {"tool_liquify_expansion", [](QPainter& p) { Liquify(p, 0); }},
        {"tool_liquify_push", [](QPainter& p) { Liquify(p, 2); }},
        {"tool_liquify_right", [](QPainter& p) { Liquify(p, 3); }},
        {"tool_liquify_left", [](QPainter& p) { Liquify(p, 4); }},
        {"tool_move",
         [](QPainter& p) {
             Arrow(p, QPointF(12, 12), QPointF(12, 2.5));
             Arrow(p, QPointF(12, 12), QPointF(12, 21.5));
             Arrow(p, QPointF(12, 12), QPointF(2.5, 12));
             Arrow(p, QPointF(12, 12), QPointF(21.5, 12));
         }},
        {"tool_bucket",
         [](QPainter& p) {
             p.setPen(InkPen(1.4));
             p.setBrush(kFill);
             p.drawPolygon(QPolygonF({QPointF(4, 9), QPointF(13, 4), QPointF(19, 14), QPointF(10, 19)}));
             p.setPen(Qt::NoPen);
             p.setBrush(kAccent);
             QPainterPath drop;
             drop.moveTo(20, 15);
             drop.cubicTo(23, 19, 22, 22, 20, 22);
             drop.cubicTo(18, 22, 17, 19, 20, 15);
             p.drawPath(drop);
         }},
        {"tool_gradient",
         [](QPainter& p) {
             // The gradient's ends are in the same units as the rectangle, x = 3 to 21, so the
             // ramp covers exactly its width at either icon size.
             QLinearGradient g(3, 0, 21, 0);
             g.setColorAt(0, kInk);
             g.setColorAt(1, Qt::white);
             p.setPen(InkPen(1.2));
             p.setBrush(g);
             p.drawRect(QRectF(3, 5, 18, 14));
         }},
        {"tool_fill",
         [](QPainter& p) {
             p.setPen(InkPen(1.2));
             p.setBrush(kAccent);
             p.drawRect(QRectF(4, 5, 16, 14));
         }},
        {"tool_fill_ellipse",
         [](QPainter& p) {
             p.setPen(InkPen(1.2));
             p.setBrush(kAccent);
             p.drawEllipse(QRectF(3, 5, 18, 14));
         }},
        {"tool_fill_polygon",
         [](QPainter& p) {
             p.setPen(InkPen(1.2));
             p.setBrush(kAccent);
             p.drawPolygon(Pentagon());
         }},
        {"tool_fill_lasso",
         [](QPainter& p) {
             p.setPen(InkPen(1.2));
             p.setBrush(kAccent);
             p.drawPath(Blob());
             p.drawLine(QPointF(5, 12), QPointF(4, 21));
         }},
        {"tool_select",
         [](QPainter& p) {
             p.setPen(DashPen());
             p.drawRect(QRectF(4, 5, 16, 14));
         }},
        {"tool_select_ellipse",
         [](QPainter& p) {
             p.setPen(DashPen());
             p.drawEllipse(QRectF(3, 5, 18, 14));
         }},
        {"tool_select_polygon",
         [](QPainter& p) {
             p.setPen(DashPen());
             p.drawPolygon(Pentagon());
         }},
        {"tool_lasso",
         [](QPainter& p) {
             p.setPen(DashPen());
             p.drawPath(Blob());
             // The loop is dashed but its tail is solid, so the pen has to change between the two.
             p.setPen(InkPen(1.3));
             p.drawLine(QPointF(5, 12), QPointF(4, 21));
         }},
        {"tool_magicwand",
         [](QPainter& p) {
             p.setPen(QPen(kInk, 2.4, Qt::SolidLine, Qt::RoundCap));
             p.drawLine(QPointF(4, 20), QPointF(13, 11));
             p.setPen(InkPen(1.0));
             p.setBrush(QColor(0xf2, 0xc4, 0x3d));
             p.drawPolygon(Star(QPointF(16, 8), 6, 2.6));
         }},
        {"tool_selectpen",
         [](QPainter& p) {
             p.setPen(DashPen());
             p.drawRect(QRectF(2.5, 2.5, 19, 19));
             // Brush sets its own pens, so the dashed pen of the frame does not carry over into
             // it.
             Brush(p);
         }},
        {"tool_selecteraser",
         [](QPainter& p) {
             p.setPen(DashPen());
             p.drawRect(QRectF(2.5, 2.5, 19, 19));
             Eraser(p, kAccent);
         }},
        {"tool_text",
         [](QPainter& p) {
             p.setPen(Qt::NoPen);
             p.setBrush(kInk);
             // The letter is made of three rectangles instead of text, so it does not depend on
             // the fonts of the machine that runs the program.
             p.drawRect(QRectF(5, 4, 14, 3));
             p.drawRect(QRectF(10.5, 4, 3, 16));
             p.drawRect(QRectF(8, 18.5, 8, 1.8));
         }},
        {"tool_operation",
         [](QPainter& p) {
             p.setPen(InkPen(1.2));
             p.setBrush(Qt::white);
             p.drawPolygon(QPolygonF({QPointF(6, 3), QPointF(6, 19), QPointF(10, 15), QPointF(13, 21),
                                      QPointF(15.5, 20), QPointF(12.5, 14), QPointF(18, 14)}));
         }},
        {"tool_divide",
         [](QPainter& p) {
             p.setPen(InkPen(1.4));
             p.setBrush(Qt::white);
             p.drawRect(QRectF(3, 3, 18, 18));
             p.drawLine(QPointF(3, 10), QPointF(21, 12));
             // At x = 13 the slanted line above is at y = 11.1, so starting at 11.2 makes the
             // second cut begin within its stroke.
             p.drawLine(QPointF(13, 11.2), QPointF(11, 21));
         }},
        {"tool_eyedropper",
         [](QPainter& p) {
             p.setPen(QPen(kInk, 2.2, Qt::SolidLine, Qt::RoundCap));
             p.drawLine(QPointF(5, 19), QPointF(14, 10));
             p.setPen(Qt::NoPen);
             p.setBrush(kInk);
             p.drawEllipse(QPointF(17, 7), 4, 4);
             p.setBrush(kAccent);
             p.drawEllipse(QPointF(5, 19), 2, 2);
         }},
        {"tool_hand", Hand},
        {"snap_off",
         [](QPainter& p) {
             p.setPen(InkPen(1.8));
             p.drawEllipse(QPointF(12, 12), 8, 8);
             p.drawLine(QPointF(6.5, 17.5), QPointF(17.5, 6.5));
         }},
        {"snap_para",
         [](QPainter& p) {
             p.setPen(InkPen(1.6));
             for (int i = 0; i < 3; ++i)
                 p.drawLine(QPointF(3 + i * 6, 20), QPointF(9 + i * 6, 4));
         }},
        {"snap_xy",
         [](QPainter& p) {
             p.setPen(InkPen(1.6));
             p.drawLine(QPointF(12, 3), QPointF(12, 21));
             p.drawLine(QPointF(3, 12), QPointF(21, 12));
             p.setPen(InkPen(1.0));
             p.drawLine(QPointF(6, 6), QPointF(18, 18));
         }},
        {"snap_four",
         [](QPainter& p) {
             p.setPen(InkPen(1.2));
             const QPointF v(12, 6);
             // Five lines fan out from v to x = 2, 7, 12, 17 and 22 on the lower edge. The dot is
             // painted afterwards so that it covers the point where they meet.
             for (int i = 0; i < 5; ++i)
                 p.drawLine(v, QPointF(2 + i * 5, 21));
             p.setBrush(kWarm);
             p.drawEllipse(v, 1.8, 1.8);
         }},
        {"snap_radial",
         [](QPainter& p) {
             p.setPen(InkPen(1.3));
             for (int i = 0; i < 8; ++i) {
                 const double a = i * M_PI / 4;
                 p.drawLine(QPointF(12 + 3 * std::cos(a), 12 + 3 * std::sin(a)),
                            QPointF(12 + 9.5 * std::cos(a), 12 + 9.5 * std::sin(a)));
             }
         }},
        {"snap_circle",
         [](QPainter& p) {
             p.setPen(InkPen(1.4));
             p.drawEllipse(QPointF(12, 12), 9, 9);
             p.drawEllipse(QPointF(12, 12), 5, 5);
         }},
        {"snap_curve",
         [](QPainter& p) {
             QPainterPath path;
             path.moveTo(3, 18);
             path.cubicTo(8, 2, 16, 22, 21, 6);
             p.setPen(InkPen(1.8));
             p.drawPath(path);
         }},
        {"snap_3d", Cube},
        {"snap_grid",
         [](QPainter& p) {
             p.setPen(InkPen(1.1));
             // Four lines at a spacing of 5.33 run from 4 to 19.99, which gives three cells in
             // each direction that fit the 4 to 20 square.
             for (int i = 0; i < 4; ++i) {
                 p.drawLine(QPointF(4 + i * 5.33, 4), QPointF(4 + i * 5.33, 20));
                 p.drawLine(QPointF(4, 4 + i * 5.33), QPointF(20, 4 + i * 5.33));
             }
         }},
        {"snap_setting", [](QPainter& p) { Gear(p, QPointF(12, 12), 9.5, 8, kInk); }},
        {"select_new", [](QPainter& p) { TwoSquares(p, 0); }},
        {"select_add", [](QPainter& p) { TwoSquares(p, 1); }},
        {"select_sub", [](QPainter& p) { TwoSquares(p, 2); }},
        {"select_and", [](QPainter& p) { TwoSquares(p, 3); }},
        {"move_up", [](QPainter& p) { Arrow(p, QPointF(12, 20), QPointF(12, 4), 5); }},
        {"move_down", [](QPainter& p) { Arrow(p, QPointF(12, 4), QPointF(12, 20), 5); }},
        {"move_left", [](QPainter& p) { Arrow(p, QPointF(20, 12), QPointF(4, 12), 5); }},
        {"move_right", [](QPainter& p) { Arrow(p, QPointF(4, 12), QPointF(20, 12), 5); }},
        {"icon_zoomin", [](QPainter& p) { Magnifier(p, 1); }},
        {"icon_zoomout", [](QPainter& p) { Magnifier(p, -1); }},
        {"icon_zoomfit", [](QPainter& p) { Magnifier(p, 0); }},
        {"icon_rotate_left", [](QPainter& p) { CurvedArrow(p, false, QRectF(5, 5, 14, 14)); }},
        {"icon_rotate_right", [](QPainter& p) { CurvedArrow(p, true, QRectF(5, 5, 14, 14)); }},
        {"icon_inversion", Inversion},
        {"icon_8bit", [](QPainter& p) { Sheet(p, QPointF(0, 0)); SheetText(p, "8"); }},
        {"icon_1bit", [](QPainter& p) { Sheet(p, QPointF(0, 0)); SheetText(p, "1"); }},
        {"icon_join",
         [](QPainter& p) {
             Sheet(p, QPointF(0, 0));
             Arrow(p, QPointF(12, 6), QPointF(12, 17), 4);
         }},
        {"icon_layermask",
         [](QPainter& p) {
             Sheet(p, QPointF(0, 0));
             p.setPen(Qt::NoPen);
             p.setBrush(kInk);
             p.drawEllipse(QPointF(12, 12), 4, 4);
         }},
        {"icon_undo", [](QPainter& p) { CurvedArrow(p, false, QRectF(5, 6, 14, 13)); }},
        {"icon_redo", [](QPainter& p) { CurvedArrow(p, true, QRectF(5, 6, 14, 13)); }},
        // The brush dock's button row.
        {"icon_shop",
         [](QPainter& p) {
             p.setPen(InkPen());
             p.setBrush(kFill);
             p.drawRoundedRect(QRectF(4, 9, 16, 12), 2, 2);
             p.setBrush(Qt::NoBrush);
             // The span of 180 degrees from three o'clock draws the upper half of the ellipse,
             // whose ends lie at y = 9, the top edge of the bag.
             p.drawArc(QRectF(8, 4, 8, 10), 0, 180 * 16);
         }},
        {"icon_file",
         [](QPainter& p) {
             QPainterPath page;
             page.moveTo(6, 3);
             page.lineTo(14, 3);
             page.lineTo(19, 8);
             page.lineTo(19, 21);
             page.lineTo(6, 21);
             page.closeSubpath();
             p.setPen(InkPen());
             p.setBrush(Qt::white);
             p.drawPath(page);
             p.drawLine(QPointF(14, 3), QPointF(14, 8));
             p.drawLine(QPointF(14, 8), QPointF(19, 8));
             p.setPen(QPen(kAccent, 2, Qt::SolidLine, Qt::RoundCap));
             p.drawLine(QPointF(12.5, 11), QPointF(12.5, 18));
             p.drawLine(QPointF(9, 14.5), QPointF(16, 14.5));
         }},
        {"icon_folder",
         [](QPainter& p) {
             QPainterPath folder;
             folder.moveTo(3, 6);
             folder.lineTo(9, 6);
             folder.lineTo(11, 8);
             folder.lineTo(21, 8);
             folder.lineTo(21, 19);
             folder.lineTo(3, 19);
             folder.closeSubpath();
             p.setPen(InkPen());
             p.setBrush(kFill);
             p.drawPath(folder);
         }},
        {"icon_copy",
         [](QPainter& p) {
             p.setPen(InkPen());
             p.setBrush(Qt::white);
             p.drawRoundedRect(QRectF(4, 4, 11, 13), 1.5, 1.5);
             p.setBrush(kFill);
             // Painted second, so the filled sheet hides the part of the white one that lies
             // behind it.
             p.drawRoundedRect(QRectF(9, 8, 11, 13), 1.5, 1.5);
         }},
        {"icon_trash",
         [](QPainter& p) {
             p.setPen(InkPen());
             p.drawLine(QPointF(4, 7), QPointF(20, 7));
             p.drawLine(QPointF(10, 4), QPointF(14, 4));
             p.setBrush(kFill);
             p.drawRoundedRect(QRectF(6, 7, 12, 14), 1.5, 1.5);
             p.drawLine(QPointF(10, 10), QPointF(10, 18));
             p.drawLine(QPointF(14, 10), QPointF(14, 18));
         }},
        {"grad_export",
         [](QPainter& p) {
             QLinearGradient ramp(3, 0, 15, 0);
             ramp.setColorAt(0, Qt::white);
             ramp.setColorAt(1, kInk);
             p.setPen(InkPen());
             p.setBrush(ramp);
             p.drawRect(QRectF(3, 13, 12, 8));
             p.setPen(QPen(kAccent, 2, Qt::SolidLine, Qt::RoundCap));
             p.drawLine(QPointF(12, 9), QPointF(20, 3));
             p.drawLine(QPointF(15, 3), QPointF(20, 3));
             p.drawLine(QPointF(20, 3), QPointF(20, 8));
         }},
        {"grad_import",
         [](QPainter& p) {
             QLinearGradient ramp(3, 0, 15, 0);
             ramp.setColorAt(0, Qt::white);
             ramp.setColorAt(1, kInk);
             p.setPen(InkPen());
             p.setBrush(ramp);
             p.drawRect(QRectF(3, 13, 12, 8));
             p.setPen(QPen(kAccent, 2, Qt::SolidLine, Qt::RoundCap));
             p.drawLine(QPointF(20, 3), QPointF(12, 9));
             p.drawLine(QPointF(12, 9), QPointF(17, 9));
             p.drawLine(QPointF(12, 9), QPointF(12, 4));
         }},
        {"3d_select",
         [](QPainter& p) {
             p.setPen(InkPen(1.2));
             p.setBrush(Qt::white);
             p.drawPolygon(QPolygonF({QPointF(6, 3), QPointF(6, 19), QPointF(10, 15), QPointF(13, 21),
                                      QPointF(15.5, 20), QPointF(12.5, 14), QPointF(18, 14)}));
         }},
        {"3d_move",
         [](QPainter& p) {
             Arrow(p, QPointF(12, 12), QPointF(12, 3), 4);
             Arrow(p, QPointF(12, 12), QPointF(12, 21), 4);
             Arrow(p, QPointF(12, 12), QPointF(3, 12), 4);
             Arrow(p, QPointF(12, 12), QPointF(21, 12), 4);
         }},
        {"3d_rotate",
         [](QPainter& p) {
             Cube(p);
             p.setPen(QPen(kWarm, 1.6, Qt::SolidLine, Qt::RoundCap));
             // The arc starts at 100 degrees and runs 120 degrees counter-clockwise, so it passes
             // around the left side of the cube. Its pen is set after Cube, which leaves its own.
             p.drawArc(QRectF(1.5, 1.5, 21, 21), 100 * 16, 120 * 16);
         }},
        {"3d_merge_canvas",
         [](QPainter& p) {
             Sheet(p, QPointF(0, 0));
             p.setPen(InkPen(1.1));
             p.setBrush(kAccent.lighter(140));
             p.drawPolygon(QPolygonF({QPointF(9, 11), QPointF(14, 9), QPointF(17, 12), QPointF(12, 14)}));
         }},
        {"3d_ground",
         [](QPainter& p) {
             p.setPen(InkPen(1.3));
             p.setBrush(kFill);
             p.drawRect(QRectF(8, 3, 8, 8));
             Arrow(p, QPointF(12, 12), QPointF(12, 18), 3.5);
             // Arrow has replaced the pen, so the one for the ground line is chosen after it.
             p.setPen(QPen(kInk, 2, Qt::SolidLine, Qt::RoundCap));
             p.drawLine(QPointF(3, 21), QPointF(21, 21));
         }},
        {"3d_add_box",
         [](QPainter& p) {
             Cube(p);
             p.setPen(QPen(kWarm, 2, Qt::SolidLine, Qt::RoundCap));
             // With half the pen width added, the round cap of the plus ends at x = 24, the very
             // edge of the square; a wider pen or a shift to the right would be cut off.
             p.drawLine(QPointF(17, 19), QPointF(23, 19));
             p.drawLine(QPointF(20, 16), QPointF(20, 22));
         }},
        {"3d_add_plane",
         [](QPainter& p) {
             p.setPen(InkPen(1.3));
             p.setBrush(kFill);
             p.drawPolygon(QPolygonF({QPointF(2, 15), QPointF(8, 9), QPointF(21, 9), QPointF(15, 15)}));
             p.setPen(QPen(kWarm, 2, Qt::SolidLine, Qt::RoundCap));
             p.drawLine(QPointF(17, 19), QPointF(23, 19));
             p.drawLine(QPointF(20, 16), QPointF(20, 22));
         }},
        {"3d_add_camera",
         [](QPainter& p) {
             p.setPen(InkPen(1.3));
             p.setBrush(kFill);
             p.drawRoundedRect(QRectF(2, 8, 13, 10), 1.5, 1.5);
             p.drawPolygon(QPolygonF({QPointF(15, 11), QPointF(21, 8), QPointF(21, 18), QPointF(15, 15)}));
             p.setBrush(Qt::white);
             p.drawEllipse(QPointF(8.5, 13), 2.5, 2.5);
         }},
        {"icon_reset",
         [](QPainter& p) {
             p.setPen(InkPen(1.8));
             // From 100 degrees the arc runs 290 degrees counter-clockwise to 390, that is 30, and
             // leaves a gap of 70 degrees at the upper right.
             p.drawArc(QRectF(5, 5, 14, 14), 100 * 16, 290 * 16);
             p.setBrush(kInk);
             p.setPen(Qt::NoPen);
             p.drawPolygon(QPolygonF({QPointF(11.5, 1.5), QPointF(11.5, 8.5), QPointF(6.5, 5)}));
         }},
    };
}

QImage Canvas(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it has to be filled before anything is drawn on it.
    image.fill(Qt::transparent);
    return image;
}

// Writes name.png into folder, replacing a file of that name. The folder has to exist, since
// saving an image does not create it. A failure is reported on stderr and returned, which leaves
// the caller free to go on with the next picture.
bool Save(const QImage& image, const QString& folder, const QString& name)
{
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// Draws on a transparent square with the painter scaled so that 24 units fill it. Size 48 is
// therefore drawn again with doubled coordinates and pen widths rather than enlarged from 24, and
// the same functions serve the gears at 12 and 18 pixels.
QImage DrawIcon(const TDraw& draw, int size)
{
    QImage image = Canvas(size, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 24.0, size / 24.0);
    draw(p);
    return image;
}

// A picture of its own size on the colour-key blue that the layer list skips (0xFF0000FF): drawn on
// transparency, then every pixel at least half covered made opaque and the rest the key.
QImage KeyedPicture(int w, int h, const TDraw& draw)
{
    // There is no scaling and no smoothing here: draw works in pixels and has to turn on
    // antialiasing itself if it wants it.
    QImage image = Canvas(w, h);
    {
        // The inner block ends the painter before the pixels are read and rewritten below.
        QPainter p(&image);
        draw(p);
    }
    for (int y = 0; y < h; ++y) {
        // The image is in 32-bit ARGB, so a row can be read as QRgb values. Its colours are not
        // multiplied by alpha, so raising alpha to 255 keeps a pixel's full colour: alpha 128
        // becomes opaque, 127 becomes the key. A drawing must not use pure blue itself, as it
        // could not be told from the key.
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] = qAlpha(row[x]) >= 128 ? (row[x] | 0xff000000u) : 0xff0000ffu;
    }
    return image;
}

// The layer list's marks: lock, draft and clipping, and the two folder pictures.
bool SaveLayerListPictures(const QString& folder)
{
    bool ok = Save(KeyedPicture(9, 14,
                                [](QPainter& p) {
                                    p.setPen(QPen(kInk, 1.5));
                                    p.setBrush(Qt::NoBrush);
                                    p.drawArc(QRectF(1.5, 1, 6, 7), 0, 180 * 16);
                                    p.setPen(Qt::NoPen);
                                    p.setBrush(kInk);
                                    p.drawRect(QRectF(0, 6, 9, 8));
                                    p.setBrush(QColor(0xe0, 0xe0, 0xe0));
                                    p.drawRect(QRectF(4, 8, 1, 3));
                                }),
                   folder, QStringLiteral("layer_lock"));
    // This mark keeps real transparency and smooth edges, so it does not go through KeyedPicture.
    QImage draft = Canvas(10, 10);
    {
        QPainter p(&draft);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(kWarm, 1.2));
        p.setBrush(QColor(0xff, 0xf0, 0xc8));
        p.drawRect(QRectF(0.5, 0.5, 9, 9));
        p.setPen(QPen(kInk, 1.0));
        p.drawLine(QPointF(2, 7.5), QPointF(7.5, 2));
    }
    // Save stands to the left of && so that it runs even when an earlier picture has failed; the
    // other way round, the first failure would skip all the later ones. The same form is used in
    // main.
    ok = Save(draft, folder, QStringLiteral("layer_draft")) && ok;
    QImage clip = Canvas(9, 10);
    // This mark gets an opaque white background instead of transparency or the key colour.
    clip.fill(Qt::white);
    {
        QPainter p(&clip);
        p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.4));
        p.drawLine(QPointF(2, 0), QPointF(2, 7));
        p.drawLine(QPointF(2, 7), QPointF(8, 7));
        p.drawLine(QPointF(5.5, 4.5), QPointF(8, 7));
        p.drawLine(QPointF(5.5, 9.5), QPointF(8, 7));
    }
    ok = Save(clip, folder, QStringLiteral("layer_clip")) && ok;
    for (bool open : {true, false}) {
        QImage picture = KeyedPicture(41, 41, [open](QPainter& p) {
            p.setRenderHint(QPainter::Antialiasing);
            // The box leaves 3 pixels at the right of the 41-pixel picture, which the open flap
            // needs because it reaches x = 40.1.
            FolderShape(p, QRectF(3, 7, 35, 28), open);
        });
        ok = Save(picture, folder, open ? QStringLiteral("folder_41_open") : QStringLiteral("folder_41_close")) && ok;
    }
    return ok;
}

// The application icon: a thistle head of violet spines on a green bulb.
QImage AppIcon(int size)
{
    QImage image = Canvas(size, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The coordinates below are for a 128-unit square, so each size is drawn from the same
    // numbers.
    p.scale(size / 128.0, size / 128.0);
    QRadialGradient back(64, 64, 64);
    back.setColorAt(0, QColor(0xfb, 0xf7, 0xff));
    back.setColorAt(1, QColor(0xd9, 0xcd, 0xee));
    p.setPen(Qt::NoPen);
    p.setBrush(back);
    p.drawRoundedRect(QRectF(4, 4, 120, 120), 26, 26);
    p.setPen(QPen(QColor(0x8a, 0x3f, 0xc2), 7, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 9; ++i) {
        // Nine spines run from -160 to -20 degrees in steps of 17.5. With y growing downwards,
        // negative angles point up, and the middle one, at -90, ends at (64, 24).
        const double a = qDegreesToRadians(-160.0 + i * 17.5);
        p.drawLine(QPointF(64, 66), QPointF(64 + 42 * std::cos(a), 66 + 42 * std::sin(a)));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x4f, 0x9a, 0x4a));
    // The bulb is painted over the spines and hides the point where they meet.
    p.drawEllipse(QPointF(64, 76), 24, 20);
    p.setPen(QPen(QColor(0x3a, 0x78, 0x36), 5, Qt::SolidLine, Qt::RoundCap));
    // The three strokes come closer towards the bottom: they start at x = 48, 64 and 80 and end at
    // 56, 64 and 72.
    for (int i = 0; i < 3; ++i)
        p.drawLine(QPointF(48 + i * 16, 70), QPointF(56 + i * 8, 88));
    p.drawLine(QPointF(64, 96), QPointF(64, 118));
    return image;
}

// The share button of the image service: the thistle on a round badge with an outgoing arrow.
QImage ShareIcon(int size)
{
    QImage image = Canvas(size, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 32.0, size / 32.0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x8a, 0x3f, 0xc2));
    p.drawEllipse(QRectF(1, 1, 30, 30));
    p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 5; ++i) {
        // Five spines from -150 to -30 degrees around (13, 17), left of the badge's centre at 16,
        // which leaves the right side free for the arrow.
        const double a = qDegreesToRadians(-150.0 + i * 30.0);
        p.drawLine(QPointF(13, 17), QPointF(13 + 8 * std::cos(a), 17 + 8 * std::sin(a)));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xc8, 0xe6, 0xc4));
    p.drawEllipse(QPointF(13, 20), 5, 4);
    p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(19, 19), QPointF(26, 12));
    p.drawPolyline(QPolygonF({QPointF(21, 11), QPointF(26, 12), QPointF(25, 17)}));
    return image;
}

// The share button of the sketch service: a pencil drawing a line on a rounded blue square.
QImage SketchIcon(int size)
{
    QImage image = Canvas(size, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // As in ShareIcon the drawing uses 32 units, so the 24-pixel version is scaled by 0.75.
    p.scale(size / 32.0, size / 32.0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1f, 0x8e, 0xe6));
    p.drawRoundedRect(QRectF(1, 1, 30, 30), 7, 7);
    p.setPen(QPen(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap));
    QPainterPath line(QPointF(6, 25));
    line.cubicTo(QPointF(10, 20), QPointF(13, 27), QPointF(17, 23));
    p.setBrush(Qt::NoBrush);
    p.drawPath(line);
    p.setPen(QPen(Qt::white, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(0xff, 0xd1, 0x66));
    // The last corner, (17, 25), is the pencil's point and lies beside the end of the drawn line
    // at (17, 23).
    p.drawPolygon(QPolygonF({QPointF(18, 21), QPointF(26, 8), QPointF(29, 10), QPointF(21, 23), QPointF(17, 25)}));
    return image;
}

// A pen-input picture: a monitor, and a tablet with a pen and/or a finger on the screen.
QImage ApiPicture(bool touch, bool tablet, bool penOnScreen)
{
    // The coordinates are pixels of this fixed size. The monitor is always drawn, and each flag
    // adds its part independently of the others, later parts lying over earlier ones.
    QImage image = Canvas(160, 120);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kInk, 3));
    p.setBrush(QColor(0xe8, 0xf0, 0xfb));
    p.drawRoundedRect(QRectF(20, 10, 120, 72), 5, 5);
    p.drawLine(QPointF(80, 82), QPointF(80, 96));
    p.drawLine(QPointF(60, 98), QPointF(100, 98));
    if (touch) {
        p.setBrush(QColor(0xf3, 0xd2, 0xb5));
        p.setPen(QPen(kInk, 2));
        p.drawRoundedRect(QRectF(98, 36, 12, 34), 6, 6);
        p.drawEllipse(QPointF(104, 40), 9, 9);
    }
    if (penOnScreen) {
        p.setPen(QPen(kInk, 5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(54, 40), QPointF(74, 62));
    }
    // The tablet comes last, so its body covers the left end of the monitor's foot, and its own
    // pen is then drawn across it.
    if (tablet) {
        p.setPen(QPen(kInk, 2));
        p.setBrush(QColor(0x55, 0x5a, 0x66));
        p.drawRoundedRect(QRectF(8, 92, 56, 24), 4, 4);
        p.setBrush(QColor(0x80, 0x86, 0x94));
        p.drawRect(QRectF(18, 96, 40, 16));
        p.setPen(QPen(kAccent, 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(40, 104), QPointF(58, 84));
    }
    return image;
}

// The shortcut editor's picture: a keyboard's row with two keys held down.
QImage ShortcutPicture()
{
    QImage image = Canvas(240, 120);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kInk, 2));
    p.setBrush(QColor(0xee, 0xee, 0xf2));
    p.drawRoundedRect(QRectF(6, 20, 228, 84), 10, 10);
    const char* labels[] = {"Ctrl", "Shift", "Alt", "Z"};
    QFont font = p.font();
    // The labels are real text in the application's default font, so their look can differ between
    // machines.
    font.setPixelSize(16);
    font.setBold(true);
    p.setFont(font);
    for (int i = 0; i < 4; ++i) {
        // The first and last keys, Ctrl and Z, are the held ones: they are drawn 6 pixels lower
        // and filled with blue.
        const bool held = i == 0 || i == 3;
        // The keys are 46 wide and 54 apart, so the four start at x = 18, 72, 126 and 180, and the
        // last ends at 226, inside the board's edge at 234.
        const QRectF key(18 + i * 54, held ? 42 : 36, 46, 46);
        p.setPen(QPen(kInk, 2));
        p.setBrush(held ? kFill : Qt::white);
        p.drawRoundedRect(key, 6, 6);
        p.drawText(key, Qt::AlignCenter, QLatin1String(labels[i]));
    }
    return image;
}

}  // namespace

// Exits with 0 when every picture was written, 1 when at least one failed, and 2 when no folder
// was given.
int main(int argc, char* argv[])
{
    // Drawing text with QPainter needs a QGuiApplication, so it is created before any picture. It
    // also removes the options Qt recognises from argc and argv, which is why the folder argument
    // is checked only afterwards.
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: draw_interface_images <folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    bool ok = true;
    // Each icon is saved twice, at 24 pixels under its plain name and at 48 with "_x2" added.
    for (const auto& icon : Icons()) {
        ok = Save(DrawIcon(icon.second, 24), folder, QLatin1String(icon.first)) && ok;
        ok = Save(DrawIcon(icon.second, 48), folder, QLatin1String(icon.first) + QStringLiteral("_x2")) && ok;
    }
    // Both gears are drawn in the 24-unit square, so a radius of 11 becomes 5.5 pixels at size 12
    // and 8.25 at size 18. The smaller one has six teeth instead of eight.
    ok = Save(DrawIcon([](QPainter& p) { Gear(p, QPointF(12, 12), 11, 6, kInk); }, 12), folder,
              QStringLiteral("gear_12")) && ok;
    ok = Save(DrawIcon([](QPainter& p) { Gear(p, QPointF(12, 12), 11, 8, kInk); }, 18), folder,
              QStringLiteral("gear_18")) && ok;
    ok = SaveLayerListPictures(folder) && ok;
    for (int size : {24, 32, 48, 128})
        ok = Save(AppIcon(size), folder, QStringLiteral("app_icon_%1").arg(size)) && ok;
    ok = Save(ShareIcon(24), folder, QStringLiteral("inkthistle24")) && ok;
    ok = Save(ShareIcon(32), folder, QStringLiteral("inkthistle32")) && ok;
    ok = Save(SketchIcon(24), folder, QStringLiteral("sketch24")) && ok;
    ok = Save(SketchIcon(32), folder, QStringLiteral("pixiv32")) && ok;
    ok = Save(ApiPicture(true, true, false), folder, QStringLiteral("api_touch_wintab")) && ok;
    ok = Save(ApiPicture(false, true, false), folder, QStringLiteral("api_wintab")) && ok;
    ok = Save(ApiPicture(true, false, true), folder, QStringLiteral("api_tabletpc")) && ok;
    ok = Save(ShortcutPicture(), folder, QStringLiteral("shortcut_image")) && ok;
    return ok ? 0 : 1;
}
