#pragma once
// The shortcut editor: DialogShortcut lists the eleven command categories and the chosen category's
// commands with their chords, and offers Edit, Clear and Initialize; DialogShortcutInput captures one chord
// from the keyboard, refuses the reserved chord, names a command that already holds the chord and can take
// it over. Both change the shortcut map's commands in place; the opener keeps the backup.

#include <QDialog>
#include <QModelIndex>

#include <vector>

#include "ui/shortcut_key_map.h"

class QDialogButtonBox;
class QKeyEvent;
class QLabel;
class QListView;
class QPushButton;
class QStringListModel;
class QTableWidget;
class WidgetResource;

// The key text the capture gives a Qt key ("A", "F13", "[", "Return"); empty for keys outside the table.
QString ShortcutKeyText(int qtKey);
// Whether Shift counts with the key: digits, letters, F1 to F24, Backspace, Return, Insert, Delete, arrows.
bool ShortcutKeyTakesShift(int qtKey);

class DialogShortcut : public QDialog {
public:
    static constexpr int kCategoryCount = 11;

    explicit DialogShortcut(QWidget* parent = nullptr);
    QSize sizeHint() const override;

    // The commands of the current category row, in list order.
    void currentCategoryCommands(std::vector<ShortcutEntry>& out) const;
    void updateTable();
    // The displayed text of a category row (translated, mnemonic removed).
    static QString categoryText(int row);
    // The id prefix of a category row.
    static QString categoryPrefix(int row);

    void onCategory(const QModelIndex& index);
    void onCellChanged(int row, int column, int previousRow, int previousColumn);
    void onEdit();
    void onClear();
    void onInit();

    QListView* categoryList() const { return m_categories; }
    QTableWidget* table() const { return m_table; }
    QPushButton* editButton() const { return m_edit; }
    QPushButton* clearButton() const { return m_clear; }
    QPushButton* initButton() const { return m_init; }
    QDialogButtonBox* buttons() const { return m_buttons; }

private:
    QListView* m_categories = nullptr;
    QStringListModel* m_categoryModel = nullptr;
    QTableWidget* m_table = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_init = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
};

class DialogShortcutInput : public QDialog {
public:
    explicit DialogShortcutInput(QWidget* parent = nullptr);
    QSize sizeHint() const override;

    // The command being edited, with the chord captured so far.
    ShortcutEntry& entry() { return m_entry; }
    int heldKeys() const { return m_heldKeys; }

    void onOverwirte();

    QLabel* chordLabel() const { return m_chord; }
    QLabel* statusLabel() const { return m_status; }
    QLabel* detailLabel() const { return m_detail; }
    QPushButton* overwriteButton() const { return m_overwrite; }
    QPushButton* okButton() const;
    WidgetResource* picture() const { return m_picture; }

protected:
    // Escape does not cancel here: QDialog's own key handling is not called.
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    ShortcutEntry m_entry;
    int m_heldKeys = 0;
    WidgetResource* m_picture = nullptr;
    QLabel* m_prompt = nullptr;
    QLabel* m_chord = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_detail = nullptr;
    QPushButton* m_overwrite = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
};
