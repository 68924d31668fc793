#pragma once
// The application's list of ICC profile files that the colour-management dialogs offer, RGB and CMYK apart,
// each path beside its profile's description. Filled once at start-up in the order the files are added;
// never sorted or de-duplicated.

#include <QString>

#include <string>
#include <vector>

class CColorProfileList {
public:
    // Reads the whole file and appends it to the RGB or CMYK lists by its colour space; a missing, empty,
    // oversized or unreadable file, or a profile of another space, adds nothing.
    void AddProfileFile(const QString& path);

    std::vector<QString> rgbPaths;
    std::vector<std::string> rgbNames;
    std::vector<QString> cmykPaths;
    std::vector<std::string> cmykNames;
};

// Adds every "*.icc" and "*.icm" file (any case) directly inside each folder to the list, folder by folder,
// in the order in which each folder lists its files. Missing folders add nothing.
void AddProfileFolders(CColorProfileList& list, const std::vector<QString>& folders);

// The system's colour-profile folders, standing in for the Windows colour directory: $XDG_DATA_HOME/icc
// (~/.local/share/icc when unset), ~/.color/icc, then color/icc under each $XDG_DATA_DIRS entry
// (/usr/local/share and /usr/share when unset). Each ends in "/".
std::vector<QString> GetColorDirectories();
// The first of them that exists; empty when none does.
QString GetColorDirectory();
inline QString GetSystemColorFolder() { return GetColorDirectory(); }
// The profile file into the RGB or CMYK list of its header; other files are skipped.
inline void AddIccProfile(CColorProfileList& list, const QString& path) { list.AddProfileFile(path); }
