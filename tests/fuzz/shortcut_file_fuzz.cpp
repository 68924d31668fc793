// Reads arbitrary bytes as "Shortcut.ini", asks for every command's key text, then writes the map, beside
// the input and over it, and reads that again: the same chords come back.
// fuzz-link: core canvas_base

#include "tests/fuzz/packed_input.h"
// The map needs Qt Core only; its source is compiled here, without the user-interface library.
#include "ui/shortcut_key_map.cpp"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = WriteFuzzInput("Shortcut.ini", data, size);
    if (path.isEmpty())
        return 0;
    ShortcutKeyMap map;
    map.load(path);
    if (int(map.commands.size()) != ShortcutKeyMap::kCommandCount)
        std::abort();
    for (const ShortcutEntry& entry : std::vector<ShortcutEntry>(map.commands)) {
        const QString text = map.keyText(entry.id);
        if (!text.isEmpty() && !text.endsWith(map.command(entry.id)->key))
            std::abort();
    }
    const QString out = path + QStringLiteral(".out");
    // Saved beside the input and over it (a refused input is left in place by the reader, and set aside by
    // the save). A key holding the variant tag's text makes a file the guard refuses: it reads as absent.
    for (const QString& target : {out, path}) {
        map.save(target);
        ShortcutKeyMap again;
        again.load(target);
        if (!IniFileHasOnlyPlainVariants(target))
            continue;
        for (size_t i = 0; i < map.commands.size(); ++i)
            if (!again.commands[i].sameChord(map.commands[i]))
                std::abort();
    }
    return 0;
}
