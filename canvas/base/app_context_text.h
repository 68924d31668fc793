#pragma once
// The texts the application context builds: the status-bar text of a canvas, canvas window titles, the
// names of panel-refresh bits and menu texts without their accelerator marks.

#include <QString>

// What the status-bar text is made of.
struct TStatusTextParts {
    bool space = false;  // keys down
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
    int width = 0;       // document size in pixels
    int height = 0;
    int dpi = 0;
    double zoom = 1.0;   // the view's scale
    bool mirrored = false;
    QString toolText1;   // the tool controller's two status texts
    QString toolText2;
};

// The held keys of the live keyboard (IsKeyDown) into parts.
void ReadStatusHeldKeys(TStatusTextParts& parts);
// "[Space] [Ctrl] [Shift] [Alt] " for the keys down and three blanks when any is; then size, physical size
// in centimetres (one decimal, shortest form; 0 at 0 dpi), resolution and zoom (with " (Flip)" when
// mirrored), each followed by three blanks, then the two tool texts, the first followed by three blanks.
QString BuildStatusText(const TStatusTextParts& parts);

// A canvas window's title: the file name of the document's name, with " - " and the whole name when
// fullPath is set and the document is not an untitled one; " #n" (n = index + 1) when the document is
// shown in more than one window; " < profile >" when a profile name is given.
QString CanvasWindowTitle(const QString& documentName, bool fullPath, int viewCount, int viewIndex,
                          const QString& profileName);

// The names of the set panel-refresh bits in ascending order, each followed by ", "; unnamed bits add
// nothing.
QString updateFlagNames(unsigned bits);
// The text without a trailing accelerator mark "(&X)" (the last "(&" whose ")" stands three characters on).
QString stripAcceleratorSuffix(const QString& text);
// stripAcceleratorSuffix, then the last "..." removed.
QString plainCommandText(const QString& text);
