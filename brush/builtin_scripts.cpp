/*
 * Turns the index of a built-in script brush into its Qt resource path, and registers the
 * compiled-in scripts before the path is handed out.
 */
#include "brush/builtin_scripts.h"

namespace {

const char* const kNames[kBuiltinScriptCount] = {
    "marker.bs", "moco.bs", "symm_x.bs", "symm_rot.bs", "symm_rot2.bs",
    "thorn.bs",  "kakeami.bs", "mizutama.bs", "analog.bs",
};

}  // namespace

// Outside any namespace, as the resource initialiser must be.
static void InitScriptResource() { Q_INIT_RESOURCE(brush_scripts); }

void InitBrushScriptResources()
{
    // A function-local static is initialised once, even with concurrent callers.
    static const bool once = (InitScriptResource(), true);
    (void)once;
}

QString BuiltinScriptPath(int index)
{
    if (index < 0 || index >= kBuiltinScriptCount)
        return QString();
    InitBrushScriptResources();
    return QStringLiteral(":/bs/") + QString::fromLatin1(kNames[index]);
}
