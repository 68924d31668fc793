/*
 * Keeps which key chord belongs to which command. The constructor copies the fixed command table
 * into commands, and from then on chords are set by command id: resetToDefaults and load both
 * clear all chords and assign them one by one through setChord, and save writes the list back as
 * numbered groups. The reserved chord sits in a list of its own and takes effect late, when
 * keyText is asked for a command's text.
 */
#include "ui/shortcut_key_map.h"

#include <QFileInfo>
#include <QSettings>
#include <QVariant>

#include <memory>

#include "canvas/base/ini_guard.h"

namespace {

// One assignable command in list order with its default chord: the set modifiers in the order Ctrl, Shift,
// Alt, then the key text, joined by "+" (null: none).
struct TShortcutCommandRow {
    // Matched exactly, and written to Shortcut.ini: after a rename, a chord saved under the old id
    // no longer finds its command.
    const char* id;
    const char* chord;
};

// The row order sets the group numbers save writes, the order of commandsOfCategory and which
// command findByChord reports when two share a chord. Files saved under another order still load,
// since load goes by the id in a group and not by its number.
const TShortcutCommandRow kShortcutCommands[] = {
    // File
    {"FileNew", "Ctrl+N"},
    {"FileNewClip", "Ctrl+Shift+N"},
    {"FileOpen", "Ctrl+O"},
    {"FileOpenAsLayer", nullptr},
    {"FileSave", "Ctrl+S"},
    {"FileSaveAs", "Ctrl+Shift+S"},
    {"FileSaveAsDate", nullptr},
    {"FileLapseBegin", nullptr},
    {"FileLapseEnd", nullptr},
    {"FileExport", nullptr},
    {"FileExportCMYK", nullptr},
    {"FileExportICO", nullptr},
    {"FilePrint", "Ctrl+P"},
    {"FileEnv", "Ctrl+K"},
    {"FileShortcut", nullptr},
    // Edit
    {"EditUndo", "Ctrl+Z"},
    {"EditRedo", "Ctrl+Y"},
    {"EditCut", "Ctrl+X"},
    {"EditCopy", "Ctrl+C"},
    {"EditCopyMerged", "Ctrl+Shift+C"},
    {"EditPaste", "Ctrl+V"},
    {"EditTrim", nullptr},
    {"EditRotLeft", nullptr},
    {"EditRotRight", nullptr},
    {"EditRotMirror", nullptr},
    {"EditResolution", "Ctrl+Alt+I"},
    {"EditResize", "Ctrl+Alt+C"},
    // Layer
    {"LayerAdd32", nullptr},
    {"LayerAdd8", nullptr},
    {"LayerAdd1", nullptr},
    {"LayerAddMask", nullptr},
    {"LayerAddStencil", nullptr},
    {"LayerAddFolder", nullptr},
    {"LayerDuplicate", "Ctrl+J"},
    {"LayerMerge", "Ctrl+E"},
    {"LayerMergeFolder", nullptr},
    {"LayerCombineInFolder", nullptr},
    {"LayerMergeAll", nullptr},
    {"LayerAddKoma", nullptr},
    {"LayerRasterMaterial", nullptr},
    {"LayerRemove", nullptr},
    {"LayerHorizontally", nullptr},
    {"LayerVertically", nullptr},
    {"LayerVisible", nullptr},
    {"LayerPropProtect", nullptr},
    {"LayerPropClipping", nullptr},
    {"LayerPropLock", nullptr},
    {"LayerPropDraft", nullptr},
    {"LayerFill", "Insert"},
    {"LayerClear", "Delete"},
    {"LayerClearThrough", "Shift+Delete"},
    // Filter
    {"FilterLevel", "Ctrl+L"},
    {"FilterBrightness", nullptr},
    {"FilterHue", "Ctrl+U"},
    {"FilterToneCurve", nullptr},
    {"FilterPoster", nullptr},
    {"FilterGradMap", nullptr},
    {"FilterNegaPosi", nullptr},
    {"FilterMonoY", nullptr},
    {"FilterMonoRGB", nullptr},
    {"FilterChannelOp", nullptr},
    {"FilterChromaticAberration", nullptr},
    {"FilterGauss", nullptr},
    {"FilterMosaic", nullptr},
    {"FilterExtract", nullptr},
    {"FilterCloud", nullptr},
    {"FilterSand", nullptr},
    // Select
    {"SelectAll", "Ctrl+A"},
    {"SelectDeselect", "Ctrl+D"},
    {"SelectInverse", "Ctrl+Shift+I"},
    {"SelectExpand", nullptr},
    {"SelectContract", nullptr},
    {"SelectTransform", "Ctrl+T"},
    {"SelectMesh", nullptr},
    {"SelectBorder", "Ctrl+B"},
    {"SelectHighlight", nullptr},
    {"SelectFromOpacity", nullptr},
    {"SelectFromBrightness", nullptr},
    // Snap
    {"SnapOff", "1"},
    {"SnapParallel", "2"},
    {"SnapCrisscross", "3"},
    {"SnapFour", "4"},
    {"SnapRadial", "5"},
    {"SnapCircle", "6"},
    {"SnapCurve", "7"},
    {"Snap3D", "8"},
    {"SnapGrid", "9"},
    {"SnapSettings", "0"},
    {"SnapDrawCurve", nullptr},
    {"SnapDrawCurveFade", nullptr},
    // Color
    {"ColorTransparent", "Shift+Z"},
    {"ColorSwap", "X"},
    {"ColorInit", "D"},
    {"ColorGradEdit", nullptr},
    // Brush
    {"BrushPrev", nullptr},
    {"BrushNext", nullptr},
    {"BrushPrevSize", "["},
    {"BrushNextSize", "]"},
    {"BrushBS", nullptr},
    {"BrushEdit", nullptr},
    // View
    {"ViewZoomIn", "Ctrl++"},
    {"ViewZoomOut", "Ctrl+-"},
    {"ViewZoomAdjust", "Ctrl+0"},
    {"ViewZoom100", nullptr},
    {"ViewZoom200", nullptr},
    {"ViewRight", "Right"},
    {"ViewLeft", "Left"},
    {"ViewFlipInit", "Up"},
    {"ViewFlip", "Down"},
    {"ViewActiveLayer", nullptr},
    {"ViewGrid", "Ctrl+G"},
    {"ViewGridSettings", "Ctrl+Shift+G"},
    {"ViewTrans", nullptr},
    {"ViewCheckerDark", nullptr},
    // Anime
    {"AnimeOnion", nullptr},
    {"AnimeOnionNextPrev", nullptr},
    {"AnimeOnionBase", nullptr},
    {"AnimeOnionBright", nullptr},
    {"AnimeOnionOpacity", nullptr},
    {"AnimeOnionPlay", nullptr},
    {"AnimeOnionUpper", "Ctrl+Up"},
    {"AnimeOnionLower", "Ctrl+Down"},
    // Tool
    {"ToolBrush", "B"},
    {"ToolEraser", "E"},
    {"ToolDotBrush", "Shift+B"},
    {"ToolMove", "V"},
    {"ToolFill", "N"},
    {"ToolFillLasso", "Shift+L"},
    {"ToolBucket", "G"},
    {"ToolGradient", "Shift+G"},
    {"ToolSelect", "M"},
    {"ToolLasso", "L"},
    {"ToolWand", "W"},
    {"ToolSelectPen", "S"},
    {"ToolSelectErase", "Shift+S"},
    {"ToolText", "T"},
    {"ToolObject", "O"},
    {"ToolDivide", "Shift+O"},
    {"ToolSpoit", "I"},
    {"ToolHand", "H"},
};
// Only the number of rows is checked. A new command needs kCommandCount raised and a row in
// kShortcutNames as well, which is held to the same count.
static_assert(sizeof(kShortcutCommands) / sizeof(kShortcutCommands[0]) == ShortcutKeyMap::kCommandCount, "the command list");

// Command ids whose action is not "action_" + id.
const struct {
    const char* id;
    const char* action;
} kShortcutActionExceptions[] = {
    {"EditTrim", "action_EditTrimming"},
    {"EditRotLeft", "action_EditRotateLeft"},
    {"EditRotRight", "action_EditRotateRight"},
    {"EditRotMirror", "action_EditMirror"},
    {"LayerRasterMaterial", "action_LayerRasterizeMaterial"},
    {"LayerPropProtect", "action_LayerProtectAlpha"},
    {"LayerPropClipping", "action_LayerClipping"},
    {"LayerPropLock", "action_LayerLock"},
    {"LayerPropDraft", "action_LayerDraft"},
    {"FilterBrightness", "action_FilterBright"},
    {"SnapDrawCurve", "action_SnapDraw"},
    {"SnapDrawCurveFade", "action_SnapDrawFade"},
    {"ColorTransparent", "action_ColorTrans"},
    {"ColorInit", "action_ColorInitialize"},
    {"ToolDivide", "action_toolDivide"},
};

// "Ctrl+Shift+N", "Ctrl++": the modifier prefixes, then the key text.
ShortcutEntry ParseDefaultChord(QString text)
{
    ShortcutEntry entry;
    const struct {
        const char* prefix;
        bool ShortcutEntry::*flag;
    } modifiers[] = {{"Ctrl+", &ShortcutEntry::ctrl}, {"Shift+", &ShortcutEntry::shift}, {"Alt+", &ShortcutEntry::alt}};
    // One pass in a fixed order, so a chord must be written Ctrl, Shift, Alt: "Ctrl+Shift+N" loses
    // "Ctrl+", then "Shift+", and leaves "N", while "Shift+Ctrl+N" would leave the key text
    // "Ctrl+N".
    for (const auto& modifier : modifiers) {
        const QLatin1String prefix(modifier.prefix);
        // The text must be longer than the prefix, so that some key text remains. "Ctrl++" has 6
        // characters against 5, and its key becomes "+".
        if (text.size() > prefix.size() && text.startsWith(prefix)) {
            entry.*modifier.flag = true;
            text.remove(0, prefix.size());
        }
    }
    entry.key = text;
    return entry;
}

// Whether the ini writer can hold the key text: it writes each UTF-16 unit alone, so surrogates (and with them
// every character beyond the BMP) come out empty, and a byte-order mark is dropped when read.
bool ShortcutKeyStorable(const QString& key)
{
    for (const QChar ch : key)
        if (ch.isSurrogate() || ch.unicode() == 0xFEFF)
            return false;
    return true;
}

// "n/name" of Shortcut.ini.
QString ShortcutGroupKey(int group, const char* name)
{
    return QString::number(group) + QLatin1Char('/') + QLatin1String(name);
}

}  // namespace

