/*
 * Collects ICC profile files from folders and sorts them into RGB and CMYK lists, and works out
 * which folders the system keeps them in. GetColorDirectories supplies paths, AddProfileFolders
 * lists the files in the folders it is given, and AddProfileFile lets
 * CColorManager::ClassifyProfile decide the list.
 */
#include "fileio/base/color_profile_list.h"

#include <QDir>
#include <QStringList>
#include <QtGlobal>

#include "core/util/file_stream.h"
#include "core/util/file_system.h"
#include "fileio/base/color_manager.h"

void CColorProfileList::AddProfileFile(const QString& path)
{
    // The size is asked first so that an oversized file is never loaded, and tested again after
    // loading because the file may have changed in between.
    const int64_t size = GetFileSize(path);
    if (size <= 0 || size > CColorManager::kMaxProfileBytes)
        return;
    CFileBuffer file;
    if (!file.Load(path) || file.GetSize() <= 0 || file.GetSize() > CColorManager::kMaxProfileBytes)
        return;
    int kind = -1;
    std::string name;
    if (!CColorManager::ClassifyProfile(file.GetData(), int(file.GetSize()), kind, name))
        return;
    if (kind == CColorManager::kProfileKindRgb) {
        // Path and name are appended together, so one index fits both lists.
        rgbPaths.push_back(path);
        rgbNames.push_back(name);
    } else if (kind == CColorManager::kProfileKindCmyk) {
        cmykPaths.push_back(path);
        cmykNames.push_back(name);
    }
}

void AddProfileFolders(CColorProfileList& list, const std::vector<QString>& folders)
{
    const QStringList filters = {QStringLiteral("*.icc"), QStringLiteral("*.icm")};
    for (const QString& folder : folders) {
        if (folder.isEmpty())
            continue;
        const QDir dir(folder);
        // Unsorted: the order in which the folder lists its files; name filters match without case.
        const QStringList names = dir.entryList(filters, QDir::Files | QDir::Hidden, QDir::Unsorted);
        for (const QString& name : names)
            list.AddProfileFile(dir.filePath(name));
    }
}

std::vector<QString> GetColorDirectories()
{
    // Guarantees one trailing slash, so a subfolder can simply be appended: "/usr/share" becomes
    // "/usr/share/" and then "/usr/share/color/icc/".
    const auto withSlash = [](QString folder) {
        folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
        return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    };
    const QString home = QDir::homePath();
    std::vector<QString> folders;
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty())
        dataHome = home + QStringLiteral("/.local/share");
    folders.push_back(withSlash(dataHome) + QStringLiteral("icc/"));
    folders.push_back(withSlash(home) + QStringLiteral(".color/icc/"));
    QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dataDirs.isEmpty())
        dataDirs = QStringLiteral("/usr/local/share:/usr/share");
    // Empty parts are skipped, since one would turn into "/color/icc/" at the root.
    for (const QString& dir : dataDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        folders.push_back(withSlash(dir) + QStringLiteral("color/icc/"));
    return folders;
}

QString GetColorDirectory()
{
    // The per-user folders come first in the list, so they win over the shared ones.
    for (const QString& folder : GetColorDirectories())
        if (QDir(folder).exists())
            return folder;
    return QString();
}
