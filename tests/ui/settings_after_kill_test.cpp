// What the person chose and opened survives a program that is killed: the pen-input choice and the recent
// lists are in Config.ini as soon as they change, so the next start neither asks again nor forgets them.

#include <QDir>
#include <QImage>
#include <QRadioButton>
#include <QSettings>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "killed_child.h"
#include "shown_canvas_window.h"
#include "ui/canvas/canvas_prompts.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/dialog_tablet_api.h"
#include "ui/main_window.h"
#include "ui_application.h"

namespace {

// The data home the killed run writes to: the parent's, handed down through the environment.
constexpr const char* kKilledSettingsHome = "INKTHISTLE_TEST_KILLED_SETTINGS_HOME";

// Answers the first start's pen-input question with a choice, and counts the questions.
class PenQuestionAnswer : public QObject {
public:
    int choice = -1;  // -1: leave the question alone
    int shown = 0;
    PenQuestionAnswer() { QApplication::instance()->installEventFilter(this); }
    ~PenQuestionAnswer() override { QApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        auto* dialog = dynamic_cast<DialogTabletAPI*>(watched);
        if (!dialog)
            return false;
        ++shown;
        if (choice >= 0) {
            dialog->radio(choice)->setChecked(true);
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        }
        return false;
    }
};

QString Pictures(const QString& home) { return home + QStringLiteral("/pictures/"); }

// The killed run: the pen-input question answered, a picture opened, a canvas saved under a new name, then
// SIGKILL. Returns what failed, if anything.
std::string ChooseOpenAndSaveThenDie()
{
    const QString home = QString::fromUtf8(qgetenv(kKilledSettingsHome));
    qputenv("XDG_DATA_HOME", home.toUtf8());
    StartDialogCloser()->stop();
    PenQuestionAnswer pen;
    pen.choice = 2;
    MainWindow window;
    window.setCommandLineFiles({});
    window.resize(1024, 768);
    window.show();
    if (!WaitForEvents([&] { return window.tabletApiChoice == 2; }, 10000))
        return "the pen-input question was not answered";
    if (!window.openDocumentFile(Pictures(home) + QStringLiteral("opened.png"), true))
        return "the picture did not open";
    const QString saved = Pictures(home) + QStringLiteral("saved.kvp");
    CanvasPrompts().saveFile = [saved](QWidget*, const QString&, const QString&, const QString&) { return saved; };
    window.onFileSaveAs();
    if (!QFile::exists(saved))
        return "the canvas was not saved";
    std::raise(SIGKILL);
    return "still alive";
}

}  // namespace

TEST(SettingsAfterKill, PenChoiceAndRecentFilesAreKept)
{
    std::optional<TestDataHome> parentHome;
    if (qEnvironmentVariableIsEmpty(kKilledSettingsHome)) {
        parentHome.emplace();
        const QString home = parentHome->dir.path();
        qputenv(kKilledSettingsHome, home.toUtf8());
        // The service at a closed port, no pen-input choice yet; a picture to open.
        QDir().mkpath(parentHome->DataFolder());
        WriteBytes(parentHome->DataFolder() + "Config.ini", "[net]\nserviceBaseUrl=http://127.0.0.1:9/\n");
        QDir().mkpath(Pictures(home));
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(0xff3060c0u);
        ASSERT_TRUE(picture.save(Pictures(home) + "opened.png"));
    } else {
        UiTestApplication();
    }
    ExpectKilledChild(kKilledSettingsHome, ChooseOpenAndSaveThenDie);
    const TestDataHome& home = *parentHome;
    const QString pictures = Pictures(home.dir.path());

    // Config.ini holds the choice and both lists, newest first, as a clean close writes them.
    {
        const QSettings config(home.DataFolder() + "Config.ini", QSettings::IniFormat);
        const auto value = [&config](const char* key) { return config.value(key).toString().toStdString(); };
        EXPECT_EQ(value("env/tabletAPI3"), "2");
        EXPECT_EQ(value("mru/file0"), (pictures + "saved.kvp").toStdString());
        EXPECT_EQ(value("mru/file1"), (pictures + "opened.png").toStdString());
        EXPECT_FALSE(config.contains("mru/file2"));
        EXPECT_EQ(value("mru/folder0"), QDir(pictures).absolutePath().toStdString());
        EXPECT_FALSE(config.contains("mru/folder1"));
        EXPECT_EQ(value("net/serviceBaseUrl"), "http://127.0.0.1:9/");
    }

    // The next start does not ask again.
    PenQuestionAnswer pen;
    MainWindow window;
    window.setCommandLineFiles({});
    window.resize(1024, 768);
    window.show();
    SettleEvents(1200);
    EXPECT_EQ(window.tabletApiChoice, 2);
    EXPECT_EQ(pen.shown, 0);
}
