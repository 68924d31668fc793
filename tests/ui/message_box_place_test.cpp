// Message boxes of the shown main window open centred over it, as Qt places a box whose parent is that
// window: the boxes of canvas commands, of the close question and of files being opened (whose canvas is
// not yet in a tab).

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <vector>

#include "canvas/app_core.h"
#include "canvas/canvas_controller.h"
#include "canvas/tool_controller.h"
#include "document/document.h"
#include "shown_canvas_window.h"
#include "tests/fileio/psd_file_builder.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/main_window.h"
#include "window_scenario.h"

namespace {

// A KVP file whose sizes agree with its header but whose parts are not a document.
QByteArray JunkKvp()
{
    QByteArray bytes("kvipack\0", 8);
    psd_test::AppendBe(bytes, 0, 4);
    for (uint32_t size : {16u, 8u})
        for (int i = 0; i < 4; ++i)
            bytes.append(char(size >> (8 * i) & 0xFF));
    return bytes + QByteArray(24, 'x');
}

// Where a box lands: its centre, that of the same box given the main window as parent, and its window.
struct TBoxPlace {
    QString text;
    QPoint centre;
    QPoint expected;
    QWidget* owner = nullptr;
};

}  // namespace

TEST(MessageBoxPlace, CentredOverTheMainWindow)
{
    FreshData home;
    QTemporaryDir files;
    const QString psd = files.filePath(QStringLiteral("dissolve.psd"));
    const QString kvp = files.filePath(QStringLiteral("junk.kvp"));
    WriteBytes(psd, psd_test::TwoPixelPsd("diss"));
    WriteBytes(kvp, JunkKvp());

    MainWindow window;
    window.setCommandLineFiles({});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    SettleEvents(800);
    // Away from the screen's top-left corner, and small enough for a box centred over it to fit the screen.
    window.setWindowState(Qt::WindowNoState);
    window.setGeometry(60, 20, 720, 560);
    SettleEvents(200);
    ASSERT_EQ(window.geometry().topLeft(), QPoint(60, 20));

    auto* large = new WidgetCanvas(CAppCore::Get(), &MainWindowHost());
    large->GetController()->ResetCanvas(300, 300, kLayer32bpp, 72);
    window.addCanvasWindow(large, QStringLiteral("Untitled"));
    QPointer<WidgetCanvas> changed = large;

    struct Case {
        const char* what;
        std::function<void()> run;
        int boxes;
    };
    const Case cases[] = {
        {"a canvas command (ICO export of a canvas over 256 px)", [&] { window.onFileExportICO(); }, 1},
        {"the close question (cancelled)",
         [&] {
             changed->GetController()->GetToolController()->AddLayer(CToolController::kAdd8bpp);
             window.onFileClose();
         },
         1},
        {"a PSD opened with a notice", [&] { window.openDocumentFile(psd, false); }, 1},
        {"a KVP that cannot be read", [&] { window.openDocumentFile(kvp, false); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The window active again, as after a box the person closed.
        QApplication::setActiveWindow(&window);
        SettleEvents(50);
        std::vector<TBoxPlace> places;
        ModalAnswers modal;
        const auto record = [&window, &places](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            QMessageBox same(box->icon(), box->windowTitle(), box->text(), box->standardButtons(), &window);
            same.show();
            places.push_back({box->text(), box->geometry().center(), same.geometry().center(),
                              box->parentWidget() ? box->parentWidget()->window() : nullptr});
            same.hide();
            box->reject();
        };
        for (int i = 0; i < 4; ++i)
            modal.answers.push_back(record);
        c.run();
        EXPECT_EQ(int(places.size()), c.boxes) << modal.texts.join('|').toStdString();
        for (const TBoxPlace& p : places) {
            SCOPED_TRACE(p.text.toStdString());
            EXPECT_EQ(p.owner, &window);
            EXPECT_LE((p.centre - p.expected).manhattanLength(), 4)
                << "at " << p.centre.x() << "," << p.centre.y() << ", over the window at " << p.expected.x() << ","
                << p.expected.y();
        }
    }
    ASSERT_FALSE(changed.isNull());
    changed->GetRecord().unsaved = false;
    changed->GetController()->GetDocument()->ClearModified();
}
