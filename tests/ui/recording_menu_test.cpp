// The File menu's time-lapse items on the shown main window: they follow the current canvas's recording
// each time the menu opens, as the recording starts and ends and as the tabs change.

#include <gtest/gtest.h>

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTemporaryDir>

#include "canvas/base/main_window_host.h"
#include "fileio/apng_reader.h"
#include "ui/canvas/canvas_prompts.h"
#include "ui/ui_main_window.h"
#include "ui/widget_central.h"
#include "shown_canvas_window.h"

namespace {

struct RecordingMenuWindow : ShownCanvasWindow {
    QTemporaryDir dir;
    QString target = dir.path() + QStringLiteral("/lapse.png");
    TMainWindowHost savedHost = MainWindowHost();
    Ui_MainWindow& ui = window->form();
    WidgetCanvas* second = nullptr;

    RecordingMenuWindow() : ShownCanvasWindow(White())
    {
        CanvasPrompts().saveFile = [this](QWidget*, const QString&, const QString&, const QString&) { return target; };
        // The offer to convert the finished recording is declined.
        MainWindowHost().ask = [](const QString&) { return false; };
        second = new WidgetCanvas(CAppCore::Get());
        window->addCanvasWindow(second, QStringLiteral("Second"));
        second->setDocumentImage32(White());
        Activate(canvas);
    }
    ~RecordingMenuWindow()
    {
        CanvasPrompts() = DefaultCanvasPrompts();
        MainWindowHost() = savedHost;
    }
    static koru::CImage32 White()
    {
        koru::CImage32 image(64, 48);
        image.Fill(0xFFFFFFFFu);
        return image;
    }
    void Activate(WidgetCanvas* c)
    {
        QMdiArea* area = window->widgetCentral()->mdiArea();
        for (QMdiSubWindow* sub : area->subWindowList())
            if (sub->widget() == c || sub->isAncestorOf(c))
                area->setActiveSubWindow(sub);
        SettleEvents(50);
        ASSERT_EQ(window->currentCanvas(), c);
    }
    // Opens the File menu and reads its time-lapse sub-menu's Start and End.
    std::pair<bool, bool> MenuStartEnd()
    {
        ui.menu_File->popup(window->mapToGlobal(QPoint(10, 10)));
        SettleEvents(30);
        EXPECT_TRUE(ui.menu_FileLapse->menuAction()->isEnabled());
        const std::pair<bool, bool> states(ui.action_FileLapseBegin->isEnabled(), ui.action_FileLapseEnd->isEnabled());
        ui.menu_File->hide();
        SettleEvents(30);
        return states;
    }
};

using StartEnd = std::pair<bool, bool>;
const StartEnd kIdle(true, false);
const StartEnd kRecording(false, true);

}  // namespace

TEST(RecordingMenu, StartAndEndFollowTheCurrentCanvasRecording)
{
    RecordingMenuWindow w;
    EXPECT_EQ(w.MenuStartEnd(), kIdle);
    // Each canvas in turn records while the other does not.
    struct Order {
        WidgetCanvas* recording;
        WidgetCanvas* other;
        const char* file;
    } orders[] = {{w.canvas, w.second, "/first.png"}, {w.second, w.canvas, "/second.png"}};
    for (const Order& o : orders) {
        SCOPED_TRACE(o.file);
        w.Activate(o.recording);
        w.target = w.dir.path() + QLatin1String(o.file);
        w.ui.action_FileLapseBegin->trigger();
        ASSERT_TRUE(o.recording->timeLapse().IsRecording());
        EXPECT_EQ(w.MenuStartEnd(), kRecording);

        // The other tab shows Start; back on the recording one, End.
        w.Activate(o.other);
        EXPECT_EQ(w.MenuStartEnd(), kIdle);
        w.Activate(o.recording);
        EXPECT_EQ(w.MenuStartEnd(), kRecording);

        // Ended through the menu: a finished animation, and Start offered again.
        w.ui.action_FileLapseEnd->trigger();
        EXPECT_FALSE(o.recording->timeLapse().IsRecording());
        EXPECT_EQ(w.MenuStartEnd(), kIdle);
        int width = 0, height = 0, frames = 0, plays = -1;
        EXPECT_TRUE(GetApngInfo(w.target, width, height, frames, plays));
        EXPECT_GE(frames, 1);
    }
}
