// The shown main window auto-saves every canvas with unsaved work, not only the current one, and after the
// program is killed the next start recovers each of them.

#include <QDir>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "canvas/app_core.h"
#include "canvas/base/main_window_host.h"
#include "canvas/canvas_controller.h"
#include "core/image/image.h"
#include "core/util/progress.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/undo/undo_manager.h"
#include "fileio/auto_save_manager.h"
#include "i18n/tool_texts.h"
#include "killed_child.h"
#include "shown_canvas_window.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/main_window.h"
#include "ui_application.h"

namespace {

// The data home the killed run writes to: the parent's, handed down through the environment.
constexpr const char* kKilledRunHome = "INKTHISTLE_TEST_KILLED_RUN_HOME";

// The process clock, with a jump forward the test makes.
int64_t g_clockOffsetMs = 0;
int64_t OffsetClock()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() + g_clockOffsetMs;
}

struct TPage {
    const char* name;
    int width;
    int height;
    uint32_t ink;
};
const TPage kPages[] = {
    {"/home/user/comics/page-a.kvp", 96, 64, 0xff2040c0u},  // drawn first, then left in the background
    {"/home/user/comics/page-b.kvp", 64, 96, 0xffc04020u},  // the current one
};

// A step recorded as a stroke would: ink in the top layer, the history moves, the document is modified.
void Paint(WidgetCanvas& canvas, uint32_t ink)
{
    CCanvasController& controller = *canvas.GetController();
    CDocument& doc = *controller.GetDocument();
    koru::CImageTile32& tiles = doc.GetLayers().GetAt(doc.GetLayerCount() - 1)->GetTiles32();
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 30; ++x)
            tiles.SetPixel(x, y, ink);
    controller.GetHolder()->undo->PushDpi(doc.GetDpi(), doc.GetDpi(), "paint");
    doc.SetModified();
}

QStringList AutoSaveIds(const QString& dataFolder)
{
    QStringList ids;
    int64_t id = 0;
    for (const QString& name : QDir(dataFolder + "autosave").entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (ParseAutoSaveId(name, id))
            ids << name;
    return ids;
}

// The killed run: two canvases drawn on, the ticks of the shown window auto-save both, then SIGKILL.
// Returns what failed, if anything.
std::string DrawOnTwoCanvasesUntilBothAreAutoSaved()
{
    qputenv("XDG_DATA_HOME", qgetenv(kKilledRunHome));
    SetClockSourceForTest(&OffsetClock);
    MainWindow window;
    window.setCommandLineFiles({});
    std::vector<WidgetCanvas*> canvases;
    for (const TPage& page : kPages) {
        auto* canvas = new WidgetCanvas(CAppCore::Get());
        koru::CImage32 image(page.width, page.height);
        image.Fill(0xffffffffu);
        canvas->setDocumentImage32(image);
        canvas->GetController()->GetDocument()->SetName(QString::fromLatin1(page.name));
        window.addCanvasWindow(canvas, QString::fromLatin1(page.name));
        canvases.push_back(canvas);
    }
    window.resize(1024, 768);
    window.show();
    SettleEvents(800);
    if (window.currentCanvas() != canvases[1])
        return "the second canvas is not the current one";
    for (size_t i = 0; i < canvases.size(); ++i)
        Paint(*canvases[i], kPages[i].ink);
    SettleEvents(400);  // the ticks notice the changes
    g_clockOffsetMs += 61000;
    const QString data = window.dataFolder();
    const bool saved = WaitForEvents(
        [&] {
            const QStringList ids = AutoSaveIds(data);
            if (ids.size() != 2)
                return false;
            for (const QString& id : ids)
                if (!QFile::exists(data + "autosave_backup/" + id + ".kvp"))
                    return false;
            return true;
        },
        20000);
    if (!saved)
        return "not every canvas was auto-saved; folders: " + AutoSaveIds(data).join(' ').toStdString();
    std::raise(SIGKILL);
    return "still alive";
}

TEST(AutoSaveWindow, EveryChangedCanvasIsAutoSavedAndRecoveredAfterAKill)
{
    std::optional<TestDataHome> parentHome;
    if (qEnvironmentVariableIsEmpty(kKilledRunHome)) {
        parentHome.emplace();
        qputenv(kKilledRunHome, parentHome->dir.path().toUtf8());
    } else {
        UiTestApplication();
    }
    ExpectKilledChild(kKilledRunHome, DrawOnTwoCanvasesUntilBothAreAutoSaved);
    const TestDataHome& home = *parentHome;
    const QStringList ids = AutoSaveIds(home.DataFolder());
    ASSERT_EQ(ids.size(), 2);

    // The next start offers both, the first drawn first.
    MainWindow window;
    window.setCommandLineFiles({});
    QStringList questions;
    MainWindowHost().ask = [&](const QString& text) {
        questions << text;
        return true;
    };
    window.resize(1024, 768);
    window.show();
    ASSERT_TRUE(WaitForEvents([&] { return window.canvasList().size() == 2; }, 10000));
    ASSERT_EQ(questions.size(), 2);
    const std::vector<WidgetCanvas*> canvases = window.canvasList();
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(kPages[i].name);
        EXPECT_EQ(questions[i], trTool(kToolRecoverAutoSave) + "\n\n" + kPages[i].name);
        WidgetCanvas& canvas = *canvases[size_t(i)];
        EXPECT_EQ(canvas.autoSaveId(), ids[i]);
        EXPECT_TRUE(canvas.hasUnsavedChanges());
        const CDocument& doc = *canvas.GetController()->GetDocument();
        EXPECT_EQ(doc.GetName(), kPages[i].name);
        EXPECT_EQ(doc.GetWidth(), kPages[i].width);
        EXPECT_EQ(doc.GetHeight(), kPages[i].height);
        uint32_t painted = 0, outside = 0;
        const koru::CImageTile32& tiles = doc.GetLayers().GetAt(doc.GetLayerCount() - 1)->GetTiles32();
        tiles.GetPixel(&painted, 20, 20);
        tiles.GetPixel(&outside, 40, 40);
        EXPECT_EQ(painted, kPages[i].ink);
        EXPECT_EQ(outside, 0xffffffffu);
    }
}

}  // namespace
