#pragma once
// The application's colour-profile set-up at start and for every new canvas: the profile list from the
// system colour folders and the data folder's "icc_profile", and the monitor profile, a path in the
// settings (there is no discovery of the screen's profile: empty means none).

#include <QString>

class CColorManager;
class CColorProfileList;

// Settings keys: the monitor profile file, and whether new canvases display through it.
inline constexpr const char* kSettingMonitorProfile = "env/monitorProfile";      // text, a path
inline constexpr const char* kSettingUseMonitorProfile = "env/useMonitorProfile";  // bool, true

// The system colour folders (GetColorDirectories), then the data folder's "icc_profile" (CAppContext).
void ScanColorProfiles(CColorProfileList& list);
// The monitor profile path of the settings becomes the display profile path (GetDisplayProfilePath).
void LoadMonitorProfileSetting();
// A new canvas's manager: the display profile file into the monitor slot when a path is set and the file
// opens as a profile, and the use-monitor-profile setting.
void ApplyMonitorProfile(CColorManager& manager);
