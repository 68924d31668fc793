#pragma once
// The application's folders: the data folder and the sub-folders brushes read from: the brush-tip folder
// (tip pictures and texture documents) and the "brush_script" folder of brush scripts. Each sub-folder
// follows the data folder unless set on its own. Set at start-up on the user-interface thread, read
// afterwards.

#include <QString>

class CAppContext {
public:
    // The data folder with a trailing separator; empty until set.
    QString DataFolder() const { return m_dataFolder; }
    void SetDataFolder(const QString& folder) { m_dataFolder = WithSeparator(folder); }

    // "brush_bitmap/" of the data folder unless set; empty before either is known.
    QString BrushTipFolder() const { return SubFolder(m_tipFolder, "brush_bitmap/"); }
    void SetBrushTipFolder(const QString& folder) { m_tipFolder = WithSeparator(folder); }
    // "brush_script/" of the data folder unless set; empty before either is known.
    QString BrushScriptFolder() const { return SubFolder(m_scriptFolder, "brush_script/"); }
    void SetBrushScriptFolder(const QString& folder) { m_scriptFolder = WithSeparator(folder); }

private:
    static QString WithSeparator(const QString& folder)
    {
        if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
            return folder;
        return folder + QLatin1Char('/');
    }
    QString SubFolder(const QString& own, const char* name) const
    {
        if (!own.isEmpty())
            return own;
        return m_dataFolder.isEmpty() ? QString() : m_dataFolder + QLatin1String(name);
    }

    QString m_dataFolder;
    QString m_tipFolder;
    QString m_scriptFolder;
};

// The application's one context.
CAppContext& AppContext();
