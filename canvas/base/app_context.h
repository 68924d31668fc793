#pragma once
// The application's folders: the data folder and the sub-folders brushes read from: the brush-tip folder
// (tip pictures and texture documents), the "brush_script" folder of brush scripts and the "brush_texture"
// folder. Each sub-folder follows the data folder unless set on its own. Folders are kept with "/" as
// separator and a trailing one; "\" in a folder given is read as "/". Set at start-up on the user-interface
// thread, read afterwards.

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
    // "brush_texture/" of the data folder unless set; empty before either is known.
    QString BrushTextureFolder() const { return SubFolder(m_textureFolder, "brush_texture/"); }
    void SetBrushTextureFolder(const QString& folder) { m_textureFolder = WithSeparator(folder); }

private:
    static QString WithSeparator(QString folder)
    {
        folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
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
    QString m_textureFolder;
};

// The application's one context.
CAppContext& AppContext();
