// The layered PSD save on the shown main window: what the file cannot keep is asked about first, and Cancel
// leaves the file at the path as it was.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include "document/document.h"
#include "document/layer.h"
#include "fileio/psd_reader.h"
#include "ui/canvas/canvas_prompts.h"
#include "ui/ui_main_window.h"
#include "ui/widget_central.h"
#include "command_window.h"
#include "ui_application.h"
#include "when_modal.h"

namespace {

// The window active with its canvas current, as after a click on it; false when that does not come.
bool Activate(CommandWindow& w)
{
    QMdiArea* area = w.window->widgetCentral()->mdiArea();
    QElapsedTimer timer;
    timer.start();
    while (w.window->currentCanvas() != w.canvas && timer.elapsed() < 5000) {
        QApplication::setActiveWindow(w.window.get());
        area->setActiveSubWindow(area->subWindowList().front());
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return w.window->currentCanvas() == w.canvas;
}

// Saves through File > Save As to the path; the question's text, empty when none came. The question is
// answered with the button.
QString SaveAsPsd(CommandWindow& w, const QString& path, QMessageBox::StandardButton answer)
{
    CanvasPrompts().saveFile = [path](QWidget*, const QString&, const QString&, const QString&) { return path; };
    QString question;
    WhenModal<QMessageBox>(
        [&question, answer](QMessageBox* box) {
            question = box->text();
            box->button(answer)->click();
        },
        TModalNeed::kOptional);
    w.window->form().action_FileSaveAs->trigger();
    QCoreApplication::processEvents();  // the answer's timer, when no question came
    EXPECT_TRUE(Activate(w));
    return question;
}

}  // namespace

TEST(PsdSaveQuestion, ListsWhatTheFileLeavesOutAndCancelKeepsTheOldFile)
{
    CommandWindow w;
    struct PromptsBack {
        TCanvasPrompts prompts = CanvasPrompts();
        ~PromptsBack() { CanvasPrompts() = prompts; }
    } back;
    w.window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window.get()));
    ASSERT_TRUE(Activate(w));
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/picture.psd");

    // A mask over the 8-bit layer becomes that layer's mask: nothing to ask.
    w.MakeCurrent(1);
    w.window->form().action_LayerAddMask->trigger();
    ASSERT_EQ(w.Doc()->GetLayerCount(), 4);
    CLayer& mask = *w.Doc()->GetLayer(2);
    ASSERT_TRUE(mask.IsMasking());
    for (int y = 10; y < 20; ++y)
        for (int x = 10; x < 30; ++x)
            mask.GetTiles8().SetPixel(x, y, 255);
    EXPECT_EQ(SaveAsPsd(w, path, QMessageBox::Cancel), QString());
    const QByteArray first = ReadBytes(path);
    ASSERT_FALSE(first.isEmpty());
    TDocumentContext context;
    CDocument reopened(context);
    TPsdLoadResult result;
    ASSERT_TRUE(ReadPsd(path, reopened, result, nullptr));
    const int below = w.Doc()->IsCheckerBg() ? 0 : 1;  // the file's background layer
    ASSERT_EQ(reopened.GetLayerCount(), w.Doc()->GetLayerCount() - 1 + below);
    for (int i = 0; i < reopened.GetLayerCount(); ++i)
        EXPECT_EQ(reopened.GetLayer(i)->HasMask(), i == 1 + below) << i;

    // A stencil on the same layer: neither can be carried over, and the question says so.
    w.MakeCurrent(2);
    w.window->form().action_LayerAddStencil->trigger();
    ASSERT_EQ(w.Doc()->GetLayerCount(), 5);
    ASSERT_TRUE(w.Doc()->GetLayer(3)->IsMasking());
    const QString expected = QStringLiteral(
        "The PSD file will not keep everything in this image:\n\n"
        "- Mask and stencil layers that cannot become the layer mask of one layer (left out)\n\n"
        "Do you want to proceed?\n\n(To keep everything, save it in KVP format)");
    EXPECT_EQ(SaveAsPsd(w, path, QMessageBox::Cancel), expected);
    EXPECT_EQ(ReadBytes(path), first);
    EXPECT_EQ(SaveAsPsd(w, path, QMessageBox::Ok), expected);
    EXPECT_NE(ReadBytes(path), first);
}