QString ShortcutEntry::displayText() const
{
    QString text;
    if (ctrl)
        text += QStringLiteral("Ctrl+");
    if (shift)
        text += QStringLiteral("Shift+");
    if (alt)
        text += QStringLiteral("Alt+");
    return text + key;
}

ShortcutKeyMap::ShortcutKeyMap()
{
    // Must come first: setChord drops a chord whose id is not in commands, so on an empty list the
    // defaults would all be lost.
    buildCommandList();
    resetToDefaults();
}

void ShortcutKeyMap::buildCommandList()
{
    commands.clear();
    commands.reserve(kCommandCount);
    for (const TShortcutCommandRow& row : kShortcutCommands) {
        ShortcutEntry entry;
        entry.id = QLatin1String(row.id);
        entry.name = entry.id;
        commands.push_back(entry);
    }
    // The reserved chord is kept out of commands, so clearAll, load and save leave it alone and
    // findByChord does not search it.
    reserved.clear();
    ShortcutEntry close;
    close.id = QStringLiteral("Researved::FileClose");
    close.key = QStringLiteral("W");
    close.ctrl = true;
    reserved.push_back(close);
}

void ShortcutKeyMap::resetToDefaults()
{
    // Needed because rows without a default are skipped below: a chord the user gave to
    // FileOpenAsLayer would otherwise survive the reset. Names and categories stay.
    clearAll();
    for (const TShortcutCommandRow& row : kShortcutCommands) {
        if (!row.chord)
            continue;
        ShortcutEntry entry = ParseDefaultChord(QLatin1String(row.chord));
        entry.id = QLatin1String(row.id);
        setChord(entry);
    }
}

