// The application's profile list: files are sorted into RGB and CMYK by their colour space, folder by
// folder; other files and spaces are left out. And the system colour folders that stand in for the Windows
// colour directory.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <vector>

#include "fileio/base/color_profile_list.h"
#include "tests/fileio/icc_test_profiles.h"

namespace {

// ASSERT_* returns from the function it stands in, so this helper must be void, and a failed write
// marks the test failed without stopping the caller.
void ProfileListWrite(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

TEST(ColorProfileList, FoldersAddRgbAndCmykFiles)
{
    QTemporaryDir first, second;
    ProfileListWrite(first.filePath("linear.icc"), icc_test::GammaRgbProfile(1.0, "Linear"));
    // The upper-case suffix must match too: this is the only CMYK file, and one is expected below.
    ProfileListWrite(first.filePath("press.ICM"), icc_test::CmykProfile("Press"));
    ProfileListWrite(first.filePath("grey.icc"), icc_test::GreyProfile());
    ProfileListWrite(first.filePath("broken.icc"), QByteArray("not a profile"));
    ProfileListWrite(first.filePath("empty.icm"), QByteArray());
    // A valid RGB profile, so only its suffix can keep it out of the list.
    ProfileListWrite(first.filePath("profile.txt"), icc_test::SrgbProfile());
    // A folder with a profile's suffix must add nothing to either list.
    QDir(first.path()).mkdir("inner.icc");
    ProfileListWrite(second.filePath("gamma.icm"), icc_test::GammaRgbProfile(1.8, "Gamma 1.8"));

    CColorProfileList list;
    // An empty path and a missing folder stand between the two real ones; "Gamma 1.8" at index 1
    // shows that the walk goes on past them and keeps the folder order.
    AddProfileFolders(list, {first.path(), QString(), first.path() + "/missing", second.path()});
    ASSERT_EQ(list.rgbPaths.size(), 2u);
    ASSERT_EQ(list.rgbNames.size(), 2u);
    EXPECT_EQ(list.rgbPaths[0], QDir(first.path()).filePath("linear.icc"));
    EXPECT_EQ(list.rgbNames[0], "Linear");
    EXPECT_EQ(list.rgbNames[1], "Gamma 1.8");
    ASSERT_EQ(list.cmykPaths.size(), 1u);
    EXPECT_EQ(list.cmykNames[0], "Press");

    // Not de-duplicated: the same folder again adds its files again.
    AddProfileFolders(list, {second.path()});
    EXPECT_EQ(list.rgbPaths.size(), 3u);
    list.AddProfileFile(first.filePath("missing.icc"));
    EXPECT_EQ(list.rgbPaths.size(), 3u);
}

TEST(ColorProfileList, SystemColourFolders)
{
    // qgetenv gives a null array for an unset variable and an empty one for a variable set to
    // nothing, which the restore at the end relies on.
    const QByteArray oldHome = qgetenv("XDG_DATA_HOME"), oldDirs = qgetenv("XDG_DATA_DIRS");
    qputenv("XDG_DATA_HOME", "/data/home");
    // One entry ends in a slash and the other does not; both must come out with a single slash
    // before "color".
    qputenv("XDG_DATA_DIRS", "/one:/two/");
    const std::vector<QString> want = {"/data/home/icc/", QDir::homePath() + "/.color/icc/", "/one/color/icc/",
                                       "/two/color/icc/"};
    EXPECT_EQ(GetColorDirectories(), want);
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_DATA_DIRS");
    const std::vector<QString> defaults = {QDir::homePath() + "/.local/share/icc/", QDir::homePath() + "/.color/icc/",
                                           "/usr/local/share/color/icc/", "/usr/share/color/icc/"};
    EXPECT_EQ(GetColorDirectories(), defaults);
    // Null means the variable was not set before the test, so it stays unset.
    if (!oldHome.isNull())
        qputenv("XDG_DATA_HOME", oldHome);
    if (!oldDirs.isNull())
        qputenv("XDG_DATA_DIRS", oldDirs);
}

}  // namespace
