/*
 * Paints the current gradient with a gear over its right edge and opens the gradient editor on a
 * press. The gear is prepared once in the constructor, while each paint renders into a temporary
 * image of the widget's size and draws that.
 */
#include "ui/widget_grad.h"

#include <QMouseEvent>
#include <QPainter>

#include "app/interface_helpers.h"
#include "canvas/app_core.h"
#include "core/blend/blend_context.h"
#include "core/blend/blend_mode.h"
#include "core/image/display_image.h"
#include "core/util/display_scale.h"
#include "ui/gradient_editor.h"
#include "ui/gradient_preview.h"
#include "ui/icon_manager.h"
#include "ui/main_window.h"
#include "ui/main_window_global.h"

WidgetGrad::WidgetGrad(QWidget* parent) : QWidget(parent), m_gear(0, 0)
{
    setContentsMargins(4, 4, 4, 4);
    setCursor(Qt::PointingHandCursor);
    if (loadImage32(QStringLiteral(":/images/gear_12.png"), m_gear)) {
        ScaleImageForDpi(&m_gear);
        tintIcon(m_gear);
    }
    // The widget may grow wider than its hint but not taller.
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Maximum);
}

QSize WidgetGrad::sizeHint() const { return QSize(ScaleByDpiCeil(120), ScaleByDpiCeil(24)); }

void renderGradientPreview(koru::CImage32& image, const koru::CImage32& gear)
{
    CPaintContext& paint = CAppCore::Get()->GetPaintContext();
    // Without a main window or a valid index the image keeps what the caller filled in, and the
    // gear is still drawn.
    if (mainWindow) {
        const std::vector<CGradient>& list = mainWindow->gradientList();
        const int index = mainWindow->GetCurrentGradientIndex();
        if (index >= 0 && index < int(list.size()))
            paintGradientPreview(image, paint, list[size_t(index)]);
    }
    if (gear.Width() <= 0 || gear.Height() <= 0)
        return;
    TBlendContext<uint32_t> ctx;
    ctx.op = kOpNormal;
    // In a 120 x 24 image a 12 x 12 gear lands at x = 120 - 12 = 108 and y = 12 - 6 = 6.
    image.Blt(&ctx, image.Width() - gear.Width(), image.Height() / 2 - gear.Height() / 2, gear);
}

void WidgetGrad::paintEvent(QPaintEvent*)
{
    koru::CImageView image(width(), height());
    // Nothing is painted unless the image has exactly the size asked for.
    if (image.Width() != width() || image.Height() != height())
        return;
    image.Fill(0xFFFFFFFFu);
    renderGradientPreview(image, m_gear);
    QPainter painter(this);
    image.Draw(&painter);
}

void WidgetGrad::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    showGradientEditor();
}
