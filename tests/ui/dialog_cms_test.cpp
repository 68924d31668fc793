// The colour-management dialog and its command: which controls can be used for which profiles, profile
// choices from the list (a vanished file, a file that is no profile), live edits put back exactly by
// Cancel, OK's marks, and the warning without a display profile.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

#include <functional>

#include "brush/base/paint_context.h"
#include "canvas/base/app_context.h"
#include "fileio/base/color_manager.h"
#include "fileio/base/color_profile_list.h"
#include "tests/fileio/icc_test_profiles.h"
#include "ui/canvas/canvas_prompts.h"
#include "ui/dialogs/canvas/dialog_cms.h"
#include "command_window.h"

// Receives the links that would otherwise open outside the test. QDesktopServices calls the slot
// by its name, so the class needs Q_OBJECT, and the moc file is included at the end for it.
class CmsUrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls.push_back(url); }
};

namespace {

// A window with one canvas and a profile list of files in a temporary "icc_profile" folder: RGB entries
// 0 "Gamma 1.8", 1 a file that is no profile, 2 a file that has gone; CMYK entry 0 the test printer.
struct CmsWindow : CommandWindow {
    QByteArray srgb = icc_test::SrgbProfile();
    QByteArray gamma18 = icc_test::GammaRgbProfile(1.8, "Gamma 1.8");
    QByteArray cmyk = icc_test::CmykProfile();
    // The application's own list, not a copy. It must be declared before savedList, which copies
    // it: members are initialised in the order of their declaration, and the copy has to be made
    // before the constructor body replaces the entries.
    CColorProfileList& list = CAppCore::Get()->GetPaintContext().ColorManagement();
    CColorProfileList savedList = list;
    // Plays the user: it gets the open dialog and returns true for OK. While it is empty, the
    // dialog is cancelled.
    std::function<bool(DialogCMS&)> answer;
    int warnings = 0;

    CmsWindow()
    {
        const QString folder = DataFolder() + QStringLiteral("icc_profile/");
        QDir().mkpath(folder);
        const auto write = [&](const char* name, const QByteArray& bytes) {
            QFile file(folder + QLatin1String(name));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
            return file.fileName();
        };
        // Paths and names belong together by index. The file gone.icc gets a path but is never
        // written, which makes it the vanished file.
        list = CColorProfileList();
        list.rgbPaths = {write("gamma18.icc", gamma18), write("broken.icc", "not a profile"),
                         folder + QStringLiteral("gone.icc")};
        list.rgbNames = {"Gamma 1.8", "Broken", "Gone"};
        list.cmykPaths = {write("printer.icc", cmyk)};
        list.cmykNames = {"Printer"};
        TCanvasPrompts& p = CanvasPrompts();
        // Takes the place of the modal loop, so no test waits for input. A dialog of another type
        // is rejected as well.
        p.exec = [this](QDialog* dialog) {
            auto* d = dynamic_cast<DialogCMS*>(dialog);
            return d && answer && answer(*d) ? int(QDialog::Accepted) : int(QDialog::Rejected);
        };
        p.warn = [this](QWidget*, const QString&) { ++warnings; };
    }
    ~CmsWindow()
    {
        // Both hooks hold a pointer to this window, so they must be replaced before it goes.
        CanvasPrompts() = DefaultCanvasPrompts();
        list = savedList;
    }
    CColorManager& Cm() const { return *Doc()->GetColorManager(); }
};

// What the dialog and the manager show, for comparing.
struct TCmsState {
    QByteArray rgb, cmyk;
    bool enabled, proof, blackPoint, monitor;
    int intent;
    // Profiles are compared by their bytes, so two profiles with the same name still count as
    // different.
    bool operator==(const TCmsState& o) const
    {
        return rgb == o.rgb && cmyk == o.cmyk && enabled == o.enabled && proof == o.proof &&
               blackPoint == o.blackPoint && monitor == o.monitor && intent == o.intent;
    }
};

TCmsState CmsStateOf(const CColorManager& m)
{
    // The values are matched to the fields by position. Four neighbours are bools, so a swapped
    // pair would compile without complaint.
    return {m.GetRgbProfileBytes(), m.GetCmykProfileBytes(), m.IsEnabled(), m.IsCmykView(),
            m.GetBlackPointCompensation(), m.UseMonitorProfile(), m.GetIntent()};
}

}  // namespace

