#pragma once
// The keyboard shortcuts of the main window's menu commands: a fixed list of 140 assignable commands, each
// named by a command id ("FileNew") and carrying one key chord or none, the 71 default chords, the one
// reserved chord (Ctrl+W) and the file "Shortcut.ini". The map serves the action named "action_" + id
// (with fifteen exceptions, ShortcutActionName); the canvas never consults it. The one map of the process is
// PanelManager's. UI thread only; needs Qt Core only.

#include <QString>

#include <vector>

// One command with its chord. Two chords are equal when the key texts (exact) and the three flags are.
struct ShortcutEntry {
    QString id;
    QString category;  // translated category text; empty until the names are registered
    QString name;      // translated command name; the id until the names are registered
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
    QString key;  // "N", "F5", "Delete", "[" ...; empty: no shortcut

    bool sameChord(const ShortcutEntry& other) const
    {
        return key == other.key && ctrl == other.ctrl && shift == other.shift && alt == other.alt;
    }
    void clearChord()
    {
        key.clear();
        ctrl = shift = alt = false;
    }
    // The editor's chord text: "Ctrl+", "Shift+", "Alt+" as set, then the key text; empty without a key.
    QString displayText() const;
};

class ShortcutKeyMap {
public:
    static constexpr int kCommandCount = 140;
    static constexpr int kDefaultCount = 71;

    // The command list and the reserved chord, then the defaults.
    ShortcutKeyMap();

    void buildCommandList();
    // Every chord cleared, then the 71 defaults given.
    void resetToDefaults();
    // Reads Shortcut.ini. A missing file, one Qt cannot read, one the ini guard refuses and one without
    // group "0" change nothing;
    // otherwise every chord is cleared and the groups 0, 1, ... are read up to the first without an id (the
    // first command with the group's id takes its chord; unknown ids are skipped, a later group wins).
    void load(const QString& path);
    // Rewrites the file whole: one group per command, 0 to 139 in list order; a refused file is set aside
    // first (nothing is written when it cannot be).
    void save(const QString& path) const;
    // The key-sequence text of the command ("Ctrl+Shift+N"); empty without a chord, for an unknown id and
    // for a modifier chord without key. A command holding the reserved chord loses it here.
    QString keyText(const QString& id);
    // The entry's chord onto the first command with its id; nothing when none has it.
    void setChord(const ShortcutEntry& entry);
    void clearAll();
    // Clears the chord of every command with the entry's id.
    void clearCommand(const ShortcutEntry& entry);
    // The first command (in list order) holding the entry's chord, copied whole into found.
    bool findByChord(const ShortcutEntry& entry, ShortcutEntry& found) const;
    // The same over the reserved chords.
    bool findReserved(const ShortcutEntry& entry, ShortcutEntry& found) const;
    // Appends copies of every command whose id begins with prefix (case-sensitive), in list order.
    void commandsOfCategory(const QString& prefix, std::vector<ShortcutEntry>& out) const;
    // name and category of the first command with the id; nothing for an unknown id.
    void setDisplayNames(const QString& id, const QString& name, const QString& category);
    // The command with the id, or null.
    const ShortcutEntry* command(const QString& id) const;

    std::vector<ShortcutEntry> commands;
    std::vector<ShortcutEntry> backup;  // taken when the editor opens, copied back when it is cancelled
    std::vector<ShortcutEntry> reserved;
};

// The object name of the action a command id serves ("action_" + id, or one of the fifteen exceptions).
QString ShortcutActionName(const QString& id);
