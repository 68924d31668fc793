/*
 * Drives the shortcut settings dialog and its key capture dialog with synthetic key events and
 * checks labels, buttons and stored chords. The tests work on the one shortcut map that
 * PanelManager holds, so a chord changed through a dialog can be read back from that map.
 * FreshShortcutMap therefore runs before a dialog test builds its dialog and puts the default
 * chords back. Dialogs opened from inside a call block it, so their answers are queued with
 * WhenModal beforehand. Expected texts are English, and row numbers and chords follow the default
 * command table.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QStringListModel>
#include <QTableWidget>
#include <QTimer>
#include <QtTest/QTest>

#include <functional>
#include <vector>

#include "i18n/common_texts.h"
#include "ui/dialog_shortcut.h"
#include "ui/panel_manager.h"
#include "ui/shortcut_key_map.h"
#include "ui/shortcut_names.h"
#include "ui/widget_resource.h"
#include "ui_application.h"
#include "when_modal.h"

namespace {

// The process's map at its defaults with the English names.
ShortcutKeyMap& FreshShortcutMap()
{
    UiTestApplication();
    // The language is chosen before the names are registered below, because the expected category,
    // command and button texts are English.
    LanguageManager::setLanguage(LanguageManager::kEnglish);
    ShortcutKeyMap& map = (*PanelManager::instance().shortcutKeyMap);
    // Assigning a new map drops chords that an earlier test cleared or took over; without this the
    // results would depend on test order.
    map = ShortcutKeyMap();
    RegisterShortcutNames(map);
    return map;
}

QString Chord(const char* id)
{
    const ShortcutEntry* entry = (*PanelManager::instance().shortcutKeyMap).command(QLatin1String(id));
    return entry ? entry->displayText() : QStringLiteral("<none>");
}

// One synthetic key event. The modifiers are what the event itself carries, so a case can press a
// key with Shift set although no Shift press was sent before it.
struct KeyStep {
    bool press;
    int key;
    Qt::KeyboardModifiers modifiers;
};
KeyStep Press(int key, Qt::KeyboardModifiers m = Qt::NoModifier) { return {true, key, m}; }
KeyStep Release(int key, Qt::KeyboardModifiers m = Qt::NoModifier) { return {false, key, m}; }

// Sends the steps to the dialog itself in order. Nothing is released at the end, so a sequence
// that stops after a press is checked with that key still held.
void Play(DialogShortcutInput& dialog, const std::vector<KeyStep>& steps)
{
    for (const KeyStep& step : steps) {
        if (step.press)
            QTest::keyPress(&dialog, Qt::Key(step.key), step.modifiers);
        else
            QTest::keyRelease(&dialog, Qt::Key(step.key), step.modifiers);
    }
}

}  // namespace

TEST(ShortcutKeyText, TableOfCapturedKeys)
{
    // An empty text marks a key that cannot be the main key of a chord. The edges are deliberate:
    // F24 has a text and F25 has none, and Return has one while the keypad's Enter has none.
    const std::pair<int, const char*> keys[] = {
        {Qt::Key_0, "0"},         {Qt::Key_9, "9"},          {Qt::Key_A, "A"},           {Qt::Key_Z, "Z"},
        {Qt::Key_F1, "F1"},       {Qt::Key_F24, "F24"},      {Qt::Key_Minus, "-"},       {Qt::Key_Plus, "+"},
        {Qt::Key_Equal, "="},     {Qt::Key_Acircumflex, "^"}, {Qt::Key_Backslash, "\\"}, {Qt::Key_At, "@"},
        {Qt::Key_BracketLeft, "["}, {Qt::Key_Semicolon, ";"}, {Qt::Key_Colon, ":"},     {Qt::Key_BracketRight, "]"},
        {Qt::Key_Comma, ","},     {Qt::Key_Period, "."},     {Qt::Key_Slash, "/"},       {Qt::Key_Backspace, "Backspace"},
        {Qt::Key_Return, "Return"}, {Qt::Key_Insert, "Insert"}, {Qt::Key_Delete, "Delete"}, {Qt::Key_Up, "Up"},
        {Qt::Key_Down, "Down"},   {Qt::Key_Left, "Left"},    {Qt::Key_Right, "Right"},   {Qt::Key_Home, ""},
        {Qt::Key_End, ""},        {Qt::Key_PageUp, ""},      {Qt::Key_PageDown, ""},     {Qt::Key_Escape, ""},
        {Qt::Key_Tab, ""},        {Qt::Key_Space, ""},       {Qt::Key_Enter, ""},        {Qt::Key_Control, ""},
        {Qt::Key_Shift, ""},      {Qt::Key_F25, ""},
    };
    for (const auto& k : keys)
        EXPECT_EQ(ShortcutKeyText(k.first), QString::fromUtf8(k.second)) << std::hex << k.first;
}

TEST(DialogShortcutInput, KeyCaptureSequences)
{
    struct Case {
        const char* name;
        std::vector<KeyStep> steps;
        const char* chordLabel;
        const char* status;
        const char* detail;
        // Expected state of the OK button; it is off for a conflict and for a chord that has no
        // usable key.
        bool ok;
        bool overwrite;
        const char* entryChord;  // the entry's chord text afterwards
    };
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier;
    // The flags collect while at least one key is held and start over once all are released.
    // Shift+A held and then F13 gives Shift+F13, but with A released in between the same press
    // gives plain F13. The reserved Ctrl+W keeps its Ctrl part and loses the key, so the entry
    // reads "Ctrl+" and no status is shown.
    const Case cases[] = {
        {"Ctrl then N held: the defaults' New",
         {Press(Qt::Key_Control), Press(Qt::Key_N, ctrl)}, "Ctrl + N", "The key exists already",
         "File -> New", false, true, "Ctrl+N"},
        {"Shift with punctuation never sets Shift", {Press(Qt::Key_Shift), Press(Qt::Key_Semicolon, shift)},
         ";", "OK", "", true, false, ";"},
        {"Shift with a letter", {Press(Qt::Key_Shift), Press(Qt::Key_A, shift)}, "Shift + A", "OK", "", true,
         false, "Shift+A"},
        {"a key without text", {Press(Qt::Key_Home)}, "", "", "", false, false, ""},
        {"F13 is accepted", {Press(Qt::Key_F13)}, "F13", "OK", "", true, false, "F13"},
        {"Return is a key", {Press(Qt::Key_Return)}, "Return", "OK", "", true, false, "Return"},
        {"the reserved chord", {Press(Qt::Key_Control), Press(Qt::Key_W, ctrl)}, "Ctrl + ", "", "", false,
         false, "Ctrl+"},
        {"Ctrl+Shift+W is free", {Press(Qt::Key_W, ctrl | shift)}, "Ctrl + Shift + W", "OK", "", true, false,
         "Ctrl+Shift+W"},
        {"a second key while one is held keeps the flags", {Press(Qt::Key_A, shift), Press(Qt::Key_F13)},
         "Shift + F13", "OK", "", true, false, "Shift+F13"},
        {"all released: a new chord", {Press(Qt::Key_A, shift), Release(Qt::Key_A, shift), Press(Qt::Key_F13)},
         "F13", "OK", "", true, false, "F13"},
        // The release of the key that opened the dialog is not counted, so the next press starts afresh.
        {"a release before any press", {Release(Qt::Key_Return), Press(Qt::Key_F14)}, "F14", "OK", "", true, false,
         "F14"},
        {"a conflict then a free key", {Press(Qt::Key_B), Release(Qt::Key_B), Press(Qt::Key_F15)}, "F15", "OK", "",
         true, false, "F15"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh map for each case keeps the conflict checks tied to the default chords, such as
        // Ctrl+N for New.
        FreshShortcutMap();
        DialogShortcutInput dialog;
        // The edited command's old chord, with a flag the new chords never set.
        dialog.entry() = *(*PanelManager::instance().shortcutKeyMap).command(QStringLiteral("FileExport"));
        // No expected chord contains Alt or Q, so either one left in the entry's text would show
        // that the first press did not clear the old chord. The Home case needs this too: its
        // entry must end up empty.
        dialog.entry().alt = true;
        dialog.entry().key = QStringLiteral("Q");
        Play(dialog, c.steps);
        EXPECT_EQ(dialog.chordLabel()->text(), QLatin1String(c.chordLabel));
        EXPECT_EQ(dialog.statusLabel()->text(), QLatin1String(c.status));
        EXPECT_EQ(dialog.detailLabel()->text(), QLatin1String(c.detail));
        EXPECT_EQ(dialog.okButton()->isEnabled(), c.ok);
        // isHidden is asked instead of isVisible because this dialog is not shown here, and a
        // child of an unshown window is not visible whatever its own state.
        EXPECT_EQ(!dialog.overwriteButton()->isHidden(), c.overwrite);
        EXPECT_EQ(dialog.entry().displayText(), QLatin1String(c.entryChord));
        // Capturing replaces the chord alone; the entry must still name the command being edited.
        EXPECT_EQ(dialog.entry().id, QStringLiteral("FileExport"));
        // A release without a matching press, as in the Return case, must not take the count below
        // zero, or the next press would not be seen as the start of a new chord.
        EXPECT_GE(dialog.heldKeys(), 0);
    }
}

TEST(DialogShortcutInput, EscapeDoesNotCloseAndOverwriteTakesTheChord)
{
    FreshShortcutMap();
    {
        DialogShortcutInput dialog;
        dialog.show();
        // QDialog rejects itself on Escape by default, so staying visible shows that the dialog
        // handles the key itself.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.chordLabel()->text(), QString());
        EXPECT_TRUE(dialog.picture()->isHidden());
        // Ctrl alone shows its part of the chord at once.
        QTest::keyPress(&dialog, Qt::Key_Control);
        EXPECT_EQ(dialog.chordLabel()->text(), QStringLiteral("Ctrl + "));
        QTest::keyRelease(&dialog, Qt::Key_Control);
        EXPECT_EQ(dialog.heldKeys(), 0);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Shortcut Settings"));
    }
    // Another command's chord: taken over, the other command's chord cleared, the dialog accepted.
    {
        DialogShortcutInput dialog;
        dialog.entry() = *(*PanelManager::instance().shortcutKeyMap).command(QStringLiteral("FileExport"));
        QTest::keyClick(&dialog, Qt::Key_N, Qt::ControlModifier);
        // Ctrl+N belongs to FileNew in the default map, so the capture ends in a conflict and
        // offers Overwrite. Without that state the click below would prove nothing, hence the
        // assertion.
        ASSERT_FALSE(dialog.overwriteButton()->isHidden());
        dialog.overwriteButton()->click();
        EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
        EXPECT_EQ(Chord("FileNew"), QString());
        EXPECT_EQ(Chord("FileExport"), QStringLiteral("Ctrl+N"));
    }
    // The command's own chord: reported as a conflict with itself, Overwrite leaves it as it was.
    {
        DialogShortcutInput dialog;
        dialog.entry() = *(*PanelManager::instance().shortcutKeyMap).command(QStringLiteral("ToolBrush"));
        QTest::keyClick(&dialog, Qt::Key_B);
        EXPECT_EQ(dialog.detailLabel()->text(), QStringLiteral("Tool -> Brush"));
        dialog.onOverwirte();
        // The holder of the chord and the edited command are the same here. Clearing the holder
        // after assigning the chord would leave the brush without one.
        EXPECT_EQ(Chord("ToolBrush"), QStringLiteral("B"));
    }
}

TEST(DialogShortcut, CategoriesTableClearInitializeAndEdit)
{
    ShortcutKeyMap& map = FreshShortcutMap();
    DialogShortcut dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Shortcut Settings"));
    QStringList categories;
    for (int i = 0; i < DialogShortcut::kCategoryCount; ++i)
        categories << dialog.categoryList()->model()->index(i, 0).data().toString();
    EXPECT_EQ(categories, QStringList({"File", "Edit", "Layer", "Filter", "Select", "Snap", "Color", "Brush", "View",
                                       "Animation", "Tool"}));
    // Opens on File with Edit and Clear disabled.
    QTableWidget* table = dialog.table();
    // The row counts and rows below come from the default table; adding or reordering a File or
    // View command means changing these numbers.
    ASSERT_EQ(table->rowCount(), 15);
    EXPECT_EQ(table->item(0, 0)->text(), QStringLiteral("New"));
    EXPECT_EQ(table->item(1, 1)->text(), QStringLiteral("Ctrl+Shift+N"));
    EXPECT_FALSE(table->item(0, 0)->flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(dialog.editButton()->isEnabled());
    EXPECT_FALSE(dialog.clearButton()->isEnabled());

    // Another category by the keyboard's current row.
    dialog.categoryList()->setCurrentIndex(dialog.categoryList()->model()->index(8, 0));
    ASSERT_EQ(table->rowCount(), 14);
    EXPECT_EQ(table->item(0, 1)->text(), QStringLiteral("Ctrl++"));

    // Clear at once, without a question.
    table->setCurrentCell(0, 0);
    // Selecting a cell is what turns both buttons on; row 0 of View is ViewZoomIn, the command
    // cleared next.
    EXPECT_TRUE(dialog.editButton()->isEnabled());
    EXPECT_TRUE(dialog.clearButton()->isEnabled());
    dialog.clearButton()->click();
    EXPECT_EQ(Chord("ViewZoomIn"), QString());
    EXPECT_EQ(table->item(0, 1)->text(), QString());
    // FileNew lies in a category that is not on display, so its return after OK shows that the
    // reset reaches beyond the visible table.
    map.clearCommand(*map.command(QStringLiteral("FileNew")));

    // Initialize asks; Cancel keeps the chords, OK restores every category's defaults.
    WhenModal<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Cancel)->click(); });
    dialog.onInit();
    EXPECT_EQ(Chord("ViewZoomIn"), QString());
    WhenModal<QMessageBox>([](QMessageBox* box) {
        EXPECT_EQ(box->text(), QStringLiteral("Restore default settings?"));
        box->button(QMessageBox::Ok)->click();
    });
    dialog.onInit();
    EXPECT_EQ(Chord("ViewZoomIn"), QStringLiteral("Ctrl++"));
    EXPECT_EQ(Chord("FileNew"), QStringLiteral("Ctrl+N"));
    // The visible row must be refreshed along with the map; the Chord checks alone would miss a
    // stale table.
    EXPECT_EQ(table->item(0, 1)->text(), QStringLiteral("Ctrl++"));

    // Edit: the input dialog captures a chord for the current row's command.
    table->setCurrentCell(3, 0);  // ViewZoom100
    WhenModal<DialogShortcutInput>([](DialogShortcutInput* input) {
        EXPECT_EQ(input->entry().id, QStringLiteral("ViewZoom100"));
        // The handler runs while onEdit is waiting, so the chord goes through the same key
        // handling as in the tests above before OK hands it to the table.
        QTest::keyClick(input, Qt::Key_F13, Qt::AltModifier);
        input->okButton()->click();
    });
    dialog.onEdit();
    EXPECT_EQ(Chord("ViewZoom100"), QStringLiteral("Alt+F13"));
    EXPECT_EQ(table->item(3, 1)->text(), QStringLiteral("Alt+F13"));
    // Cancelled, nothing changes.
    table->setCurrentCell(4, 0);
    WhenModal<DialogShortcutInput>([](DialogShortcutInput* input) {
        QTest::keyClick(input, Qt::Key_F14);
        input->reject();
    });
    dialog.onEdit();
    // Row 4 has no chord by default, so an F14 that slipped through the rejected dialog would show
    // up here.
    EXPECT_EQ(Chord("ViewZoom200"), QString());
}
