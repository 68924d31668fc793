#pragma once
// The menu tables: the texts the main window gives its menus and actions in a language other than English,
// with their mnemonics and trailing dots as written ("File(&F)"), and the labels of the shortcut list. One
// source file per table (menu_<menu>_texts.cpp). An id without a text gives an empty text, which leaves the
// menu's built-in text. The File and Edit menus hold the hiragana form of their first six entries; it falls
// back to English, never to Japanese.

#include <QString>

QString trMenuFile(int id);
QString trMenuEdit(int id);
QString trMenuColor(int id);
QString trMenuAnimation(int id);
QString trMenuHelp(int id);
// Also the Filter menu's title (32) and most filter items.
QString trMenuLayer(int id);
QString trMenuSelect(int id);
QString trMenuSnap(int id);
QString trMenuTool(int id);
QString trMenuView(int id);
QString trMenuWindow(int id);