// The checks all stand before clearAll, so a file turned away leaves the current chords as they
// were; the caller gets no sign of it.
void ShortcutKeyMap::load(const QString& path)
{
    // A value Qt would decode from a data stream can crash its reader: such a file reads as absent.
    if (path.isEmpty() || !QFileInfo(path).isFile() || !IniFileHasOnlyPlainVariants(path))
        return;
    const std::unique_ptr<QSettings> settings = OpenPlainIniFile(path);
    if (!settings)
        return;
    // A file without a first group (empty, cut short or of another kind) or unreadable reads as absent.
    const bool hasFirstGroup = settings->contains(ShortcutGroupKey(0, "id"));
    if (settings->status() != QSettings::NoError || !hasFirstGroup)
        return;
    // From here the file alone decides. A command it does not name ends without a chord, not with
    // its default: a file of groups 0 and 1 leaves at least 138 of the 140 commands empty.
    clearAll();
    for (int group = 0;; ++group) {
        const QVariant id = settings->value(ShortcutGroupKey(group, "id"));
        if (!id.isValid())
            break;
        ShortcutEntry entry;
        entry.id = id.toString();
        // Missing fields fall back to an empty key and cleared flags, so a group with nothing but
        // an id takes the command's chord away.
        entry.key = settings->value(ShortcutGroupKey(group, "key"), QString()).toString();
        entry.ctrl = settings->value(ShortcutGroupKey(group, "ctrl"), false).toBool();
        entry.shift = settings->value(ShortcutGroupKey(group, "shift"), false).toBool();
        entry.alt = settings->value(ShortcutGroupKey(group, "alt"), false).toBool();
        // A hand-edited key the file cannot hold again is no shortcut, rather than one lost on the next save.
        if (!ShortcutKeyStorable(entry.key))
            entry.clearChord();
        // Called for a cleared entry too, as its id is kept: it then wipes a chord that an earlier
        // group with the same id had set.
        setChord(entry);
    }
}

