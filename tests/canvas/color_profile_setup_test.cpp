// The start-up colour set-up: the data folder's "icc_profile" joins the scan after the system folders, and a
// new canvas's manager takes the monitor profile named in the settings and the use-monitor setting.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "canvas/base/app_context.h"
#include "canvas/base/app_services.h"
#include "canvas/base/color_profile_setup.h"
#include "core/util/file_system.h"
#include "fileio/base/color_manager.h"
#include "fileio/base/color_profile_list.h"
#include "tests/fileio/icc_test_profiles.h"

namespace {

// Opening with Truncate lets a second call on the same path replace the file, which the monitor
// test uses to turn a profile into junk. The file closes when f leaves scope, so the bytes are
// written out before the caller goes on. A failed ASSERT leaves only this helper: the failure is
// recorded, but the calling test continues.
void ProfileSetupWrite(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// The settings are registered by address, so TearDown unregisters them while the member still
// exists. It also clears the display profile path and the data folder, which outlive a test and
// would otherwise reach the next one.
struct ColorProfileSetup : ::testing::Test {
    QTemporaryDir dir;
    CMemorySettings settings;
    void SetUp() override { SetAppSettings(&settings); }
    void TearDown() override
    {
        SetAppSettings(nullptr);
        SetDisplayProfilePath(QString());
        AppContext().SetDataFolder(QString());
    }
};

TEST_F(ColorProfileSetup, ScanTakesTheSystemFoldersThenTheDataFolder)
{
    // Saved before the test replaces them. A null array means the variable was not set, which
    // differs from set but empty.
    const QByteArray oldHome = qgetenv("XDG_DATA_HOME"), oldDirs = qgetenv("XDG_DATA_DIRS");
    QDir root(dir.path());
    ASSERT_TRUE(root.mkpath("system/color/icc") && root.mkpath("data/icc_profile"));
    ProfileSetupWrite(root.filePath("system/color/icc/a.icc"), icc_test::GammaRgbProfile(1.0, "System"));
    ProfileSetupWrite(root.filePath("data/icc_profile/b.icc"), icc_test::GammaRgbProfile(1.8, "Data"));
    ProfileSetupWrite(root.filePath("data/icc_profile/c.icm"), icc_test::CmykProfile("Data CMYK"));
    // A folder that is not there, so profiles in the user's own data folder cannot join the list.
    qputenv("XDG_DATA_HOME", root.filePath("nothing").toLocal8Bit());
    qputenv("XDG_DATA_DIRS", root.filePath("system").toLocal8Bit());
    AppContext().SetDataFolder(root.filePath("data"));

    CColorProfileList list;
    ScanColorProfiles(list);
    // Other entries may stand ahead, so only the order of the last two is checked.
    ASSERT_GE(list.rgbNames.size(), 2u);
    EXPECT_EQ(list.rgbNames.back(), "Data");
    EXPECT_EQ(list.rgbNames[list.rgbNames.size() - 2], "System");
    ASSERT_EQ(list.cmykNames.size(), 1u);
    EXPECT_EQ(list.cmykNames[0], "Data CMYK");

    // A variable that was unset is removed again rather than left empty.
    oldHome.isNull() ? qunsetenv("XDG_DATA_HOME") : qputenv("XDG_DATA_HOME", oldHome);
    oldDirs.isNull() ? qunsetenv("XDG_DATA_DIRS") : qputenv("XDG_DATA_DIRS", oldDirs);
}

TEST_F(ColorProfileSetup, MonitorProfileFromTheSettings)
{
    // No path: no monitor profile, the built-in destination.
    LoadMonitorProfileSetting();
    EXPECT_TRUE(GetDisplayProfilePath().isEmpty());
    CColorManager none;
    // Set against the expected result, so the true below can only come from ApplyMonitorProfile.
    none.SetUseMonitorProfile(false);
    ApplyMonitorProfile(none);
    EXPECT_FALSE(none.HasMonitorProfile());
    EXPECT_TRUE(none.UseMonitorProfile());

    const QString path = dir.filePath("monitor.icc");
    ProfileSetupWrite(path, icc_test::GammaRgbProfile(2.4, "Monitor"));
    settings.SetString(kSettingMonitorProfile, path.toStdString());
    // Loading and use are separate: with false stored, the profile is still loaded, just not used.
    settings.SetBool(kSettingUseMonitorProfile, false);
    LoadMonitorProfileSetting();
    EXPECT_EQ(GetDisplayProfilePath(), path);
    CColorManager cm;
    ApplyMonitorProfile(cm);
    EXPECT_TRUE(cm.HasMonitorProfile());
    EXPECT_FALSE(cm.UseMonitorProfile());
    cm.SetUseMonitorProfile(true);
    EXPECT_EQ(cm.GetDisplayProfileName(), "Monitor");

    // A path to no profile loads nothing.
    ProfileSetupWrite(path, QByteArray("junk"));
    // The path is unchanged and LoadMonitorProfileSetting is not called again; a new manager reads
    // the file afresh.
    CColorManager junk;
    ApplyMonitorProfile(junk);
    EXPECT_FALSE(junk.HasMonitorProfile());
}

}  // namespace