TEST(ColorManagementDialog, EnableRulesFollowTheProfiles)
{
    CmsWindow w;
    struct Case {
        bool rgb, cmyk, enabled;
        // "Enable" follows the RGB profile alone, while the proof box needs both profiles and
        // colour management switched on. With both profiles but management off, only "Enable" can
        // be clicked.
        bool enableClickable, proofClickable;
    } cases[] = {
        {false, false, false, false, false}, {false, true, true, false, false}, {true, false, true, true, false},
        {true, true, false, true, false},    {true, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rgb << c.cmyk << c.enabled);
        CColorManager& m = w.Cm();
        // All cases share one manager, so both slots are emptied before the case fills its own.
        m.ClearRgbProfile();
        m.ClearCmykProfile();
        if (c.rgb)
            ASSERT_TRUE(m.LoadRgbProfile(w.srgb.constData(), w.srgb.size()));
        if (c.cmyk)
            ASSERT_TRUE(m.LoadCmykProfile(w.cmyk.constData(), w.cmyk.size()));
        m.SetEnabled(c.enabled);
        m.ResetTransforms();
        DialogCMS d;
        d.loadFrom(&m);
        EXPECT_EQ(d.enableBox()->isEnabled(), c.enableClickable);
        EXPECT_EQ(d.proofBox()->isEnabled(), c.proofClickable);
        // Checked and clickable are separate: with only a CMYK profile and management on, the box
        // is checked but cannot be clicked.
        EXPECT_EQ(d.enableBox()->isChecked(), c.enabled);
        EXPECT_EQ(d.cmykLabel()->text(), c.cmyk ? QString::fromStdString(m.GetCmykProfileName()) : "-----");
        EXPECT_FALSE(d.monitorBox()->isEnabled());  // no monitor profile bytes
    }

    // Without an RGB profile, choosing one makes "Enable" clickable at once; the list's first item does
    // nothing, "-----" removes the profile.
    CColorManager& m = w.Cm();
    m.ClearRgbProfile();
    m.ResetTransforms();
    DialogCMS d;
    d.loadFrom(&m);
    // The prompt, "-----" and the three list entries. List entry n is therefore item n + 2: "Gamma
    // 1.8" is item 2 and the vanished file item 4.
    ASSERT_EQ(d.rgbCombo()->count(), 5);
    EXPECT_EQ(d.rgbCombo()->itemText(0), QStringLiteral("[ Select RGB Profile ]"));
    EXPECT_EQ(d.rgbCombo()->itemText(2), QStringLiteral("Gamma 1.8"));
    ASSERT_FALSE(d.enableBox()->isEnabled());
    d.onComboRGB(2);
    EXPECT_TRUE(d.enableBox()->isEnabled());
    EXPECT_EQ(d.rgbLabel()->text(), QStringLiteral("Gamma 1.8"));
    EXPECT_EQ(m.GetRgbProfileBytes(), w.gamma18);
    d.onComboRGB(0);
    EXPECT_EQ(m.GetRgbProfileBytes(), w.gamma18);
    d.onComboRGB(1);
    EXPECT_FALSE(m.HasRgbProfile());
    EXPECT_EQ(d.rgbLabel()->text(), QStringLiteral("-----"));
    EXPECT_FALSE(d.enableBox()->isEnabled());
}

TEST(ColorManagementDialog, AVanishedFileIsIgnoredAndAFileThatIsNoProfileEmptiesTheSlot)
{
    CmsWindow w;
    CColorManager& m = w.Cm();
    // This profile is not in the list, so finding its bytes later proves that the slot was left
    // alone.
    ASSERT_TRUE(m.LoadRgbProfile(w.srgb.constData(), w.srgb.size()));
    DialogCMS d;
    d.loadFrom(&m);
    d.onComboRGB(4);  // gone
    EXPECT_EQ(m.GetRgbProfileBytes(), w.srgb);
    d.onComboRGB(99);  // outside the list
    EXPECT_EQ(m.GetRgbProfileBytes(), w.srgb);
    // Unlike the vanished file, this one can be read, so the old profile is dropped although
    // nothing valid takes its place.
    d.onComboRGB(3);  // broken
    EXPECT_FALSE(m.HasRgbProfile());
    EXPECT_EQ(d.rgbLabel()->text(), QStringLiteral("-----"));
    // An RGB profile in the CMYK list's place is not a CMYK profile.
    w.list.cmykPaths[0] = w.list.rgbPaths[0];
    // Item 2 is CMYK entry 0, whose path was changed after the dialog was filled; the path has to
    // be looked up at the time of the choice.
    d.onComboCMYK(2);
    EXPECT_FALSE(m.HasCmykProfile());
}

