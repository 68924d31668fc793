/*
 * Holds the auto-save messages as English literals and passes them through Qt's translation when
 * asked, apart from the shared text tables.
 */
#include "i18n/tool_texts.h"

#include <QCoreApplication>

namespace {

struct TToolText {
    int id;
    const char* english;
};

const TToolText kTexts[] = {
    {kToolAutoSaving, "Auto Saving..."},
    {kToolAutoSaveDone, "Auto Save Done"},
    {kToolAutoSaveDisabled,
     "Auto Save Disabled (Insufficient Memory)\n\nThe stability of the application is significantly reduced"},
    {kToolRecoverAutoSave, "Recover Auto Saved Image?"},
};

}  // namespace

QString trTool(int id)
{
    // The list is searched from the front, so its entries need no order; with a repeated id the
    // first would win.
    for (const TToolText& t : kTexts)
        if (t.id == id)
            return QCoreApplication::translate("QObject", t.english);
    return QString();
}

QString trAutoSaveFailed()
{
    return QCoreApplication::translate("QObject", "Auto Save Failed (the previous auto-save is kept)");
}
