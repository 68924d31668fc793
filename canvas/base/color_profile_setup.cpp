/*
 * Fills a profile list from folders, and carries the monitor profile from the settings to a colour
 * manager through the shared display profile path, so LoadMonitorProfileSetting has to run before
 * ApplyMonitorProfile for a stored path to count.
 */
#include "canvas/base/color_profile_setup.h"

#include <vector>

#include "canvas/base/app_context.h"
#include "canvas/base/app_services.h"
#include "core/util/file_stream.h"
#include "core/util/file_system.h"
#include "fileio/base/color_manager.h"
#include "fileio/base/color_profile_list.h"

void ScanColorProfiles(CColorProfileList& list)
{
    std::vector<QString> folders = GetColorDirectories();
    const QString data = AppContext().DataFolder();
    // An empty data folder would leave the relative path "icc_profile/" in the list.
    if (!data.isEmpty())
        folders.push_back(data + QStringLiteral("icc_profile/"));
    AddProfileFolders(list, folders);
}

void LoadMonitorProfileSetting()
{
    const std::string path = AppSettings().GetString(kSettingMonitorProfile, std::string());
    SetDisplayProfilePath(QString::fromStdString(path));
}

void ApplyMonitorProfile(CColorManager& manager)
{
    const QString path = GetDisplayProfilePath();
    const int64_t size = path.isEmpty() ? 0 : GetFileSize(path);
    // A file found empty or above the limit is not read into memory.
    if (size > 0 && size <= CColorManager::kMaxProfileBytes) {
        CFileBuffer file;
        if (file.Load(path))
            manager.LoadMonitorProfile(file.GetData(), int(file.GetSize()));
    }
    manager.SetUseMonitorProfile(AppSettings().GetBool(kSettingUseMonitorProfile, true));
}