TEST(ColorManagementCommand, CancelPutsEveryLiveEditBack)
{
    CmsWindow w;
    CColorManager& m = w.Cm();
    ASSERT_TRUE(m.LoadRgbProfile(w.srgb.constData(), w.srgb.size()));
    m.SetEnabled(true);
    m.ResetTransforms();
    ASSERT_FALSE(m.HasCmykProfile());
    const TCmsState before = CmsStateOf(m);
    // Cancel runs first, because it must leave the manager as it was; the OK round then starts
    // from the same state.
    for (bool accept : {false, true}) {
        SCOPED_TRACE(accept);
        TCmsState seen{};
        w.answer = [&](DialogCMS& d) {
            d.onComboRGB(2);
            d.onComboCMYK(2);  // into the slot that was empty
            d.onProof(true);
            d.onComboIntent(CColorManager::kIntentRelative);
            d.onBlackPoint(false);
            d.monitorBox()->setChecked(false);
            d.onCheckMonitor(false);
            // Taken as the last act before the dialog closes, so it holds all the edits together.
            seen = CmsStateOf(m);
            return accept;
        };
        w.canvas->settingsChanged = false;
        // Set again in each round, as both outcomes are judged against true: Cancel must keep it
        // and OK must turn it off.
        AppContext().useMonitorProfile = true;
        w.window->onViewCMSSettings();
        // Each edit was live while the dialog was open.
        EXPECT_EQ(seen.rgb, w.gamma18);
        EXPECT_EQ(seen.cmyk, w.cmyk);
        EXPECT_EQ(seen.intent, CColorManager::kIntentRelative);
        if (!accept) {
            EXPECT_TRUE(CmsStateOf(m) == before);
            EXPECT_FALSE(m.HasCmykProfile());
            // Equal settings alone would not show that the display conversion exists again after
            // the profiles were put back.
            EXPECT_TRUE(m.HasTransform(CColorManager::kTransformDisplay));
            EXPECT_FALSE(w.canvas->settingsChanged);
            EXPECT_TRUE(AppContext().useMonitorProfile);
        } else {
            EXPECT_TRUE(CmsStateOf(m) == seen);
            EXPECT_TRUE(w.canvas->settingsChanged);
            EXPECT_FALSE(AppContext().useMonitorProfile);
        }
    }
    // This setting belongs to the application and outlives the window, so it is put back for later
    // tests.
    AppContext().useMonitorProfile = true;

    // OK with nothing altered still marks the canvas.
    w.answer = [](DialogCMS&) { return true; };
    w.canvas->settingsChanged = false;
    w.window->onViewCMSSettings();
    EXPECT_TRUE(w.canvas->settingsChanged);
}

TEST(ColorManagementCommand, WarnsAtEveryShowingWithoutADisplayProfile)
{
    CmsWindow w;
    w.answer = [](DialogCMS& d) {
        // The replaced exec never shows the dialog, so the answer does it, once for each opening.
        d.show();
        d.hide();
        return false;
    };
    w.window->onViewCMSSettings();
    EXPECT_EQ(w.warnings, 0);
    w.Cm().ClearProfileSlot(CColorManager::kSlotBuiltIn);
    ASSERT_FALSE(w.Cm().HasDisplayProfile());
    // Opened twice to show that the warning is not limited to the first time.
    w.window->onViewCMSSettings();
    w.window->onViewCMSSettings();
    EXPECT_EQ(w.warnings, 2);
}

TEST(ColorManagementDialog, FolderButtonOpensTheUserProfileFolder)
{
    CmsWindow w;
    CmsUrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
    DialogCMS d;
    EXPECT_EQ(d.folderButton()->focusPolicy(), Qt::NoFocus);
    d.folderButton()->click();
    // The handler is removed before the assertions, since a failed ASSERT returns at once and
    // would leave it pointing at a destroyed recorder.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(recorder.urls.size(), 1);
    EXPECT_EQ(recorder.urls[0].toLocalFile(), AppContext().iccProfileFolder());
    // Two empty paths would also be equal, so the comparison above needs this check.
    EXPECT_FALSE(AppContext().iccProfileFolder().isEmpty());
}

#include "dialog_cms_test.moc"
