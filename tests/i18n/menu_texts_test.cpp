#include <gtest/gtest.h>

#include <functional>

#include "i18n/common_texts.h"
#include "i18n/menu_texts.h"
#include "i18n/panel_texts.h"
#include "i18n/tool_texts.h"

namespace {

struct TTableCase {
    const char* table;
    std::function<QString(int)> lookup;
    int id;
    const char* english;  // "" for an id without a text
};

}  // namespace

TEST(TextTables, KnownAndUnknownIdsWithMnemonicsAsWritten)
{
    const TTableCase cases[] = {
        {"file", trMenuFile, 0, "File(&F)"},
        {"file", trMenuFile, 1, "New(&N)..."},
        {"file", trMenuFile, 18, "Export As (Specify Date)(&D)..."},
        {"file", trMenuFile, 29, "End Recording..."},
        {"file", trMenuFile, 30, ""},
        {"edit", trMenuEdit, 12, "Copy Merged(&B)"},
        {"edit", trMenuEdit, 13, ""},
        {"color", trMenuColor, 1, "Swap Fore/BG(&S)"},
        {"animation", trMenuAnimation, 20, "Display the Next/Prev Frame (Onion Skin)"},
        {"layer", trMenuLayer, 32, "Filter(&R)"},
        {"layer", trMenuLayer, 77, "&Brightness/Contrast..."},
        {"layer", trMenuLayer, 104, ""},
        {"select", trMenuSelect, 6, "Create Selection from Layer (&Opacity)"},
        {"snap", trMenuSnap, 15, "Grid(&G)"},
        {"snap", trMenuSnap, 11, ""},
        {"tool", trMenuTool, 18, "Lasso Fill"},
        {"view", trMenuView, 28, "100%"},
        {"help", trMenuHelp, 0, "Open Config Folder(&C)..."},
        {"help", trMenuHelp, 8, ""},
        {"window", trMenuWindow, 1, "Initialize(&I)..."},
        {"window", trMenuWindow, 12, ""},
        {"layer panel", trLayer, 302, "Protect Alpha"},
        {"layer panel", trLayer, 332, ""},
        {"new image", trNewImage, 1, "Height"},
        {"shortcut", trShortcut, 10, "Restore default settings?"},
        {"shortcut", trShortcut, 11, ""},
        {"shortcut", trShortcut, -1, ""},
        {"brush list", trBrushList, 0, "Add Brush"},
        {"brush list", trBrushList, 12, ""},
        {"tool", trTool, 1, "Brush Tool"},
        {"tool", trTool, 66,
         "In order to update the language setting, the program will be closed.  Please restart the program after "
         "closing."},
        {"tool", trTool, 92, "%1 could not be opened because it isn\u2019t a valid KVP file."},
        {"tool", trTool, 183, "Import ACO\u3000Format"},
        {"tool", trTool, 200, "Bilateral "},
        {"tool", trTool, 206, " (Half Drop)"},
        {"tool", trTool, 249, "Liquify Tool"},
        {"tool", trTool, 300, "Get Transparent Color"},
        {"tool", trTool, 38, ""},
        {"tool", trTool, 301, ""},
    };
    for (const TTableCase& c : cases)
        EXPECT_EQ(c.lookup(c.id), QString::fromUtf8(c.english)) << c.table << " " << c.id;
}

TEST(TextTables, AlreadyOpenedMessageTakesTheMessageArgument)
{
    LanguageManager::setMessageArg(QStringLiteral("page 1.kvp"));
    EXPECT_EQ(trTool(kToolAlreadyOpened), QStringLiteral("page 1.kvp is already opened, proceed?"));
    EXPECT_EQ(trTool(92).left(2), QStringLiteral("%1"));  // filled by its caller
    LanguageManager::setMessageArg(QString());
    EXPECT_EQ(trTool(kToolAlreadyOpened), QStringLiteral(" is already opened, proceed?"));
}
