// Refused files on the shown main window: whatever the road (File > Open, a drop on the document area, Open
// as Layer, a drop on the layer list), one box shows the path and the reason the reader knows.

#include <gtest/gtest.h>

#include <QDropEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "command_window.h"
#include "fileio/image_read.h"
#include "fileio/packed_document.h"
#include "i18n/tool_texts.h"
#include "tests/fileio/psd_file_builder.h"
#include "ui/canvas/canvas_prompts.h"
#include "ui/panels/widget_layer.h"
#include "ui/widget_central.h"
#include "window_scenario.h"

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A drag of the file that enters target and is dropped there.
void Drop(QWidget* target, const QString& path)
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
}

}  // namespace

TEST(OpenRefusal, EachRoadShowsOneBoxWithThePathAndTheReason)
{
    CommandWindow cw;
    cw.window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(cw.window.get()));
    QTemporaryDir files;
    const QString d = files.path() + "/";
    ASSERT_TRUE(SaveDocumentToTarget(*cw.Doc(), d + "good.kvp", false));
    const QByteArray kvp = ReadAll(d + "good.kvp");
    ASSERT_GT(kvp.size(), 40);
    // The sizes of the header stay right, so the quick check lets both through to the reader.
    QByteArray tag = kvp, xml = kvp;
    tag[6] = 'X';
    const int xmlSize = int(uchar(kvp[12])) | int(uchar(kvp[13])) << 8 | int(uchar(kvp[14])) << 16;
    const QByteArray unclosed = "<Kviapp><Layers>";
    xml.replace(20, xmlSize, unclosed + QByteArray(xmlSize - unclosed.size(), ' '));
    WriteBytes(d + "tag.kvp", tag);
    WriteBytes(d + "xml.kvp", xml);
    QByteArray psb = psd_test::TwoPixelPsd();
    psb[5] = 2;
    WriteBytes(d + "large.psd", psb);
    WriteBytes(d + "text.png", "not a picture");
    QString pictureReason;
    koru::CImage32 unused;
    ASSERT_FALSE(ReadImageFile32(d + "text.png", unused, &pictureReason));

    const TCanvasPrompts saved = CanvasPrompts();
    QStringList chosen;
    CanvasPrompts().openFiles = [&](QWidget*, const QString&, const QString&, const QString&) { return chosen; };
    WidgetLayerList* list = cw.window->layerPanel()->layerList();
    enum TRoad { kOpen, kDropOnWindow, kOpenAsLayer, kDropOnLayers };
    const std::function<void(const QString&)> roads[] = {
        [&](const QString& path) { EXPECT_EQ(cw.window->openDocumentFile(path, true), nullptr); },
        [&](const QString& path) { Drop(cw.window->widgetCentral(), path); },
        [&](const QString& path) {
            chosen = QStringList{path};
            cw.canvas->openAsLayer();
        },
        [&](const QString& path) { Drop(list, path); },
    };
    struct Case {
        const char* file;
        std::vector<TRoad> roads;
        QString reason;
    };
    const Case cases[] = {
        {"tag.kvp", {kOpen, kDropOnWindow, kOpenAsLayer, kDropOnLayers}, "Invalid KVP file: not a packed document"},
        {"xml.kvp", {kOpen, kOpenAsLayer}, "Invalid KVP file: XML part does not parse at line 1"},
        {"large.psd", {kOpen, kDropOnWindow}, "Not a valid PSD file: large-document (PSB) files are not read"},
        {"text.png", {kOpenAsLayer, kDropOnLayers}, pictureReason},
    };
    const size_t canvases = cw.window->canvasList().size();
    const int layers = cw.Doc()->GetLayerCount();
    for (const Case& c : cases) {
        for (TRoad road : c.roads) {
            SCOPED_TRACE(testing::Message() << c.file << " road " << road);
            const QString path = d + c.file;
            ModalAnswers modal;
            roads[road](path);
            EXPECT_EQ(modal.texts, QStringList{trTool(67) + "\n\n" + path + "\n\n" + c.reason})
                << modal.texts.join(" / ").toStdString();
            EXPECT_EQ(cw.window->canvasList().size(), canvases);
            EXPECT_EQ(cw.Doc()->GetLayerCount(), layers);
        }
    }
    CanvasPrompts() = saved;
}
