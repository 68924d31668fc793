#pragma once
// The displayed category and name of every shortcut command, from the translation tables of the current
// language with their mnemonics and trailing dots removed.

class ShortcutKeyMap;

void RegisterShortcutNames(ShortcutKeyMap& map);
