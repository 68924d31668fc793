/*
 * Checks two picture widgets: their size hints, the pixels they keep and what they paint. One
 * takes its image from memory and can be given another later, the other loads a resource and
 * scales its hint with the display scale.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>

#include "core/image/image.h"
#include "core/util/display_scale.h"
#include "ui/panels/widget_image32.h"
#include "ui/widget_resource.h"
#include "ui_application.h"

TEST(WidgetImage32, SizeHintFollowsTheLastImage)
{
    UiTestApplication();
    WidgetImage32 empty;
    EXPECT_EQ(empty.sizeHint(), QSize(0, 0));
    EXPECT_EQ(empty.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(empty.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);

    koru::CImage32 image;
    ASSERT_TRUE(image.Resize(3, 2));
    image.Fill(0x80102030);
    image.SetPixel(2, 1, 0xFFFF0000);
    empty.setImage(&image);
    EXPECT_EQ(empty.sizeHint(), QSize(3, 2));
    EXPECT_EQ(empty.picture().format(), QImage::Format_ARGB32);
    // The half-transparent pixel must come back unchanged; premultiplied storage would turn it
    // into 0x80081018.
    EXPECT_EQ(empty.picture().pixel(0, 0), 0x80102030u);
    EXPECT_EQ(empty.picture().pixel(2, 1), 0xFFFF0000u);
    // A null image keeps the picture; a later image replaces it.
    empty.setImage(nullptr);
    EXPECT_EQ(empty.sizeHint(), QSize(3, 2));
    EXPECT_EQ(empty.picture().pixel(2, 1), 0xFFFF0000u);
    WidgetImage32 shown(&image);
    EXPECT_EQ(shown.sizeHint(), QSize(3, 2));
    // Painted at its own size from the top left, however large the widget.
    shown.resize(6, 4);
    const QImage drawn = shown.grab().toImage();
    EXPECT_EQ(drawn.pixel(2, 1), 0xFFFF0000u);
    EXPECT_NE(drawn.pixel(5, 3), 0xFFFF0000u);
    koru::CImage32 wide;
    ASSERT_TRUE(wide.Resize(5, 1));
    shown.setImage(&wide);
    EXPECT_EQ(shown.sizeHint(), QSize(5, 1));
}

TEST(WidgetResource, SizeHintIsThePictureScaled)
{
    UiTestApplication();
    WidgetResource missing(QStringLiteral(":/no/such/picture.png"));
    EXPECT_EQ(missing.sizeHint(), QSize(0, 0));
    WidgetResource picture(QStringLiteral(":/images/shortcut_image.png"));
    const QSize natural = picture.picture().size();
    // An unloaded picture would give 0 x 0 and let the comparisons below pass without meaning.
    ASSERT_FALSE(natural.isEmpty());
    EXPECT_EQ(picture.sizeHint(), natural);
    const double scale = GetDisplayScale();
    SetDisplayScale(1.5);
    // One and a half times, rounded up in whole numbers: 33 gives (99 + 1) / 2 = 50. The widget
    // predates the change, so the hint must follow the current scale.
    EXPECT_EQ(picture.sizeHint(), QSize((natural.width() * 3 + 1) / 2, (natural.height() * 3 + 1) / 2));
    SetDisplayScale(scale);
}