void ShortcutKeyMap::save(const QString& path) const
{
    // A refused file is set aside and replaced.
    const std::unique_ptr<QSettings> settings = OpenPlainIniFile(path);
    if (!settings)
        return;
    // Removes groups left from an earlier file; any from 140 on that continue the numbering would
    // be read by the next load and could override the ones written here.
    settings->clear();
    // Commands without a chord are written too. That keeps the numbering free of gaps, where load
    // would stop. QSettings writes the values out at the latest when it is destroyed on return.
    for (int i = 0; i < int(commands.size()); ++i) {
        const ShortcutEntry& entry = commands[i];
        settings->setValue(ShortcutGroupKey(i, "id"), entry.id);
        settings->setValue(ShortcutGroupKey(i, "key"), entry.key);
        settings->setValue(ShortcutGroupKey(i, "ctrl"), entry.ctrl);
        settings->setValue(ShortcutGroupKey(i, "shift"), entry.shift);
        settings->setValue(ShortcutGroupKey(i, "alt"), entry.alt);
    }
}

// Not const: a command found with the reserved chord is cleared in the map itself, so a later save
// stores it without one. With ctrl and "W" on FileNew, the first call returns an empty text and
// the chord is gone.
QString ShortcutKeyMap::keyText(const QString& id)
{
    for (ShortcutEntry& entry : commands) {
        if (entry.id != id)
            continue;
        ShortcutEntry found;
        if (findReserved(entry, found)) {
            entry.clearChord();
            return QString();
        }
        // A hand-edited chord of modifiers alone is no shortcut.
        if (entry.key.isEmpty())
            return QString();
        return entry.displayText();
    }
    return QString();
}

// Copies the chord alone, leaving the name and category of the entry. Other commands are not
// compared, so two can hold the same chord.
void ShortcutKeyMap::setChord(const ShortcutEntry& chord)
{
    for (ShortcutEntry& entry : commands) {
        if (entry.id == chord.id) {
            entry.key = chord.key;
            entry.ctrl = chord.ctrl;
            entry.shift = chord.shift;
            entry.alt = chord.alt;
            return;
        }
    }
}

void ShortcutKeyMap::clearAll()
{
    for (ShortcutEntry& entry : commands)
        entry.clearChord();
}

void ShortcutKeyMap::clearCommand(const ShortcutEntry& chord)
{
    for (ShortcutEntry& entry : commands)
        if (entry.id == chord.id)
            entry.clearChord();
}

// A chord without key and modifiers matches as well, namely the first command that has none: after
// the defaults that is FileOpenAsLayer. found keeps its old content when the result is false.
bool ShortcutKeyMap::findByChord(const ShortcutEntry& chord, ShortcutEntry& found) const
{
    for (const ShortcutEntry& entry : commands) {
        if (entry.sameChord(chord)) {
            found = entry;
            return true;
        }
    }
    return false;
}

bool ShortcutKeyMap::findReserved(const ShortcutEntry& chord, ShortcutEntry& found) const
{
    for (const ShortcutEntry& entry : reserved) {
        if (entry.sameChord(chord)) {
            found = entry;
            return true;
        }
    }
    return false;
}

// out is not emptied first, so several prefixes can be gathered in one vector. An empty prefix
// matches every command.
void ShortcutKeyMap::commandsOfCategory(const QString& prefix, std::vector<ShortcutEntry>& out) const
{
    for (const ShortcutEntry& entry : commands)
        if (entry.id.startsWith(prefix, Qt::CaseSensitive))
            out.push_back(entry);
}

void ShortcutKeyMap::setDisplayNames(const QString& id, const QString& name, const QString& category)
{
    for (ShortcutEntry& entry : commands) {
        if (entry.id == id) {
            entry.name = name;
            entry.category = category;
            return;
        }
    }
}

// The pointer leads into commands and must not be kept across a change of that vector, such as
// buildCommandList.
const ShortcutEntry* ShortcutKeyMap::command(const QString& id) const
{
    for (const ShortcutEntry& entry : commands)
        if (entry.id == id)
            return &entry;
    return nullptr;
}

QString ShortcutActionName(const QString& id)
{
    // The exceptions go first, as the general rule would give another name for them: EditTrim
    // becomes action_EditTrimming, and ToolDivide differs from its action in one letter's case. An
    // unknown id still gets the prefix, without a check.
    for (const auto& exception : kShortcutActionExceptions)
        if (id == QLatin1String(exception.id))
            return QLatin1String(exception.action);
    return QStringLiteral("action_") + id;
}
