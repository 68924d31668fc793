// A photo from a camera or a phone, stored sideways with its Exif orientation, opened through the window:
// File > Open and Open as Layer show it upright.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "canvas/base/main_window_host.h"
#include "command_window.h"
#include "tests/core/sideways_photo.h"

TEST(OpenPhoto, OpenAndOpenAsLayerShowItUpright)
{
    CommandWindow fixture(false);
    QTemporaryDir files;
    ASSERT_TRUE(files.isValid());
    const QString path = files.filePath(QStringLiteral("photo.jpg"));
    WriteBytes(path, SidewaysPhotoJpeg());

    WidgetCanvas* canvas = fixture.window->openDocumentFile(path, false);
    ASSERT_NE(canvas, nullptr);
    CDocument& doc = *canvas->GetController()->GetDocument();
    EXPECT_EQ(doc.GetWidth(), kSidewaysPhotoW);
    EXPECT_EQ(doc.GetHeight(), kSidewaysPhotoH);
    ASSERT_EQ(doc.GetLayerCount(), 1);

    MainWindowHost().ImportLayerFile(path);
    ASSERT_EQ(doc.GetLayerCount(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "opened" : "opened as a layer");
        const koru::CImageTile32& image = doc.GetLayer(i)->GetTiles32();
        EXPECT_TRUE(SidewaysPhotoUpright(doc.GetWidth(), doc.GetHeight(), [&](int x, int y) {
            uint32_t v = 0;
            image.GetPixel(&v, x, y);
            return v;
        }));
    }
}
